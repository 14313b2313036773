#pragma once
// LayoutGroup: places the active children of its object (those with a RectTransform and
// not marked ignoreLayout) before they are drawn or hit. Sizes are canvas units.
#include "platform/core/Component.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/UIFrame.h"

namespace carrom {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperCenter;

    // Resizes the group itself when it fits its content; called before Arrange.
    virtual void FitSelf() {}
    // Places the children inside `frame`, the group's frame on screen.
    virtual void Arrange(const UIFrame& frame) = 0;
    bool WantsUpdate() const override { return false; }

protected:
    // Children taking part, in order.
    void CollectChildren(std::vector<RectTransform*>& out) const;
    // Child's size along one axis: its layout element's preference, else its own size.
    static float ChildSize(const RectTransform& child, bool vertical);
    // A stack along one axis, shared by the vertical and horizontal groups; returns the
    // content's length along that axis, padding included.
    float Stack(const UIFrame* frame, bool vertical, float spacing, bool controlCrossSize);
};

}  // namespace carrom
