#include "social/FriendRequestRow.h"

#include "account/PlayerAvatarView.h"
#include "account/PlayerTier.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace carrom {

void FriendRequestRow::Wire() {
    Ref<FriendRequestRow> self = this;
    if (acceptButton)
        acceptButton->onClick.Listen([self] {
            if (self) self->OnAcceptClicked.Raise(self.get());
        });
    if (declineButton)
        declineButton->onClick.Listen([self] {
            if (self) self->OnDeclineClicked.Raise(self.get());
        });
}

void FriendRequestRow::Bind(const FriendRequestDto& request) {
    _requestId = request.requestId;
    if (usernameText) usernameText->text = request.hasFrom ? request.from.username : "";
    PlayerTierInfo tier = PlayerTier::For(request.hasFrom ? request.from.elo : 1000);
    if (tierText) {
        tierText->text = tier.Name;
        tierText->color = tier.Color;
    }
    if (avatar) avatar->Show(request.hasFrom ? request.from.avatarUrl : "");
    SetBusy(false);
}

void FriendRequestRow::SetBusy(bool busy) {
    if (acceptButton) acceptButton->interactable = !busy;
    if (declineButton) declineButton->interactable = !busy;
    if (busyOverlay) busyOverlay->SetActive(busy);
}

}  // namespace carrom
