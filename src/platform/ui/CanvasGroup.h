#pragma once
// CanvasGroup: fades and gates a whole subtree. `alpha` multiplies the drawing of
// everything under it; with `interactable` false the selectables under it ignore the
// pointer (they still block it); with `blocksRaycasts` false the pointer passes through
// the subtree to whatever lies below. `ignoreParentGroups` stops the groups above.
#include "platform/core/Component.h"

namespace carrom {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the groups over `object` (itself included) let its selectables interact.
    static bool AllowsInteraction(const GameObject* object);
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
