#pragma once
// Toggle: an on/off switch flipped by a click. `graphic` (the checkmark or the "on"
// fill) fades in while on (a CanvasGroup on its object fades its children too); `knob`,
// when set, slides from the left end (off) to the right end (on) of its parent.
// SetIsOnWithoutNotify changes the state without raising
// onValueChanged (for code that mirrors a setting into the switch).
#include "platform/core/Event.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace carrom {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;
    Ref<RectTransform> knob;
    float animationSeconds = 0.12f;
    Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void Start() override;
    void Update() override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    void ApplyVisual(float t);
    bool _isOn = false;
    float _shown = 0;  // 0 off .. 1 on, animated
};

}  // namespace carrom
