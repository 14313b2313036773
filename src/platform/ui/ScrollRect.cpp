/*
 * Scrolls by changing the content's anchoredPosition, after measuring view and content afresh in
 * window pixels. Drag events set the position directly, while LateUpdate samples the speed during
 * a drag and afterwards applies either the pull back into bounds or the glide. All these moves go
 * through MoveContent, which also raises the change event. Pixels run y down and canvas units y
 * up, so vertical signs flip at each conversion.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace carrom {

// Returns false when content or view is missing or the scale is not positive; callers must then
// stop, since they divide by g.scale.
bool ScrollRect::Measure(Geometry& g) const {
    auto* c = content.get();
    const RectTransform* v = viewport ? viewport.get() : GetComponent<RectTransform>();
    if (!c || !v) return false;
    UIFrame vf = v->ScreenFrame();
    UIFrame cf = c->ScreenFrame();
    g.view = vf.rect;
    g.content = cf.rect;
    Vector2 own = c->transform().localScale();
    // The content's position is measured in its parent's units, so the content's own scale is
    // divided out again.
    g.scale = own.x != 0 ? cf.scale.x / own.x : cf.scale.x;
    return g.scale > 0;
}

Vector2 ScrollRect::Overshoot(const Geometry& g) {
    auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
        // Content smaller than the view rests at the start; larger must cover the view.
        float lo = contentSize <= viewSize ? viewMin : viewMin + viewSize - contentSize;
        // A view at 0 of size 100 with content of size 300 allows content starts from -200 to 0; a
        // start of 20 gives an overshoot of 20, and -230 gives -30.
        float hi = viewMin;
        if (contentMin > hi) return contentMin - hi;
        if (contentMin < lo) return contentMin - lo;
        return 0.0f;
    };
    return {axis(g.view.x, g.view.width, g.content.x, g.content.width),
            axis(g.view.y, g.view.height, g.content.y, g.content.height)};
}

Vector2 ScrollRect::normalizedPosition() const {
    Geometry g;
    if (!Measure(g)) return {0, 1};
    float rx = g.content.width - g.view.width, ry = g.content.height - g.view.height;
    float x = rx > 0 ? (g.view.x - g.content.x) / rx : 0;
    // The top of the content level with the top of the view gives 1. With 200 pixels of spare
    // height, content shifted up by 100 gives 0.5. An axis with no spare room reports its start.
    float y = ry > 0 ? 1 - (g.view.y - g.content.y) / ry : 1;
    return {x, y};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    Geometry g;
    if (!Measure(g)) return;
    Vector2 now = normalizedPosition();
    float rx = std::max(0.0f, g.content.width - g.view.width),
          ry = std::max(0.0f, g.content.height - g.view.height);
    // Pixels the content moves: right for a smaller x, down for a larger y.
    float dx = -(p.x - now.x) * rx, dy = (p.y - now.y) * ry;
    // Going from y 1 to 0.5 with 200 spare pixels gives dy -100, which is upward on screen and so
    // positive in canvas units. The target is not clamped here; on an enabled axis LateUpdate
    // brings the content back unless movement is Unrestricted.
    MoveContent({dx / g.scale, -dy / g.scale});
    _velocity = {};
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, normalizedPosition().y});
}
void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::ScrollIntoView(const RectTransform& target) {
    Geometry g;
    if (!Measure(g)) return;
    Rect t = target.screenRect();
    auto shift = [](float lo, float hi, float viewLo, float viewHi) {
        // A target larger than the view also lands here, so its start is shown rather than its
        // end.
        if (hi - lo > viewHi - viewLo || lo < viewLo) return viewLo - lo;  // align the start
        if (hi > viewHi) return viewHi - hi;
        return 0.0f;
    };
    // Pixels to move the content, y down.
    float dx = horizontal ? shift(t.x, t.xMax(), g.view.x, g.view.xMax()) : 0;
    float dy = vertical ? shift(t.y, t.yMax(), g.view.y, g.view.yMax()) : 0;
    MoveContent({dx / g.scale, -dy / g.scale});
    // The first move made the geometry stale, so it is measured again before the content is pulled
    // back within its bounds, whatever the movement type.
    if (Measure(g)) {
        Vector2 over = Overshoot(g);
        MoveContent({horizontal ? -over.x / g.scale : 0, vertical ? over.y / g.scale : 0});
    }
    _velocity = {};
}

void ScrollRect::MoveContent(Vector2 d) {
    auto* c = content.get();
    if (!c || (d.x == 0 && d.y == 0)) return;
    c->anchoredPosition += d;
    Vector2 n = normalizedPosition();
    // Listeners hear only of a changed normalised position. It is stored before the event is
    // raised, so a listener that moves the content again compares with the current value.
    if (!(n == _lastReported)) {
        _lastReported = n;
        onValueChanged.Raise(n);
    }
}

// Resistance grows with distance and the result stays below viewSize: in a view of 100, a pull of
// 100 shows about 35 and a pull of 200 about 52. The sign of the pull is kept.
float ScrollRect::RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1 : 1);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!content) return;
    _dragging = true;
    // From the press, not from where the drag threshold was crossed: the content stays
    // under the finger.
    _pointerStart = e.pressPosition;
    _contentStart = content->anchoredPosition;
    _prevPosition = _contentStart;
    _velocity = {};
    onBeginDrag.Raise(e);
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    Geometry g;
    if (!_dragging || !Measure(g)) return;
    // Measured from the start of the drag rather than the last event, so clamping or rubber
    // resistance never accumulates and the content meets the finger again on the way back.
    Vector2 delta = e.position - _pointerStart;  // pixels, y down
    Vector2 target = _contentStart;
    if (horizontal) target.x += delta.x / g.scale;
    if (vertical) target.y -= delta.y / g.scale;
    // Where the content would be, in pixels, and how far out of bounds that is.
    Vector2 now = content->anchoredPosition;
    // Bounds are tested on a predicted copy, so the content moves once per event, straight to its
    // corrected place.
    Geometry moved = g;
    moved.content.x += (target.x - now.x) * g.scale;
    moved.content.y -= (target.y - now.y) * g.scale;
    Vector2 over = Overshoot(moved);
    if (movementType == MovementType::Clamped) {
        target.x -= over.x / g.scale;
        target.y += over.y / g.scale;
    } else if (movementType == MovementType::Elastic) {
        // Only the part of the overshoot that the rubber absorbs is removed: of 100 pixels in a
        // view of 100, about 65 go and 35 stay visible.
        if (over.x != 0) target.x -= (over.x - RubberDelta(over.x, g.view.width)) / g.scale;
        if (over.y != 0) target.y += (over.y - RubberDelta(over.y, g.view.height)) / g.scale;
    }
    MoveContent(target - now);
}

void ScrollRect::OnEndDrag(const PointerEventData& e) {
    if (!_dragging) return;
    // The velocity is kept, as LateUpdate uses it for the glide.
    _dragging = false;
    onEndDrag.Raise(e);
}

void ScrollRect::OnDisable() {
    _dragging = false;
    _velocity = {};
}

void ScrollRect::LateUpdate() {
    Geometry g;
    if (!content || !Measure(g)) return;
    float dt = static_cast<float>(Time::unscaledDeltaTime);
    if (dt <= 0) return;
    Vector2 pos = content->anchoredPosition;
    if (_dragging) {
        Vector2 v = (pos - _prevPosition) / dt;
        // Blending smooths out uneven pointer samples; with dt 0.02 the newest speed counts for
        // 20%.
        _velocity = Vector2::Lerp(_velocity, v, dt * 10);
        _prevPosition = pos;
        return;
    }
    Vector2 over = movementType == MovementType::Unrestricted ? Vector2{} : Overshoot(g);
    Vector2 move{};
    // The exponential makes the return independent of frame rate. With elasticity 0.1 and dt 0.02
    // it is about 0.45, so 40 pixels of overshoot shrink by 18 in that frame. The floor of 0.01
    // prevents division by zero.
    float spring = 1 - std::exp(-dt / std::max(0.01f, elasticity) * 3);
    for (int axis = 0; axis < 2; ++axis) {
        bool enabled = axis == 0 ? horizontal : vertical;
        float o = axis == 0 ? over.x : -over.y;  // canvas direction (y up)
        float& v = axis == 0 ? _velocity.x : _velocity.y;
        float& m = axis == 0 ? move.x : move.y;
        if (!enabled) {
            v = 0;
            continue;
        }
        if (o != 0 && movementType != MovementType::Unrestricted) {
            // Back inside: snap when close, spring when elastic, at once when clamped.
            float back = movementType == MovementType::Clamped || std::fabs(o) < 0.5f ? o : o * spring;
            m = -back / g.scale;
            // Glide speed is dropped out of bounds, so it cannot work against the return.
            v = 0;
        } else if (inertia && v != 0) {
            // Raising to the power dt makes two short frames slow the glide as much as one long
            // frame. Below one unit per second it stops, since decay alone would never reach zero.
            v *= std::pow(decelerationRate, dt);
            if (std::fabs(v) < 1) v = 0;
            m = v * dt;
        } else {
            v = 0;
        }
    }
    MoveContent(move);
    _prevPosition = content->anchoredPosition;
}

}  // namespace carrom
