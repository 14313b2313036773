/*
 * Shows one incoming request and raises an event for each answer. The clicks don't lock the row;
 * whoever handles the event calls SetBusy and reads RequestId to know which request is meant.
 */
#include "social/FriendRequestRow.h"

#include "account/PlayerAvatarView.h"
#include "account/PlayerTier.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

void FriendRequestRow::Wire() {
    UIKit::OnClick(acceptButton, this, [](FriendRequestRow& r) { r.OnAcceptClicked.Raise(&r); });
    UIKit::OnClick(declineButton, this, [](FriendRequestRow& r) { r.OnDeclineClicked.Raise(&r); });
}

void FriendRequestRow::Bind(const FriendRequestDto& request) {
    _requestId = request.requestId;
    if (usernameText) usernameText->text = request.hasFrom ? request.from.username : "";
    // Without a sender in the answer the row still works: the name and picture address are empty
    // and the tier is that of a rating of 1000.
    PlayerTierInfo tier = PlayerTier::For(request.hasFrom ? request.from.elo : 1000);
    if (tierText) {
        tierText->text = tier.Name;
        tierText->color = tier.Color;
    }
    if (avatar) avatar->Show(request.hasFrom ? request.from.avatarUrl : "");
    // Makes a row that was left busy answerable again when it is bound to another request.
    SetBusy(false);
}

void FriendRequestRow::SetBusy(bool busy) {
    if (acceptButton) acceptButton->interactable = !busy;
    if (declineButton) declineButton->interactable = !busy;
    if (busyOverlay) busyOverlay->SetActive(busy);
}

}  // namespace carrom
