// What the online board looks like while a line is down and after the match ends, on the real
// board screen driven by scripted room states and messages: a frozen board claims no turn, shows
// no striker ready and no live slider, and its clock stands; when the freeze ends the turn and
// the server's clock come back. A finished match shows no turn and no clock, and nothing to leave.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "board/StrikerController.h"
#include "match/CarromState.h"
#include "match/GameStateManager.h"
#include "match/MatchDisplay.h"
#include "match/NetManager.h"
#include "match/ScriptedRoomFixture.h"
#include "match/TimerScript.h"
#include "match/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/net/MsgPack.h"
#include "platform/render/Rect.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace carrom {
namespace {

class FrozenBoardLookTest : public test::ScriptedRoomTest {
protected:
    // The turn's clock as the server runs it: 24 s left when the board opens on it.
    CarromState State(const std::string& turn, float remaining = 24) {
        CarromState s = ScriptedRoomTest::State(turn);
        s.turnTimeLimit = 30;
        s.turnTimeRemaining = remaining;
        return s;
    }
    CarromState Paused(const std::string& turn, float remaining) {
        CarromState s = State(turn, remaining);
        s.paused = true;
        s.players.Find(kThem)->connected = false;
        return s;
    }
    CarromState Finished(const std::string& winner, const std::string& leaver) {
        CarromState s = State(kMe);
        s.phase = "finished";
        s.winnerId = winner;
        s.leftBySessionId = leaver;
        return s;
    }
    void Deliver(const CarromState& s) {
        net->DeliverState(s);
        app->Step();
    }

    MatchDisplay& Display() { return *gsm->display; }
    std::string TurnText() { return Display().turnText->text; }
    TimerScript& Clock() { return *Display().clock; }
    std::string ClockText() { return Clock().timerText->text; }
    Slider& SliderWidget() { return *gsm->Striker()->slider; }
    float SliderAlpha() {
        auto* group = Display().sliderContainer->GetComponent<CanvasGroup>();
        return group ? group->alpha : 1.0f;
    }
    bool SliderShown() { return Display().sliderContainer->activeInHierarchy(); }
    bool StrikerShown() { return gsm->Striker()->gameObject()->activeSelf(); }
    bool GhostShown() { return gsm->Striker()->opponentVisual->activeSelf(); }
    bool Outlined(MatchSide side) {
        Image* card = (side == MatchSide::Mine ? Display().mine : Display().theirs).card.get();
        return card->outlineWidth > 3;
    }
};

// Every kind of freeze, on either player's turn: while it lasts nobody seems to move and the
// clock stands where it stood (or at what the server holds, once a paused state says so); when
// it ends the turn is staged afresh and the clock runs on from the server's value.
TEST_F(FrozenBoardLookTest, AFrozenBoardClaimsNoTurnAndItsEndBringsTheTurnAndTheServersClockBack) {
    struct Row {
        const char* name;
        const char* turn;
        std::function<void()> freeze;
        std::function<void()> end;
    };
    auto own = [&] { gsm->LockInputForReconnect(); };
    auto ownBack = [&](const char* turn) {
        return [&, turn] {
            net->DeliverReturn(State(turn, 24));
            app->Step();
        };
    };
    auto oppGone = [&](const char* turn) {
        return [&, turn] {
            Message("opponent_disconnected", MsgPackMap().Set("seconds", 30));
            Deliver(Paused(turn, 24));
        };
    };
    // The server tells of the return first and unpauses with its next patch.
    auto oppBack = [&](const char* turn) {
        return [&, turn] {
            Message("opponent_reconnected");
            Deliver(State(turn, 24));
        };
    };
    auto pausedOnly = [&](const char* turn) { return [&, turn] { Deliver(Paused(turn, 24)); }; };
    auto unpaused = [&](const char* turn) { return [&, turn] { Deliver(State(turn, 24)); }; };
    const Row rows[] = {
        {"own reconnection on my turn", kMe, own, ownBack(kMe)},
        {"own reconnection on the opponent's turn", kThem, own, ownBack(kThem)},
        {"opponent gone on my turn", kMe, oppGone(kMe), oppBack(kMe)},
        {"opponent gone on their own turn", kThem, oppGone(kThem), oppBack(kThem)},
        {"paused state on my turn", kMe, pausedOnly(kMe), unpaused(kMe)},
        {"paused state on the opponent's turn", kThem, pausedOnly(kThem), unpaused(kThem)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool mine = std::string(row.turn) == kMe;
        Start(State(row.turn, 25));
        Deliver(State(row.turn, 24));  // the server's next second
        app->StepSeconds(0.8);         // the display runs on ahead of it
        ASSERT_EQ(TurnText(), mine ? "YOUR TURN" : "Opponent's Turn");
        ASSERT_EQ(ClockText(), "24");
        ASSERT_TRUE(mine ? StrikerShown() : GhostShown());

        row.freeze();
        app->StepSeconds(6);  // past the deferred turn's 2 s and every park
        EXPECT_TRUE(gsm->Frozen());
        EXPECT_EQ(TurnText(), GameStateManager::PausedHeading);
        EXPECT_EQ(Display().Mover(), std::nullopt);
        EXPECT_FALSE(Outlined(MatchSide::Mine));
        EXPECT_FALSE(Outlined(MatchSide::Theirs));
        EXPECT_FALSE(SliderWidget().interactable);
        EXPECT_LT(SliderAlpha(), 0.5f) << "the slider must look unusable";
        EXPECT_FALSE(StrikerShown()) << "no striker waits to be flicked";
        EXPECT_FALSE(GhostShown()) << "no opponent's striker lines up";
        EXPECT_FALSE(Clock().isTimerRunning);
        EXPECT_EQ(ClockText(), "24") << "the clock stands at the server's value while it holds the turn";
        EXPECT_FLOAT_EQ(Clock().displayTime(), 24);

        row.end();
        app->StepSeconds(0.5);
        EXPECT_FALSE(gsm->Frozen());
        EXPECT_EQ(TurnText(), mine ? "YOUR TURN" : "Opponent's Turn") << "the turn is back with the return";
        EXPECT_NEAR(Clock().displayTime(), 23.5f, 0.1f) << "running from the server's 24 s since the return";
        app->StepSeconds(1.5);  // the striker's entrance
        EXPECT_EQ(Display().Mover(), mine ? MatchSide::Mine : MatchSide::Theirs);
        EXPECT_TRUE(Outlined(mine ? MatchSide::Mine : MatchSide::Theirs));
        EXPECT_FLOAT_EQ(SliderAlpha(), 1.0f);
        EXPECT_EQ(SliderWidget().interactable, mine);
        EXPECT_EQ(gsm->PlayerTurn(), mine);
        EXPECT_TRUE(mine ? StrikerShown() : GhostShown());
        EXPECT_TRUE(Clock().isTimerRunning);
    }
}

// The server's clock stands through a shot; this one runs on ahead of it between the server's
// ticks. When the line goes, the clock goes back to the server's last value and stands there, as
// the other board's does on the paused state; back in the room it starts again exactly at what
// the server says, even when that is within a second of where it stood.
TEST_F(FrozenBoardLookTest, TheClockStandsAtTheServersLastValueAndResumesAtItsNewOne) {
    Start(State(kMe, 25));
    app->StepSeconds(1.2);  // a shot runs: the server's clock stands at 25, this one shows 24
    ASSERT_EQ(ClockText(), "24");
    gsm->LockInputForReconnect();
    app->Step();
    EXPECT_EQ(ClockText(), "25");
    app->StepSeconds(8);
    EXPECT_FLOAT_EQ(Clock().displayTime(), 25) << "the clock stood through the outage";
    net->DeliverReturn(State(kMe, 24));
    app->Step();
    EXPECT_NEAR(Clock().displayTime(), 24, 0.05f);
    EXPECT_TRUE(Clock().isTimerRunning);
}

// However the match ends (the opponent's seat ran out, this player left while the opponent was
// away, an ordinary end, a void), the board shows no turn, no clock, no striker and no slider, the
// back button is disabled, and the end's states bring none of it back.
TEST_F(FrozenBoardLookTest, AFinishedMatchShowsNoTurnNoClockAndNothingToLeave) {
    struct Row {
        const char* name;
        bool frozen;
        const char* turn;
        const char* winner;
        const char* leaver;
    };
    const Row rows[] = {
        {"won: the opponent never came back", true, kMe, kMe, kThem},
        {"lost: left while the opponent was away", true, kThem, kThem, kMe},
        {"won at the board", false, kMe, kMe, ""},
        {"voided", false, kThem, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(State(row.turn, 25));
        app->StepSeconds(1);
        if (row.frozen) Message("opponent_disconnected", MsgPackMap().Set("seconds", 30));
        CarromState end = Finished(row.winner, row.leaver);
        end.currentTurn = row.turn;
        Deliver(end);
        app->StepSeconds(1);
        Deliver(end);         // later patches of the finished room
        app->StepSeconds(3);  // an end after the opponent's turn waits 2 s like any turn
        EXPECT_EQ(TurnText(), GameStateManager::OverHeading);
        EXPECT_EQ(Display().Mover(), std::nullopt);
        EXPECT_FALSE(Outlined(MatchSide::Mine));
        EXPECT_FALSE(Outlined(MatchSide::Theirs));
        EXPECT_FALSE(Clock().gameObject()->activeSelf()) << "no clock on a finished match";
        EXPECT_FALSE(Clock().isTimerRunning);
        EXPECT_FLOAT_EQ(Clock().myAvatarFill->fillAmount, 1);
        EXPECT_FLOAT_EQ(Clock().oppAvatarFill->fillAmount, 1);
        EXPECT_FALSE(SliderShown());
        EXPECT_FALSE(StrikerShown());
        EXPECT_FALSE(GhostShown());
        EXPECT_FALSE(gsm->PlayerTurn());
        gsm->SetMyTurn(true);  // a late refusal of a strike hands nothing back
        EXPECT_FALSE(gsm->PlayerTurn());
        EXPECT_EQ(TurnText(), GameStateManager::OverHeading);
        UIManager* ui = UIManager::Instance;
        ASSERT_NE(ui, nullptr);
        Button* back = app->Find("HUD/BackButton")->GetComponent<Button>();
        EXPECT_FALSE(back->interactable) << "nothing is left to leave";
        Vector2 at = back->GetComponent<RectTransform>()->screenRect().center();
        app->PointerDown(at.x, at.y);
        app->PointerUp(at.x, at.y);
        BackKey::Press();
        app->Step();
        EXPECT_FALSE(ui->leaveConfirmPanel->activeSelf()) << "the leave question came up";
        app->Load(MainSceneName);  // a fresh board for the next row
        app->Step(2);
        gsm = GameStateManager::Instance;
        ASSERT_NE(gsm, nullptr);
    }
}

}  // namespace
}  // namespace carrom
