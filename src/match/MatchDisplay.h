#pragma once
// MatchDisplay: what any match shows on the board screen. A match controller decides what is
// true (practice from its own rulings, the online match from the room's states) and tells the
// display what to show; the display never judges a shot nor keeps the score.
//
// It shows: both players' cards (name, level, avatar, coin colour, count, queen badge, the
// mover's outline), the turn line, the queen's line, the queen's ring, the event banner, the turn
// clock, the striker staged for the side to move and pieces put back on the board.
//
// Sides are seen from this device: `Mine` is the first card (the local player online, White in
// practice), `Theirs` the second. Every widget is optional; a missing one is skipped.
//
//   display->ShowTurn(MatchSide::Mine, "YOUR TURN");
//   display->ShowCount(MatchSide::Theirs, "3");
//   display->ShowQueen(QueenShown::Pending, MatchSide::Mine);
//   display->Announce("Cover the Queen!");
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace carrom {

class EventBannerUI;
class GameObject;
class Image;
class QueenHighlight;
class Sprite;
class StrikerController;
class Text;
class TimerScript;

enum class MatchSide { Mine = 0, Theirs = 1 };

// Where the queen stands, as the cards show it.
enum class QueenShown {
    OnBoard,  // no badge
    Pending,  // pocketed and waiting for its cover: the holder's badge, dimmed
    Covered,  // the holder's badge, full
};

// One player as the cards and the result show them.
struct MatchPlayerInfo {
    std::string name;
    std::string level;  // shown as "Lv <level>"; empty shows nothing
    std::shared_ptr<Sprite> avatar;
    std::string levelLabel;  // shown as it is instead of the level (a bot's difficulty)
};

// One side's name, level and avatar on screen.
struct PlayerDisplay {
    Ref<Text> name;
    Ref<Text> level;
    Ref<Image> avatar;

    void Fill(const MatchPlayerInfo& info) const;
};

// The widgets of one player's card.
struct MatchSideWidgets {
    PlayerDisplay player;
    Ref<Image> card;             // outlined while this side moves
    Ref<Text> count;             // pocketed coins or points
    Ref<GameObject> queenBadge;  // shown while this side holds the queen
    Ref<Image> swatch;           // the colour this side pockets, once known
};

class MatchDisplay : public Component {
public:
    static constexpr float PendingBadgeAlpha = 0.45f;
    static constexpr const char* CoverReminder = "Cover the Queen!";

    MatchSideWidgets mine, theirs;
    Ref<Text> turnText;
    Ref<Text> queenLine;   // where the queen stands, in words; without it the turn line reminds
    Ref<Text> statusText;  // one line of board news and hints
    Ref<QueenHighlight> queenRing;
    Ref<GameObject> queen;  // the ring follows it
    Ref<StrikerController> striker;
    Ref<GameObject> sliderContainer;
    Ref<EventBannerUI> banner;  // EventBannerUI::Instance when unset
    Ref<TimerScript> clock;     // TimerScript::Instance when unset

    // --- Cards -----------------------------------------------------------------------------------
    void ShowPlayer(MatchSide side, const MatchPlayerInfo& info);
    void ShowCount(MatchSide side, const std::string& text);
    void ShowCount(MatchSide side, int count) { ShowCount(side, std::to_string(count)); }
    bool HasCount(MatchSide side) const { return (side == MatchSide::Mine ? mine : theirs).count.get(); }
    // The side's coin colour; no picture hides the swatch.
    void ShowColor(MatchSide side, const std::shared_ptr<Sprite>& coin);
    // The holder's badge in the given state; the other badge hides. No holder hides both. The
    // queen's line says the state as given.
    void ShowQueen(QueenShown state, std::optional<MatchSide> holder);
    static const char* QueenLineText(QueenShown state);

    // --- Turn ------------------------------------------------------------------------------------
    // The turn line and the mover's outlined card; no side: nobody moves (the match is over).
    // While the mover holds a pending queen, the line adds the cover reminder.
    void ShowTurn(std::optional<MatchSide> mover, const std::string& text);
    // The ring around the queen (the controller decides when it helps).
    void ShowQueenRing(bool shown);
    void Announce(const std::string& message);
    // A short hint on the status line, e.g. why the striker will not shoot.
    void ShowHint(const std::string& message, float seconds = HintSeconds);
    static constexpr float HintSeconds = 2;  // game time
    static constexpr const char* BlockedHint = "Move the striker off the coin";

    // --- Clock -----------------------------------------------------------------------------------
    // `mover` is the side whose ring runs.
    void ShowClock(float remaining, bool running, float duration, MatchSide mover);
    void StopClock();
    // The turn ran out: "Time's Up!" on the clock until it is shown again. With a hold, it stays
    // that long (real time) whatever the clock is told meanwhile; the last of that shows after.
    void ShowTimeUp(float holdSeconds = 0);
    bool HoldingTimeUp() const { return _timeUpSerial > 0; }

    // --- Striker and board -----------------------------------------------------------------------
    // The shared striker for the side shooting from `baselineSide` (0 the bottom of the unturned
    // view, 1 the top), in `skin`: a fresh entrance from the slider's knob, or back to the
    // baseline for the same shooter.
    void StageStriker(int baselineSide, const std::shared_ptr<Sprite>& skin, bool fresh);
    void ShowSlider(bool shown);
    // A pocketed piece back on the board at `at`: whole, active and at rest.
    void ReturnPiece(GameObject* piece, Vector2 at);
    // Nobody moves any more: no outline, no ring, no clock.
    void EndMatch();

    // --- Pause and end of an online match ----------------------------------------------------------
    // Nobody may move for now (a line is down): the turn line says `heading`, no card is outlined,
    // the clock stands at the last value it was given and the slider is dimmed. The next turn shown ends the
    // pause; the clock then takes the value it is given as it stands.
    void ShowPaused(const std::string& heading);
    // The match is over: `heading` on the turn line, no outline, no ring, no clock, no slider.
    void ShowFinished(const std::string& heading);
    static constexpr float PausedSliderAlpha = 0.35f;

    // --- Read back (tests, automation) ------------------------------------------------------------
    std::optional<MatchSide> Mover() const { return _mover; }
    QueenShown Queen() const { return _queen; }
    std::optional<MatchSide> QueenHolder() const { return _queenHolder; }

    bool WantsUpdate() const override { return false; }

private:
    MatchSideWidgets& Widgets(MatchSide side) { return side == MatchSide::Mine ? mine : theirs; }
    void MarkCards();
    Task<> HideHintLater(float seconds, int serial);
    void WriteTurnText();
    void SyncClock(float remaining, bool running, float duration, MatchSide mover);
    Task<> ReleaseClockLater(float seconds, int serial);
    void DimSlider(bool dimmed);

    std::optional<MatchSide> _mover;
    std::string _turnLine;
    QueenShown _queen = QueenShown::OnBoard;
    std::optional<MatchSide> _queenHolder;
    int _hintSerial = 0;
    std::string _hintText;
    struct ClockSync {
        float remaining, duration;
        bool running;
        MatchSide mover;
    };
    std::optional<ClockSync> _heldClock;  // told while "Time's Up!" holds
    int _timeUpSerial = 0;                // the running hold; 0: none
    int _timeUpHolds = 0;
    bool _paused = false;
    bool _clockHeld = false;  // stopped by the pause: the next running value is taken exactly
};

}  // namespace carrom
