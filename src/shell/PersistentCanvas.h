#pragma once
// PersistentCanvas: keeps its object (a canvas and everything under it) across every screen
// change.
#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace carrom {

class PersistentCanvas : public Component {
public:
    void Awake() override { DontDestroyOnLoad(gameObject()); }
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
