/*
 * Writes match state handed to it onto the board screen's widgets, skipping those not set. Turn
 * and queen state are stored because the turn line is composed from both, so a change to either
 * rewrites it. Clock values pass through ShowClock, which either forwards them or keeps the last
 * one while a time-up hold runs. Delayed steps are coroutines carrying a serial, so one that has
 * been superseded wakes and does nothing. A pause lasts until a turn with a mover is shown or the
 * match finishes.
 */
#include "match/MatchDisplay.h"

#include <utility>

#include "board/PocketAnimator.h"
#include "board/QueenHighlight.h"
#include "board/StrikerController.h"
#include "match/EventBannerUI.h"
#include "match/TimerScript.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIStyle.h"

namespace carrom {
namespace {

constexpr float kMoverOutline = 6, kIdleOutline = 2;
constexpr Color kIdleOutlineColor{1, 1, 1, 0.08f};

void SetShown(GameObject* g, bool shown) {
    if (g && g->activeSelf() != shown) g->SetActive(shown);
}

void Mark(Image* card, bool moving) {
    if (!card) return;
    card->outlineWidth = moving ? kMoverOutline : kIdleOutline;
    card->outlineColor = moving ? UIStyle::Accent : kIdleOutlineColor;
}

}  // namespace

void PlayerDisplay::Fill(const MatchPlayerInfo& info) const {
    if (Text* t = name.get()) t->text = info.name;
    // A label wins over the level: level 7 alone reads "Lv 7", and with both empty the old text is
    // cleared.
    if (Text* t = level.get())
        t->text = !info.levelLabel.empty() ? info.levelLabel
                  : info.level.empty()     ? std::string()
                                           : "Lv " + info.level;
    // Without a picture the avatar already on the card stays.
    if (Image* i = avatar.get(); i && info.avatar) i->sprite = info.avatar;
}

// ---------------------------------------------------------------------------------------------
// Cards

void MatchDisplay::ShowPlayer(MatchSide side, const MatchPlayerInfo& info) {
    Widgets(side).player.Fill(info);
}

void MatchDisplay::ShowCount(MatchSide side, const std::string& text) {
    if (Text* t = Widgets(side).count.get()) t->text = text;
}

void MatchDisplay::ShowColor(MatchSide side, const std::shared_ptr<Sprite>& coin) {
    Image* swatch = Widgets(side).swatch.get();
    if (!swatch) return;
    swatch->sprite = coin;
    SetShown(swatch->gameObject(), coin != nullptr);
}

const char* MatchDisplay::QueenLineText(QueenShown state) {
    switch (state) {
        case QueenShown::Covered:
            return "Queen: Covered ✓";
        case QueenShown::Pending:
            return "Queen: Cover it!";
        case QueenShown::OnBoard:
            break;
    }
    return "Queen: On board";
}

void MatchDisplay::ShowQueen(QueenShown state, std::optional<MatchSide> holder) {
    if (Text* line = queenLine.get()) line->text = QueenLineText(state);
    if (state == QueenShown::OnBoard) holder.reset();
    // Without a holder the stored state is OnBoard even if the line above says Pending or Covered,
    // so the cover reminder and Queen() follow the badges, not the words.
    _queen = holder ? state : QueenShown::OnBoard;
    _queenHolder = holder;
    for (MatchSide side : {MatchSide::Mine, MatchSide::Theirs}) {
        GameObject* badge = Widgets(side).queenBadge.get();
        bool held = holder == side;
        SetShown(badge, held);
        if (Image* image = badge ? badge->GetComponent<Image>() : nullptr)
            image->color.a = held && state == QueenShown::Pending ? PendingBadgeAlpha : 1.0f;
    }
    WriteTurnText();
}

// ---------------------------------------------------------------------------------------------
// Turn

void MatchDisplay::ShowTurn(std::optional<MatchSide> mover, const std::string& text) {
    // A turn without a mover leaves the pause on, which lets ShowPaused write its heading through
    // this same method.
    if (mover && _paused) {
        _paused = false;
        DimSlider(false);
    }
    _mover = mover;
    _turnLine = text;
    MarkCards();
    WriteTurnText();
}

void MatchDisplay::MarkCards() {
    Mark(mine.card.get(), _mover == MatchSide::Mine);
    Mark(theirs.card.get(), _mover == MatchSide::Theirs);
}

void MatchDisplay::WriteTurnText() {
    Text* t = turnText.get();
    if (!t) return;
    // The reminder needs the mover to be the holder: with no queen line, Mine moving and Mine
    // holding a pending queen, "YOUR TURN" becomes "YOUR TURN · Cover the Queen!"; if Theirs holds
    // it, the line stays plain.
    bool remind = !queenLine && _mover && _queen == QueenShown::Pending && _queenHolder == _mover;
    t->text = remind ? _turnLine + " · " + CoverReminder : _turnLine;
}

void MatchDisplay::ShowQueenRing(bool shown) {
    QueenHighlight* ring = queenRing.get();
    if (!ring) return;
    if (shown) ring->SetFollowTarget(queen.get());
    SetShown(ring->gameObject(), shown);
}

void MatchDisplay::ShowHint(const std::string& message, float seconds) {
    Text* t = statusText.get();
    if (!t) return;
    t->text = _hintText = message;
    t->gameObject()->SetActive(true);
    // Two 2-second hints at 0 and 1 s carry serials 1 and 2: the first wakes at 2 s, finds 2 and
    // leaves the line; the second hides it at 3 s.
    StartCoroutine(HideHintLater(seconds, ++_hintSerial));
}

Task<> MatchDisplay::HideHintLater(float seconds, int serial) {
    co_await WaitForSeconds(seconds);
    if (serial != _hintSerial) co_return;  // a later hint keeps the line
    // The text test spares a line that something else has rewritten since the hint.
    if (Text* t = statusText.get(); t && t->text == _hintText) t->gameObject()->SetActive(false);
}

void MatchDisplay::Announce(const std::string& message) {
    EventBannerUI* b = banner.get();
    if (!b) b = EventBannerUI::Instance;
    if (b) b->Show(message);
}

// ---------------------------------------------------------------------------------------------
// Clock

void MatchDisplay::ShowClock(float remaining, bool running, float duration, MatchSide mover) {
    if (_timeUpSerial > 0) {
        _heldClock = ClockSync{remaining, duration, running, mover};
        return;
    }
    SyncClock(remaining, running, duration, mover);
}

void MatchDisplay::SyncClock(float remaining, bool running, float duration, MatchSide mover) {
    TimerScript* c = clock.get();
    if (!c) c = TimerScript::Instance;
    if (!c) return;
    // Out of a pause the clock starts from the value given, not from where it stood before.
    if (_clockHeld && running) {
        // Stopped values leave the flag set, so the exact restart waits for the first running one.
        _clockHeld = false;
        c->SyncFromServer(remaining, false, duration, mover == MatchSide::Mine);
    }
    c->SyncFromServer(remaining, running, duration, mover == MatchSide::Mine);
}

void MatchDisplay::ShowTimeUp(float holdSeconds) {
    TimerScript* c = clock.get();
    if (!c) c = TimerScript::Instance;
    if (c) c->ShowTimeUp();
    _heldClock.reset();
    _timeUpSerial = 0;
    if (holdSeconds <= 0) return;
    // The counter only grows and is not reset with _timeUpSerial. If hold 1 is stopped and another
    // starts, it gets 2, so the first coroutine cannot release the second hold early.
    _timeUpSerial = ++_timeUpHolds;
    StartCoroutine(ReleaseClockLater(holdSeconds, _timeUpSerial));
}

Task<> MatchDisplay::ReleaseClockLater(float seconds, int serial) {
    co_await WaitForSecondsRealtime(seconds);
    if (serial != _timeUpSerial) co_return;  // a later hold, or the clock was stopped
    _timeUpSerial = 0;
    std::optional<ClockSync> held = std::exchange(_heldClock, std::nullopt);
    // With nothing told during the hold, the clock is left as ShowTimeUp put it.
    if (held) SyncClock(held->remaining, held->running, held->duration, held->mover);
}

void MatchDisplay::StopClock() {
    // Dropping the held value and the serial keeps a sleeping ReleaseClockLater from starting the
    // clock again.
    _heldClock.reset();
    _timeUpSerial = 0;
    TimerScript* c = clock.get();
    if (!c) c = TimerScript::Instance;
    if (c) c->isTimerRunning = false;
}

// ---------------------------------------------------------------------------------------------
// Striker and board

void MatchDisplay::StageStriker(int baselineSide, const std::shared_ptr<Sprite>& skin, bool fresh) {
    StrikerController* s = striker.get();
    if (!s) return;
    s->ApplySkin(skin);
    s->SetBaselineForSide(baselineSide);
    if (fresh)
        s->EnterFromKnob();
    else
        s->ReturnToBaseline();
}

void MatchDisplay::ShowSlider(bool shown) {
    SetShown(sliderContainer.get(), shown);
}

void MatchDisplay::ReturnPiece(GameObject* piece, Vector2 at) {
    if (!piece) return;
    piece->transform().SetPosition({at.x, at.y, 0});
    piece->SetActive(true);
    if (auto* anim = piece->GetComponent<PocketAnimator>(); anim && anim->IsPocketing())
        anim->CancelPocketing();
    // Velocities are cleared after the body is dynamic again, so the piece does not carry its old
    // motion away from the given point.
    if (auto* rb = piece->GetComponent<Rigidbody2D>()) {
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
    }
}

void MatchDisplay::EndMatch() {
    _mover.reset();
    MarkCards();
    StopClock();
    ShowQueenRing(false);
}

// ---------------------------------------------------------------------------------------------
// Pause and end of an online match

void MatchDisplay::ShowPaused(const std::string& heading) {
    _paused = true;
    ShowTurn(std::nullopt, heading);
    ShowQueenRing(false);
    // The clock stands at the last value it was given: the server's clock stands still through a
    // shot and while a seat is held, and only runs on here between its ticks.
    TimerScript* c = clock.get();
    if (!c) c = TimerScript::Instance;
    // Only a running clock is stopped, and not during a time-up hold, whose text stays. The sync
    // repeats the clock's own last synced time, duration and side with running false.
    if (c && c->isTimerRunning && _timeUpSerial == 0) {
        c->SyncFromServer(c->lastSyncedTime(), false, c->turnDuration(), c->myTurn());
        _clockHeld = true;
    }
    DimSlider(true);
}

void MatchDisplay::DimSlider(bool dimmed) {
    GameObject* slider = sliderContainer.get();
    if (!slider) return;
    auto* group = slider->GetComponent<CanvasGroup>();
    // The group is added on first use and then kept; through it one alpha and one flag cover the
    // whole slider.
    if (!group) group = slider->AddComponent<CanvasGroup>();
    group->alpha = dimmed ? PausedSliderAlpha : 1.0f;
    group->interactable = !dimmed;
}

void MatchDisplay::ShowFinished(const std::string& heading) {
    // Cleared by hand because the ShowTurn below has no mover and would not end the pause.
    _paused = false;
    DimSlider(false);
    EndMatch();
    ShowTurn(std::nullopt, heading);
    ShowSlider(false);
    TimerScript* c = clock.get();
    if (!c) c = TimerScript::Instance;
    if (!c) return;
    // No clock at all: its rings stand full round both avatars, as between turns.
    for (Image* ring : {c->myAvatarFill.get(), c->oppAvatarFill.get()})
        if (ring) ring->fillAmount = 1;
    SetShown(c->gameObject(), false);
}

}  // namespace carrom
