/*
 * Keeps the on/off state apart from the animated amount shown. A click or setter changes the state
 * at once, and Update then moves the shown amount towards it at constant speed, eased only when
 * applied to the graphic and knob.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"

namespace carrom {

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    _isOn = on;
    onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::Start() {
    // Starts at the end position, so an initially on switch does not animate in.
    _shown = _isOn ? 1.0f : 0.0f;
    ApplyVisual(_shown);
}

void Toggle::Update() {
    Selectable::Update();
    float target = _isOn ? 1.0f : 0.0f;
    float step = animationSeconds > 0 ? static_cast<float>(Time::unscaledDeltaTime) / animationSeconds : 1.0f;
    // With 0.03 seconds per frame and 0.12 in all, each step is 0.25; min and max stop it exactly
    // at the target.
    _shown = _shown < target ? std::min(target, _shown + step) : std::max(target, _shown - step);
    ApplyVisual(_shown);
}

void Toggle::ApplyVisual(float t) {
    // Smooths both ends: 0.25 becomes about 0.16, while 0, 0.5 and 1 stay put.
    float eased = t * t * (3 - 2 * t);
    if (auto* g = graphic.get()) {
        // A group on the graphic fades its children too (a tick inside a box).
        if (auto* group = g->GetComponent<CanvasGroup>())
            group->alpha = eased;
        else
            g->color.a = eased;
    }
    if (auto* k = knob.get()) {
        // Moving the pivot with the anchors keeps the knob inside its parent: at 1 the two right
        // edges meet.
        k->anchorMin.x = k->anchorMax.x = k->pivot.x = eased;
        k->anchoredPosition.x = 0;
    }
}

}  // namespace carrom
