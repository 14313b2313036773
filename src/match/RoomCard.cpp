/*
 * Turns a room and a player's balances and rating into card texts and a locked or open state.
 * RoomCardLook::For makes every decision without touching the interface; Bind copies the result to
 * whichever widgets are assigned and remembers whether the card may be played. OnPlayClicked
 * relies on that remembered state, so a card that was never bound refuses to play.
 */
#include "match/RoomCard.h"

#include <fmt/format.h>

#include "account/AmountFormatter.h"
#include "account/RoomCatalogue.h"
#include "match/NetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace carrom {

// Without a room, only the reason is filled in and affordable keeps its default of false, so the
// card is locked.
RoomCardLook RoomCardLook::For(const RoomDto* room, std::int32_t coins, std::int32_t gems, std::int32_t elo) {
    RoomCardLook look;
    if (!room) {
        look.lockedReason = "Unavailable";
        return look;
    }
    look.name = room->name;
    look.entryFee = room->paid ? "Entry Fee: " + AmountFormatter::Format(room->entryFee) + " Coins" : "FREE";
    look.reward = room->paid ? AmountFormatter::Format(room->reward) + " Coins" : "—";
    if (room->minElo > 0) look.minElo = fmt::format("ELO {}+", room->minElo);
    // "0.#": one decimal at most, none when whole.
    if (room->paid) {
        // Formats to one decimal, then drops a trailing ".0": 5.0 becomes "5" while 7.5 stays
        // "7.5". A tiny negative such as -0.04 rounds to "-0.0", is cut to "-0" and ends as "0".
        std::string cut = fmt::format("{:.1f}", room->houseCutPercent);
        if (cut.size() > 2 && cut.compare(cut.size() - 2, 2, ".0") == 0) cut.resize(cut.size() - 2);
        if (cut == "-0") cut = "0";
        look.houseCut = cut + "% house cut";
    }
    look.showTarget = room->gameMode == "POINTS";
    if (look.showTarget) look.targetScore = fmt::format("First to {}", room->targetScore);
    const std::int32_t balance = room->currency == "GEMS" ? gems : coins;
    const bool ratingOk = elo >= room->minElo;
    // A free room skips the balance check but still requires the rating. When both fail, the
    // rating is the reason shown.
    look.affordable = (!room->paid || balance >= room->entryFee) && ratingOk;
    if (!look.affordable)
        look.lockedReason = ratingOk ? "Not enough coins" : fmt::format("Requires ELO {}", room->minElo);
    return look;
}

void RoomCard::SetPlayButton(Button* button) {
    playButton = button;
    if (!button) return;
    Ref<RoomCard> self = this;
    button->onClick.Listen([self] {
        if (self) self->OnPlayClicked();
    });
}

void RoomCard::Bind(const RoomDto* room, std::int32_t coins, std::int32_t gems, std::int32_t elo) {
    RoomCardLook look = RoomCardLook::For(room, coins, gems, elo);
    _bound = room != nullptr;
    _affordable = look.affordable;
    // The texts keep their previous content here; only the lock state and its reason change.
    if (!room) {
        SetLocked(true, look.lockedReason);
        return;
    }
    if (nameText) nameText->text = look.name;
    if (entryFeeText) entryFeeText->text = look.entryFee;
    if (rewardText) rewardText->text = look.reward;
    if (minEloText) minEloText->text = look.minElo;
    if (houseCutText) houseCutText->text = look.houseCut;
    if (targetScoreText) {
        targetScoreText->gameObject()->SetActive(look.showTarget);
        if (look.showTarget) targetScoreText->text = look.targetScore;
    }
    SetLocked(!look.affordable, look.lockedReason);
}

void RoomCard::SetLocked(bool locked, const std::string& reason) {
    if (lockedOverlay) lockedOverlay->SetActive(locked);
    if (lockedReasonText) lockedReasonText->text = reason;
    if (playButton) playButton->interactable = !locked;
    if (canvasGroup) canvasGroup->alpha = locked ? lockedAlpha : 1.0f;
}

void RoomCard::OnPlayClicked() {
    // Checked again because this method is public and can be called without going through the
    // disabled button.
    if (!_affordable || !_bound) {
        Log::Info("{}", "[RoomCard] " + roomCode + " tapped while locked — ignoring");
        return;
    }
    Log::Info("{}", "[RoomCard] entering " + roomCode + " (" + matchType + ")");
    // The card's own theme comes first, then themeSource, then null. It is set before the search
    // starts.
    SelectedRoomTheme::Set(theme ? theme : themeSource ? themeSource() : nullptr);
    Spawn(NetManager::Ensure().JoinPvP(matchType, roomCode));
}

}  // namespace carrom
