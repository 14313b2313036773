/*
 * Turns arrow clicks into GoToCard calls one index away, and polls the carousel each frame to
 * decide which arrow can be pressed.
 */
#include "shell/ArrowButtonController.h"

#include "match/NetManager.h"
#include "platform/ui/Button.h"
#include "shell/CardScrollSnap.h"

namespace carrom {

void ArrowButtonController::OnLeftClicked() {
    if (carousel) carousel->GoToCard(carousel->GetCurrentIndex() - 1);
}

void ArrowButtonController::OnRightClicked() {
    if (carousel) carousel->GoToCard(carousel->GetCurrentIndex() + 1);
}

void ArrowButtonController::OnPlayVsPlayer() {
    Spawn(NetManager::Ensure().JoinPvP("REAL_1V1", ""));
}

void ArrowButtonController::Update() {
    // Without a carousel both values are 0, so 0 > 0 and 0 < -1 fail and both arrows are disabled.
    const int at = carousel ? carousel->GetCurrentIndex() : 0;
    const int count = carousel ? carousel->GetCardCount() : 0;
    if (leftArrow) leftArrow->interactable = at > 0;
    if (rightArrow) rightArrow->interactable = at < count - 1;
}

}  // namespace carrom
