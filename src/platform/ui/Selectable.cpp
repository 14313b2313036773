/*
 * Keeps a pressed flag from pointer events and fades tint and scale towards the state it implies.
 * Interactability is worked out afresh on each query, so a change in a canvas group above shows at
 * the next Update without any notification. Derived widgets that override Update must call this
 * one to keep the fade running.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace carrom {

bool Selectable::IsInteractable() const {
    return interactable && gameObject() && gameObject()->activeInHierarchy() &&
           CanvasGroup::AllowsInteraction(gameObject());
}

std::string Selectable::LabelText() const {
    auto* t = gameObject()->GetComponentInChildren<Text>(true);
    return t ? t->text : std::string{};
}

void Selectable::Awake() {
    // A graphic assigned beforehand wins over the one on this object.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    SnapVisuals();
}

Color Selectable::TargetTint() const {
    if (!IsInteractable()) return colors.disabledColor;
    return _pressed ? colors.pressedColor : colors.normalColor;
}

void Selectable::SnapVisuals() {
    _tint = TargetTint();
    _visualScale = _pressed && IsInteractable() ? pressedScale : 1.0f;
    if (auto* g = targetGraphic.get()) g->SetTint(_tint);
}

void Selectable::Update() {
    float dt = static_cast<float>(Time::unscaledDeltaTime);
    // With dt 0.02 and a fade of 0.08, each frame covers a quarter of the remaining distance. The
    // clamp stops long frames from overshooting, and a duration of zero or less jumps at once.
    float k = colors.fadeDuration > 0 ? std::clamp(dt / colors.fadeDuration, 0.0f, 1.0f) : 1.0f;
    _tint = Color::Lerp(_tint, TargetTint(), k);
    float targetScale = _pressed && IsInteractable() ? pressedScale : 1.0f;
    _visualScale += (targetScale - _visualScale) * k;
    if (auto* g = targetGraphic.get()) g->SetTint(_tint);
}

void Selectable::OnDisable() {
    // Forgets the press, so the widget does not come back still held down.
    _pressed = false;
    SnapVisuals();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) _pressed = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    _pressed = false;
}

}  // namespace carrom
