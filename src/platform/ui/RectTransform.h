#pragma once
// RectTransform: a UI element's rectangle relative to its parent's, in canvas units
// (y up). The anchors are fractions of the parent's rectangle; the pivot is a fraction
// of the element's own; `anchoredPosition` places the pivot from the anchors' reference
// point; `sizeDelta` is the size beyond the anchors' span. The object's transform adds
// scale (about the pivot) and rotation.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UIFrame.h"

namespace carrom {

class Canvas;

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Convenience setters for common layouts.
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent, inset by the given canvas units.
    void Stretch(float left = 0, float right = 0, float top = 0, float bottom = 0);
    // Fixed size at an anchor point of the parent (anchor == pivot).
    void Place(Vector2 anchor, Vector2 position, Vector2 size);

    // This element's frame given its parent's; `extraScale` is a drawing-only scale.
    UIFrame ComputeFrame(const UIFrame& parent, float extraScale = 1.0f) const;
    // Frame on screen now, computed through the parents up to the canvas (null frame
    // when the element is under no canvas).
    UIFrame ScreenFrame() const;
    // Screen rectangle (rotation included), window pixels.
    Rect screenRect() const { return ScreenFrame().Bounds(); }
    // Size in canvas units as laid out in its parent now.
    Vector2 RectSize() const;

    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
