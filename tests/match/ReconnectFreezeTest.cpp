// The board's side of dropped connections, on the real board screen driven by scripted room
// states and messages: the opponent's countdown and its endings, the freeze from a paused state,
// and the local player's own return with a shot report the server never saw.
#include <string>

#include "match/EventBannerUI.h"
#include "match/ScriptedRoomFixture.h"

namespace carrom {
namespace {

class ReconnectFreezeTest : public test::ScriptedRoomTest {
protected:
    void SetUp() override {
        ScriptedRoomTest::SetUp();
        ASSERT_NE(EventBannerUI::Instance, nullptr);
    }
    std::string Banner() { return EventBannerUI::Instance->ShownText(); }
};

TEST_F(ReconnectFreezeTest, TheOpponentCountdownCountsDownThenSaysTheyDidNotReturnAndHides) {
    struct Row {
        const char* name;
        int sent;
        int counted;
    };
    for (Row row : {Row{"45 s as sent", 45, 45}, Row{"1 s or less counts 30", 1, 30}}) {
        SCOPED_TRACE(row.name);
        Start(State(kMe));
        ASSERT_TRUE(gsm->PlayerTurn());
        Message("opponent_disconnected", MsgPackMap().Set("seconds", row.sent));
        EXPECT_EQ(Banner(), "Opponent disconnected — waiting " + std::to_string(row.counted) + "s…");
        EXPECT_TRUE(gsm->Frozen());
        EXPECT_FALSE(gsm->PlayerTurn()) << "no shot while the board is frozen";
        gsm->SetMyTurn(true);
        EXPECT_FALSE(gsm->PlayerTurn()) << "a refused strike hands back no turn while frozen";
        app->StepSeconds(10.2);
        EXPECT_EQ(Banner(), "Opponent disconnected — waiting " + std::to_string(row.counted - 10) + "s…");
        app->StepSeconds(row.counted - 10.8);
        EXPECT_EQ(Banner(), "Opponent disconnected — waiting 1s…");
        app->StepSeconds(0.8);
        EXPECT_EQ(Banner(), "Opponent didn't return — ending match…");
        app->StepSeconds(1.7);
        EXPECT_EQ(Banner(), "") << "the banner hides; the server ends the match";
        EXPECT_TRUE(gsm->Frozen()) << "the countdown alone never unfreezes the board";
        net->DeliverState(State(kMe));  // the server's next word: still playing, not paused
        app->Step();
        EXPECT_FALSE(gsm->Frozen());
    }
}

TEST_F(ReconnectFreezeTest, TheOpponentsReturnStopsTheCountdownAndHandsTheTurnOutAgain) {
    Start(State(kMe));
    Message("opponent_disconnected", MsgPackMap().Set("seconds", 30));
    app->StepSeconds(5);
    Message("opponent_reconnected");
    EXPECT_EQ(Banner(), "Opponent reconnected!");
    EXPECT_FALSE(gsm->Frozen());
    EXPECT_TRUE(gsm->PlayerTurn()) << "the turn is applied again";
    app->StepSeconds(30);
    for (const std::string& b : gsm->BannersRequested())
        EXPECT_EQ(b.find("Opponent didn't return"), std::string::npos) << "the countdown was stopped";
    EXPECT_EQ(Banner(), "");
}

TEST_F(ReconnectFreezeTest, APausedStateFreezesThePlayingBoardOnlyAndItsEndUnfreezes) {
    CarromState paused = State(kMe);
    paused.paused = true;
    paused.phase = "waiting";
    Start(State(kMe));
    net->DeliverState(paused);
    app->Step();
    EXPECT_FALSE(gsm->Frozen()) << "a pause before play freezes nothing";
    paused.phase = "playing";
    net->DeliverState(paused);
    app->Step();
    EXPECT_TRUE(gsm->Frozen());
    EXPECT_EQ(Banner(), "Opponent disconnected — waiting for them to reconnect…");
    EXPECT_TRUE(app->log().Contains("[GSM] Entered disconnect freeze from state"));
    net->DeliverState(State(kMe));
    app->Step();
    EXPECT_FALSE(gsm->Frozen());
    EXPECT_TRUE(gsm->PlayerTurn());
    EXPECT_EQ(Banner(), "");
}

// The local player's own drop after a shot settled here: back in the room, a report whose strike
// the server still holds in motion is sent again and the board keeps its shot; a report the
// server has answered is not, and the board takes the server's positions.
TEST_F(ReconnectFreezeTest, OwnReturnResendsOnlyAnUnansweredReportAndKeepsItsShot) {
    struct Row {
        const char* name;
        bool serverHoldsTheStrike;
    };
    Vector2 home{};
    for (Row row : {Row{"never seen", true}, Row{"already answered", false}}) {
        SCOPED_TRACE(row.name);
        app->log().Clear();
        Start(State(kMe));
        if (home == Vector2{}) home = At("piece_7");
        // What the server holds when the line goes (the room brings it back on the return).
        CarromState held = State(kMe);
        PieceIn(held, "piece_7").x = home.x, PieceIn(held, "piece_7").y = home.y;
        held.striker.inMotion = row.serverHoldsTheStrike;
        net->DeliverState(held);
        gsm->LockInputForReconnect();
        EXPECT_TRUE(gsm->Frozen());
        EXPECT_FALSE(gsm->PlayerTurn());
        // The shot settles here while the room is gone; its report cannot leave.
        gsm->Piece("piece_7")->transform().SetPosition({1.5f, -2.0f, 0});
        gsm->OnSimDone();
        ASSERT_TRUE(gsm->HasPendingSimDone());
        gsm->OnSelfReconnected();
        app->Step();
        EXPECT_EQ(app->log().Contains("[GSM] Reconnected with an unconfirmed shot report"),
                  row.serverHoldsTheStrike);
        EXPECT_FALSE(gsm->Frozen());
        if (row.serverHoldsTheStrike) {
            EXPECT_NEAR(At("piece_7").x, 1.5f, 1e-3) << "the shot stands until the server answers";
            EXPECT_FALSE(gsm->PlayerTurn()) << "the turn waits for the answer to the report";
        } else {
            EXPECT_NEAR(At("piece_7").x, home.x, 1e-3) << "the board takes the server's positions";
        }
    }
}

}  // namespace
}  // namespace carrom
