#pragma once
// RectMask2D: clips the drawing and the pointer hits of its children to its rectangle
// (scroll views' viewports).
#include "platform/core/Component.h"

namespace carrom {

class RectMask2D : public Component {
public:
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
