/*
 * Fills one search result and turns its relationship into the caption and state of a single
 * button. Bind and MarkRequested both store the relationship first and then go through ShowAction,
 * which reads nothing else. A click is only raised as an event; the row itself sends no request.
 */
#include "social/AddFriendResultRow.h"

#include "account/PlayerAvatarView.h"
#include "account/PlayerTier.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

void AddFriendResultRow::Wire() {
    UIKit::OnClick(actionButton, this, [](AddFriendResultRow& r) { r.OnActionClicked.Raise(&r); });
}

void AddFriendResultRow::Bind(const SearchResultDto& r) {
    _userId = r.id;
    _username = r.username;
    _relationship = r.relationship;
    if (usernameText) usernameText->text = r.username;
    PlayerTierInfo tier = PlayerTier::For(r.elo);
    if (tierText) {
        tierText->text = tier.Name;
        tierText->color = tier.Color;
    }
    if (avatar) avatar->Show(r.avatarUrl);
    ShowAction();
}

void AddFriendResultRow::MarkRequested() {
    _relationship = Relationship::PendingOutgoing;
    ShowAction();
}

// A relationship other than the three known ones, the empty string included, keeps the enabled
// "ADD". The name before :: is looked up among namespaces and types only, so the class's own
// Relationship() doesn't get in the way.
void AddFriendResultRow::ShowAction() {
    const char* label = "ADD";
    bool enabled = true;
    if (_relationship == Relationship::Friends) {
        label = "FRIENDS";
        enabled = false;
    } else if (_relationship == Relationship::PendingOutgoing) {
        label = "REQUESTED";
        enabled = false;
    } else if (_relationship == Relationship::PendingIncoming) {
        label = "ACCEPT";
    }
    if (actionLabel) actionLabel->text = label;
    if (actionButton) actionButton->interactable = enabled;
}

}  // namespace carrom
