/*
 * Sends pointer clicks through Press, so both ways share the interactable check.
 */
#include "platform/ui/Button.h"

namespace carrom {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Raise();
    return true;
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

}  // namespace carrom
