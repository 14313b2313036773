/*
 * Fills an already built row of the friends list with one friend's data and turns button clicks
 * into events that carry the row itself. Wire connects the buttons, and Bind stores the id, name
 * and status so that a click handler can read them back from the row it receives. Bind can run
 * again on the same row with another friend, and it skips display widgets that are not set.
 */
#include "social/FriendRow.h"

#include "account/AmountFormatter.h"
#include "account/PlayerAvatarView.h"
#include "account/PlayerTier.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

void FriendRow::Wire() {
    UIKit::OnClick(playButton, this, [](FriendRow& r) { r.OnPlayClicked.Raise(&r); });
    UIKit::OnClick(giftButton, this, [](FriendRow& r) { r.OnGiftClicked.Raise(&r); });
    UIKit::OnClick(removeButton, this, [](FriendRow& r) { r.OnRemoveClicked.Raise(&r); });
}

void FriendRow::Bind(const FriendDto& f, const std::string& liveStatus, int rank) {
    _userId = f.id;
    _username = f.username;
    if (usernameText) usernameText->text = f.username;
    if (levelText) levelText->text = "Lv " + std::to_string(f.level);
    if (coinsText) coinsText->text = AmountFormatter::Format(f.coins);
    PlayerTierInfo tier = PlayerTier::For(f.elo);
    if (tierText) {
        tierText->text = tier.Name;
        tierText->color = tier.Color;
    }
    if (tierIcon) tierIcon->color = tier.Color;
    // An unchanged address skips Show, so binding the same friend again leaves the picture alone.
    if (avatar && f.avatarUrl != _avatarUrl) {
        _avatarUrl = f.avatarUrl;
        avatar->Show(f.avatarUrl);
    }

    const bool medal = rank >= 1 && rank <= 3;
    if (rankBadge) rankBadge->SetActive(medal);
    if (medal) {
        if (rankText) rankText->text = std::to_string(rank);
        if (medalImage) medalImage->color = rank == 1 ? GoldColor : rank == 2 ? SilverColor : BronzeColor;
    }

    // An unknown or empty live status falls to offline, so the text, colour and Play button below
    // agree on one of three values.
    _status = liveStatus == "in_game" ? "in_game" : liveStatus == "online" ? "online" : "offline";
    const char* label = _status == "in_game" ? "In Game" : _status == "online" ? "Online" : "Offline";
    const Color color = _status == "in_game" ? InGameColor : _status == "online" ? OnlineColor : OfflineColor;
    if (statusText) {
        statusText->text = label;
        statusText->color = color;
    }
    if (statusDot) statusDot->color = color;
    if (playButton) playButton->interactable = _status == "online";
}

}  // namespace carrom
