// The opponent's striker as the watcher sees it from the start of each of the opponent's turns,
// on the real board screen driven by scripted room states and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/StrikerController.h"
#include "match/CarromState.h"
#include "match/GameStateManager.h"
#include "match/ScriptedRoomFixture.h"
#include "match/ShotReplayData.h"
#include "platform/core/GameObject.h"
#include "platform/net/MsgPack.h"

namespace carrom {
namespace {

class OpponentStrikerTurnTest : public test::ScriptedRoomTest {
protected:
    GameObject* Ghost() { return gsm->Striker()->opponentVisual.get(); }
    // The opponent's striker stands on his baseline, and the shared one is put away.
    void ExpectTheOpponentsStrikerWaiting() {
        StrikerController* striker = gsm->Striker();
        ASSERT_TRUE(Ghost()->activeInHierarchy()) << "no striker of the opponent's on the board";
        Vector2 at = Ghost()->transform().position().xy();
        EXPECT_NEAR(at.x, 0, 0.05f);
        EXPECT_NEAR(at.y, -striker->BaselineY(), 0.05f);
        EXPECT_FALSE(striker->gameObject()->activeSelf()) << "the shared striker is still out";
    }
    // The opponent's strike as the watcher gets it: the strike, the shot's record, its outcome.
    void OpponentStrikes(CarromState outcome) {
        Message("strike_visual",
                MsgPackMap().Set("forceX", 0.0f).Set("forceY", -20.0f).Set("posX", 0.0f).Set("posY", 3.05f));
        CarromState moving = outcome;
        moving.striker.inMotion = true;
        net->DeliverState(moving);
        app->Step();
        ShotReplayData shot;
        shot.strikerT = {0, 0.8f};
        shot.strikerX = {0, 0};
        shot.strikerY = {3.05f, 1};
        shot.strikerSpeed = {5, 0};
        shot.duration = 1.0f;
        gsm->OnOpponentShotReplay(&shot);
        EXPECT_FALSE(Ghost()->activeSelf()) << "the shot is played on the shared striker";
        ASSERT_TRUE(app->StepUntil([&] { return !gsm->IsPlayingStreamedShot(); }, 1.5));
        net->DeliverState(outcome);
    }
};

// As his turn begins, and again when a shot of his keeps the turn: his striker waits on his
// baseline before he touches it (he may well strike from there without moving it).
TEST_F(OpponentStrikerTurnTest, TheOpponentsStrikerWaitsOnHisBaselineAtEveryStartOfHisTurn) {
    Start(State(kMe));
    app->StepSeconds(1);
    net->DeliverState(State(kThem));
    app->StepSeconds(1.5);
    ASSERT_NO_FATAL_FAILURE(ExpectTheOpponentsStrikerWaiting());

    CarromState extra = State(kThem);
    PieceIn(extra, "piece_2").pocketed = true;  // a coin of his: he strikes again
    ASSERT_NO_FATAL_FAILURE(OpponentStrikes(extra));
    app->StepSeconds(3);
    ASSERT_NO_FATAL_FAILURE(ExpectTheOpponentsStrikerWaiting());

    // The turn comes back to the watcher: his own striker, and the opponent's put away.
    net->DeliverState(State(kMe));
    app->StepSeconds(4);
    EXPECT_TRUE(gsm->Striker()->gameObject()->activeSelf());
    EXPECT_FALSE(Ghost()->activeSelf());
}

}  // namespace
}  // namespace carrom
