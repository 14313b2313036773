#pragma once
// Slider: a value between minValue and maxValue set by pressing or dragging along it.
// `fillRect` stretches from the start to the value; `handleRect` (the knob) sits at the
// value. Pressing the knob itself does not make it jump. onValueChanged is raised for
// every change made by the pointer or by SetValue.
#include "platform/core/Event.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace carrom {

class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return _value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void Start() override;
    void Update() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    float Clamp(float v) const;
    bool Vertical() const {
        return direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    }
    bool Reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    void UpdateFromPointer(Vector2 p);
    void UpdateVisuals();
    float _value = 0;
    float _grabOffset = 0;  // knob centre minus press point along the axis, as a fraction
};

}  // namespace carrom
