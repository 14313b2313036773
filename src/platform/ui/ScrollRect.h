#pragma once
// ScrollRect: drags its content inside the viewport. The normalised position is 0..1 on
// each axis (x: 0 left end, 1 right end; y: 1 top, 0 bottom). After a drag the content
// glides on (inertia) and, when Elastic, springs back inside its bounds. onBeginDrag and
// onEndDrag bracket every drag; onValueChanged reports every move.
#include "platform/core/Event.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"

namespace carrom {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    Event<Vector2> onValueChanged;
    Event<const PointerEventData&> onBeginDrag;
    Event<const PointerEventData&> onEndDrag;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);
    Vector2 velocity() const { return _velocity; }  // canvas units per second
    bool isDragging() const { return _dragging; }
    void StopMovement() { _velocity = {}; }
    // Moves the content (within its bounds) so that `target`, a descendant of it, lies
    // inside the view on the scrolling axes.
    void ScrollIntoView(const RectTransform& target);

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Geometry {
        Rect view, content;  // window pixels
        float scale = 1;     // pixels per canvas unit of the content's position
    };
    bool Measure(Geometry& g) const;
    // How far the content lies outside its allowed range on each axis (pixels; signs:
    // x > 0 content too far right, y > 0 content too far down).
    static Vector2 Overshoot(const Geometry& g);
    void MoveContent(Vector2 canvasDelta);
    static float RubberDelta(float overStretch, float viewSize);

    bool _dragging = false;
    Vector2 _pointerStart, _contentStart, _velocity, _prevPosition;
    Vector2 _lastReported{-1, -1};
};

}  // namespace carrom
