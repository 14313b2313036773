/*
 * Shows one invitation and passes the player's answer to the callback given to Show. Respond locks
 * the buttons before it calls back; declining then closes the popup, while accepting leaves it
 * locked until its owner calls Close. Show unlocks it again for the next invitation.
 */
#include "social/ChallengeInvitePopup.h"

#include "account/AmountFormatter.h"
#include "account/PlayerAvatarView.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "social/ChallengeCountdown.h"

namespace carrom {

// A fee of zero or less reads "Free", and a currency other than "GEMS" counts as coins: fee 0 in
// room "Classic" from "Ana" gives "Ana challenged you to Classic (Free)".
std::string ChallengeInvitePopup::MessageFor(const ChallengeInvite& invite) {
    std::string fee = invite.entryFee <= 0 ? "Free"
                                           : AmountFormatter::Format(invite.entryFee) +
                                                 (invite.currency == "GEMS" ? " gems" : " coins");
    return invite.fromUsername + " challenged you to " + invite.roomName + " (" + fee + ")";
}

void ChallengeInvitePopup::Wire() {
    UIKit::OnClick(acceptButton, this, [](ChallengeInvitePopup& p) { p.Respond(true); });
    UIKit::OnClick(declineButton, this, [](ChallengeInvitePopup& p) { p.Respond(false); });
}

bool ChallengeInvitePopup::IsOpen() const {
    return root && root->activeSelf();
}

void ChallengeInvitePopup::Show(const ChallengeInvite& invite, std::function<void(bool accept)> onResponse) {
    _onResponse = std::move(onResponse);
    if (avatar) avatar->Show(invite.fromAvatarUrl);
    if (messageText) messageText->text = MessageFor(invite);
    SetBusy(false);
    if (root) root->SetActive(true);
    if (countdown) countdown->Begin(invite.expiresInMs);
}

void ChallengeInvitePopup::SetBusy(bool busy) {
    if (acceptButton) acceptButton->interactable = !busy;
    if (declineButton) declineButton->interactable = !busy;
    if (busyOverlay) busyOverlay->SetActive(busy);
}

void ChallengeInvitePopup::Respond(bool accept) {
    SetBusy(true);
    // Works on a copy, because the callback may lead to Close, which empties _onResponse while the
    // call is still running.
    auto respond = _onResponse;
    if (respond) respond(accept);
    if (!accept) Close();
}

void ChallengeInvitePopup::Close() {
    // Dropping the callback also releases what it captured, and a later Respond finds nothing to
    // call.
    _onResponse = nullptr;
    if (countdown) countdown->Stop();
    SetBusy(false);
    if (root) root->SetActive(false);
}

}  // namespace carrom
