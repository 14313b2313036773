/*
 * Holds one value and derives the fill and knob anchors from it. Pointer positions become a
 * fraction of the travel area, then a value, which goes through SetValue for clamping and
 * notification. A press on the knob only records an offset that later drags add back, so
 * OnPointerDown must come before OnDrag.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace carrom {

float Slider::Clamp(float v) const {
    // Sorting the bounds allows minValue to exceed maxValue, which std::clamp alone does not
    // permit.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    // Comparing after clamping and rounding means a drag within the same whole number raises no
    // event.
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    onValueChanged.Raise(v);
}

void Slider::SetValueWithoutNotify(float v) {
    _value = Clamp(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero, so it counts as the start.
    if (maxValue == minValue) return 0;
    return std::clamp((_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::Start() {
    // Fits the initial value to the bounds set up by now, without raising the event.
    _value = Clamp(_value);
    UpdateVisuals();
}

void Slider::Update() {
    Selectable::Update();
    // Repeated each frame because the bounds, direction and rectangles are public fields that can
    // change without a call.
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    int axis = Vertical() ? 1 : 0;
    auto set = [](Vector2& v, int a, float x) { (a ? v.y : v.x) = x; };
    if (auto* fill = fillRect.get()) {
        fill->anchorMin = {0, 0};
        fill->anchorMax = {1, 1};
        // At t 0.3 a reversed fill spans 0.7 to 1, while a normal one spans 0 to 0.3.
        if (Reversed())
            set(fill->anchorMin, axis, 1 - t);
        else
            set(fill->anchorMax, axis, t);
    }
    if (auto* h = handleRect.get()) {
        float at = Reversed() ? 1 - t : t;
        set(h->anchorMin, axis, at);
        set(h->anchorMax, axis, at);
        set(h->anchoredPosition, axis, 0);
        // Across the slider the knob's anchors span the whole parent.
        int other = 1 - axis;
        set(h->anchorMin, other, 0);
        set(h->anchorMax, other, 1);
    }
}

// The area the knob travels: the knob's parent when there is a knob, else the slider.
void Slider::UpdateFromPointer(Vector2 p) {
    const RectTransform* area = nullptr;
    if (auto* h = handleRect.get(); h && h->gameObject()->parent())
        area = h->gameObject()->parent()->GetComponent<RectTransform>();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector2 n = area->ScreenFrame().Normalized(p);
    float t = (Vertical() ? n.y : n.x) + _grabOffset;
    if (Reversed()) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // Clears the offset of an earlier knob press, so a press on the track puts the value right
    // under the pointer.
    _grabOffset = 0;
    if (auto* h = handleRect.get(); h && h->ScreenFrame().Contains(e.position)) {
        const RectTransform* area =
            h->gameObject()->parent() ? h->gameObject()->parent()->GetComponent<RectTransform>() : nullptr;
        if (area) {
            UIFrame af = area->ScreenFrame();
            UIFrame hf = h->ScreenFrame();
            // The knob's rectangle is stored unturned, so its centre is rotated to its screen
            // place first. A centre at 0.50 pressed at 0.47 gives 0.03; dragging to 0.57 then
            // yields 0.60.
            Vector2 nc = af.Normalized(hf.Rotate(hf.rect.center())), np = af.Normalized(e.position);
            _grabOffset = Vertical() ? nc.y - np.y : nc.x - np.x;
        }
        return;
    }
    UpdateFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) UpdateFromPointer(e.position);
}

}  // namespace carrom
