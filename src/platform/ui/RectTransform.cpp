/*
 * Turns anchors, pivot and offsets given in y-up canvas units into frames in y-down window pixels.
 * A screen frame is found by recursing up to the nearest canvas, taking its root frame, then
 * applying each RectTransform on the way back down, so scale and rotation build up from parent to
 * child. Nothing is cached, so each query sees the current fields.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace carrom {

void RectTransform::Stretch(float left, float right, float top, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // With left 10 and right 30 in a parent 200 wide, the width is 160 and the centre moves by
    // -10, giving edges at 10 and 170. The position counts on a pivot of 0.5.
    sizeDelta = {-(left + right), -(top + bottom)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

UIFrame RectTransform::ComputeFrame(const UIFrame& parent, float extraScale) const {
    const Rect& pr = parent.rect;
    Vector2 own = transform().localScale() * extraScale;
    Vector2 size{(anchorMax.x - anchorMin.x) * pr.width + sizeDelta.x * parent.scale.x,
                 (anchorMax.y - anchorMin.y) * pr.height + sizeDelta.y * parent.scale.y};
    size = {size.x * own.x, size.y * own.y};
    // Reference point: between the anchors, at the pivot's fraction.
    float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    Vector2 at{pr.x + ax * pr.width + anchoredPosition.x * parent.scale.x,
               pr.yMax() - ay * pr.height - anchoredPosition.y * parent.scale.y};
    UIFrame f;
    f.scale = {parent.scale.x * own.x, parent.scale.y * own.y};
    // The rectangle is stored unturned around this pivot, with the angle kept beside it.
    f.pivot = parent.Rotate(at);  // the parent's turn carries the pivot along
    f.rect = {f.pivot.x - pivot.x * size.x, f.pivot.y - (1 - pivot.y) * size.y, size.x, size.y};
    f.angle = parent.angle + transform().localEulerZ();
    return f;
}

namespace {
// Frame of `g` through its parents down from the canvas; false when there is no canvas.
bool FrameOf(const GameObject* g, UIFrame& out) {
    if (auto* canvas = g->GetComponent<Canvas>()) {
        out = canvas->RootFrame();
        return true;
    }
    // An object without a RectTransform passes its parent's frame through unchanged.
    if (!g->parent() || !FrameOf(g->parent(), out)) return false;
    if (auto* rt = g->GetComponent<RectTransform>()) out = rt->ComputeFrame(out);
    return true;
}
}  // namespace

UIFrame RectTransform::ScreenFrame() const {
    UIFrame f;
    return FrameOf(gameObject(), f) ? f : UIFrame{};
}

Vector2 RectTransform::RectSize() const {
    UIFrame f = ScreenFrame();
    // The frame's scale includes the element's own, so dividing cancels it; a zero scale yields 0.
    return {f.scale.x != 0 ? f.rect.width / f.scale.x : 0, f.scale.y != 0 ? f.rect.height / f.scale.y : 0};
}

}  // namespace carrom
