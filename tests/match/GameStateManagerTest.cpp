// The online board's controller on the real board screen, driven by scripted room states and
// messages through the net manager, as a room would deliver them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardTurnState.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "match/CarromState.h"
#include "match/ChatBubbleUI.h"
#include "match/GameStateManager.h"
#include "match/MainScene.h"
#include "match/MatchChatUI.h"
#include "match/MatchDisplay.h"
#include "match/NetManager.h"
#include "match/ScriptedRoomFixture.h"
#include "match/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Rect.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace carrom {
namespace {

class GameStateManagerTest : public test::ScriptedRoomTest {
protected:
    size_t BannerCount(const std::string& text) {
        const auto& b = gsm->BannersRequested();
        return static_cast<size_t>(std::count(b.begin(), b.end(), text));
    }
    std::string TurnText() { return gsm->display->turnText->text; }
};

TEST_F(GameStateManagerTest, AnEighteenPieceFirstStateIsCompletedByTheRetryOnceTheNineteenthArrives) {
    CarromState partial = State(kMe, 18);
    net->DeliverState(partial);
    gsm->Init(kMe, partial);
    EXPECT_EQ(gsm->MappedCount(), 18);
    EXPECT_TRUE(app->log().Contains("[GSM] Only mapped 18/19 pieces at Init — scheduling a retry."));
    EXPECT_TRUE(app->log().Contains("[GSM] Skipping init_positions send — only 18/19 pieces mapped so far."));
    net->DeliverState(State(kMe));
    app->StepSeconds(0.5);
    EXPECT_EQ(gsm->MappedCount(), 19);
}

// After an opponent's turn with no replay, the turn waits 2 s, then the board snaps to the server:
// a piece 0.05 away stays, 0.3 away glides for 0.09 s, 2 away glides for 0.5 s with a warning.
TEST_F(GameStateManagerTest, WithoutAReplayTheTurnWaitsTwoSecondsThenPiecesSnapOrGlideByDistance) {
    Start(State(kThem));
    CarromState next = State(kMe);
    struct Case {
        const char* id;
        float dx;
        float glide;  // 0: stays
    } cases[] = {{"piece_3", 0.05f, 0}, {"piece_4", 0.3f, 0.09f}, {"piece_5", 2.0f, 0.5f}};
    std::vector<Vector2> before;
    for (const Case& c : cases) {
        before.push_back(At(c.id));
        PieceIn(next, c.id).x += c.dx;
    }
    net->DeliverState(next);
    EXPECT_TRUE(gsm->HasDeferredTurn());
    EXPECT_EQ(TurnText(), "Opponent's Turn");
    app->StepSeconds(1.9);
    EXPECT_TRUE(gsm->HasDeferredTurn());
    ASSERT_TRUE(app->StepUntil([&] { return !gsm->HasDeferredTurn(); }, 0.3));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_NEAR(gsm->GlideDuration(cases[i].id), cases[i].glide, 1e-4);
    }
    EXPECT_TRUE(app->log().Contains("[GSM] BIG SNAP piece_5"));
    EXPECT_FALSE(app->log().Contains("[GSM] BIG SNAP piece_4"));
    EXPECT_EQ(TurnText(), "YOUR TURN");
    app->StepSeconds(0.6);
    EXPECT_NEAR(At("piece_3").x, before[0].x, 1e-5);
    EXPECT_NEAR(At("piece_4").x, before[1].x + 0.3f, 1e-4);
    EXPECT_NEAR(At("piece_5").x, before[2].x + 2.0f, 1e-4);
}

TEST_F(GameStateManagerTest, TheTurnChangeWaitsForTheReplayToEnd) {
    Start(State(kThem));
    ShotReplayData shot;
    shot.pieceIds = {"piece_1"};
    shot.trackStart = {0};
    shot.trackLen = {2};
    Vector2 p1 = At("piece_1");
    shot.trackT = {0, 1.0f};
    shot.trackX = {p1.x, p1.x + 1};
    shot.trackY = {p1.y, p1.y};
    shot.strikerT = {0, 1.0f};
    shot.strikerX = {0, 0};
    shot.strikerY = {3.05f, 2};
    shot.strikerSpeed = {5, 0};
    shot.duration = 1.2f;
    gsm->OnOpponentShotReplay(&shot);
    CarromState next = State(kMe);
    PieceIn(next, "piece_1").x += 1;
    net->DeliverState(next);
    app->StepSeconds(0.6);
    EXPECT_TRUE(gsm->IsPlayingStreamedShot());
    EXPECT_TRUE(gsm->HasDeferredTurn());
    EXPECT_NEAR(At("piece_1").x, p1.x + 0.6f, 0.05f);
    ASSERT_TRUE(app->StepUntil([&] { return !gsm->HasDeferredTurn(); }, 1.0));
    EXPECT_FALSE(gsm->IsPlayingStreamedShot());
    EXPECT_EQ(gsm->ReplaysPlayed(), 1);
    EXPECT_EQ(TurnText(), "YOUR TURN");
    EXPECT_NEAR(At("piece_1").x, p1.x + 1, 1e-4);
}

// The watcher's order when the shooter's whole shot fits between two of the server's patches:
// "strike_visual", the record, and only then one state with the outcome (the striker's motion
// began and ended between patches, so no state ever showed it). The replay ends first; the board
// must wait for that state, not be put back where the state from before the strike had it.
TEST_F(GameStateManagerTest, AReplayEndingBeforeItsOutcomeWaitsForItEvenWithNoStateInMotion) {
    CarromState before = State(kThem);
    Start(before);
    ASSERT_TRUE(app->StepUntil([&] { return !gsm->HasDeferredTurn(); }, 2.5));
    Vector2 p1 = At("piece_1"), p2 = At("piece_2");
    gsm->OnStrikeVisual(0, 20, 0, 3.05f);
    ShotReplayData shot;
    shot.pieceIds = {"piece_1", "piece_2"};
    shot.trackStart = {0, 2};
    shot.trackLen = {2, 2};
    shot.trackT = {0, 0.5f, 0, 0.8f};
    shot.trackX = {p1.x, 3.6f, p2.x, p2.x + 1};
    shot.trackY = {p1.y, 3.6f, p2.y, p2.y};
    shot.pt = {0.5f};
    shot.pid = {"piece_1"};
    shot.pex = {3.6f};
    shot.pey = {3.6f};
    shot.strikerT = {0, 0.8f};
    shot.strikerX = {0, 0};
    shot.strikerY = {3.05f, 2};
    shot.strikerSpeed = {5, 0};
    shot.duration = 1.0f;
    gsm->OnOpponentShotReplay(&shot);
    ASSERT_TRUE(app->StepUntil([&] { return !gsm->IsPlayingStreamedShot(); }, 1.5));
    app->StepSeconds(0.5);
    EXPECT_FALSE(gsm->Piece("piece_1")->activeSelf()) << "a pocketed piece put back by a stale state";
    EXPECT_NEAR(At("piece_2").x, p2.x + 1, 1e-4);

    // The outcome: the shooter keeps the turn (a pocket), the clock as it was.
    CarromState outcome = before;
    PieceIn(outcome, "piece_1").pocketed = true;
    PieceIn(outcome, "piece_2").x = p2.x + 1;
    net->DeliverState(outcome);
    app->StepSeconds(1);
    EXPECT_FALSE(gsm->Piece("piece_1")->activeSelf());
    EXPECT_NEAR(At("piece_2").x, p2.x + 1, 1e-4);
    gsm->LogBoardCheck("check");
    EXPECT_TRUE(app->log().Contains("[GSM] board check shot=1 stateDiff=0.0000"));
}

// The shooter's order on a slow server: its own shot settles, then states sent before the strike
// reached the server come in (its aim moved the striker), and only then the outcome. Those states
// know nothing of the shot: the board must not be resynchronised to them.
TEST_F(GameStateManagerTest, StatesFromBeforeTheStrikeNeverUndoTheOwnShotsPockets) {
    CarromState before = State(kMe);
    Start(before);
    gsm->SetPiecesDynamic();
    GameObject* piece = gsm->Piece("piece_1");
    piece->SetActive(false);  // pocketed by the shot
    gsm->turnState->pocketOrder.push_back("piece_1");
    gsm->OnSimDone();
    app->StepSeconds(1.3);
    CarromState aiming = before;
    aiming.striker.x = 0.4;  // the striker placed before the strike
    net->DeliverState(aiming);
    EXPECT_FALSE(app->log().Contains("[GSM] Board check"));
    EXPECT_FALSE(piece->activeSelf()) << "the shot's pocket undone by a state from before it";

    CarromState outcome = before;
    PieceIn(outcome, "piece_1").pocketed = true;
    outcome.turnTimeRemaining = 30;  // an extra turn: the clock starts afresh
    net->DeliverState(outcome);
    app->StepSeconds(1);
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_FALSE(gsm->HasPendingSimDone());
}

// A board that opens late: the opponent's first shot, its record, its outcome (an extra turn)
// and the next strike all came while the screen was still opening. The board starts from the
// state that shot was struck on and catches up in the server's order, so before each strike it
// shows what the shooter's board showed.
TEST_F(GameStateManagerTest, ABoardOpeningAfterTheFirstShotsCatchesUpInTheirOrder) {
    auto message = [&](const std::string& type, const MsgPackMap& payload) {
        net->DeliverMessage(type, *MsgPackValue::Parse(payload.Encode()));
    };
    auto strike = MsgPackMap().Set("forceX", 0.0f).Set("forceY", -20.0f).Set("posX", 0.0f).Set("posY", 3.05f);
    CarromState opening = State(kThem);
    net->DeliverState(opening);
    Spawn(net->ProceedToGame());
    message("strike_visual", strike);
    ShotReplayData shot;
    Vector2 p1 = FindObjectByName("piece_1")->transform().position().xy();  // not mapped yet
    shot.pieceIds = {"piece_1"};
    shot.trackStart = {0};
    shot.trackLen = {2};
    shot.trackT = {0, 0.5f};
    shot.trackX = {p1.x, 3.6f};
    shot.trackY = {p1.y, 3.6f};
    shot.pt = {0.5f};
    shot.pid = {"piece_1"};
    shot.pex = {3.6f};
    shot.pey = {3.6f};
    shot.strikerT = {0, 0.5f};
    shot.strikerX = {0, 0};
    shot.strikerY = {3.05f, 2};
    shot.strikerSpeed = {5, 0};
    shot.duration = 1.0f;
    message("opponent_shot_replay", shot.ToPayload());
    CarromState outcome = opening;
    PieceIn(outcome, "piece_1").pocketed = true;
    net->DeliverState(outcome);
    message("strike_visual", strike);
    ASSERT_TRUE(app->StepUntil([&] { return gsm->ShotsSeen() == 2; }, 2));
    // The first shot's board is the one it was struck on: no piece hidden before the shot pocketed it.
    EXPECT_TRUE(app->log().Contains("[GSM] board before shot=0 stateDiff=0.0000"));
    for (const LogLine& l : app->log().Lines()) {
        if (l.text.find("board before shot=0") != std::string::npos) {
            EXPECT_EQ(l.text.find(":off"), std::string::npos) << l.text;
        }
    }
    EXPECT_TRUE(app->log().Contains("[GSM] board before shot=1 stateDiff=0.0000"));
    EXPECT_EQ(gsm->ReplaysPlayed(), 1);
}

// The line drops while the board opens, right after the opponent's strike reached it: the
// shot's record never comes. The room it gets back has that shot's outcome (here an extra turn
// for them), or has it still moving and sends the outcome next. Either way the board ends on the
// outcome and never plays the strike of the room before the drop.
TEST_F(GameStateManagerTest, ABoardOpeningAcrossADropStartsOnTheRoomItCameBackTo) {
    for (bool stillMoving : {false, true}) {
        SCOPED_TRACE(stillMoving ? "the shot still moving on return" : "the outcome on return");
        if (stillMoving) TearDown(), SetUp();
        CarromState opening = State(kThem);
        net->DeliverState(opening);
        Spawn(net->ProceedToGame());
        auto strike =
            MsgPackMap().Set("forceX", 0.0f).Set("forceY", -20.0f).Set("posX", 0.0f).Set("posY", 3.05f);
        net->DeliverMessage("strike_visual", *MsgPackValue::Parse(strike.Encode()));
        CarromState outcome = opening;
        PieceIn(outcome, "piece_1").x = 2.5f;
        PieceIn(outcome, "piece_1").y = -1.5f;
        PieceIn(outcome, "piece_2").pocketed = true;
        if (stillMoving) {
            CarromState moving = opening;
            moving.striker.inMotion = true;
            net->DeliverReturn(moving);
        } else {
            net->DeliverReturn(outcome);
        }
        ASSERT_TRUE(app->StepUntil(
            [&] { return GameStateManager::Instance && GameStateManager::Instance->PiecesReady(); }, 5));
        gsm = GameStateManager::Instance;
        app->StepSeconds(0.5);
        if (stillMoving) net->DeliverState(outcome);
        app->StepSeconds(4);
        EXPECT_EQ(gsm->ShotsSeen(), 0) << "the strike of the room before the drop was played";
        EXPECT_NEAR(At("piece_1").x, 2.5f, 0.01f);
        EXPECT_NEAR(At("piece_1").y, -1.5f, 0.01f);
        EXPECT_FALSE(gsm->Piece("piece_2")->activeSelf());
    }
}

TEST_F(GameStateManagerTest, AnOwnShotThatKeepsTheTurnIsNotSnappedAndShowsExtraTurn) {
    Start(State(kMe));
    gsm->SetPiecesDynamic();
    GameObject* piece = gsm->Piece("piece_2");
    Vector2 local = At("piece_2") + Vector2{0.4f, 0};
    piece->transform().SetPosition({local.x, local.y, 0});
    StrikerController* striker = gsm->Striker();
    striker->transform().SetPosition({1.5f, -1, 0});  // where the shot left it
    gsm->OnSimDone();
    EXPECT_TRUE(gsm->HasPendingSimDone());
    CarromState answer = State(kMe);
    answer.turnTimeRemaining = 30;  // the server's clock starts the extra turn afresh
    PieceIn(answer, "piece_2").x = local.x - 0.3f;
    net->DeliverState(answer);
    app->StepSeconds(2.5);
    EXPECT_FALSE(gsm->HasPendingSimDone());
    EXPECT_FALSE(gsm->IsGliding("piece_2"));
    EXPECT_NEAR(At("piece_2").x, local.x, 1e-5);
    EXPECT_EQ(BannerCount("Extra Turn!"), 1u);
}

TEST_F(GameStateManagerTest, ProvisionalCountersFollowTheLocalShotAndAStrikerFoulNeverGoesBelowZero) {
    CarromState s = State(kMe);
    s.players.Find(kMe)->score = 1;
    Start(s);
    Text* mine = gsm->display->mine.count.get();
    Text* theirs = gsm->display->theirs.count.get();
    EXPECT_EQ(mine->text, "1");
    gsm->PreviewPocketByColor("White");
    EXPECT_EQ(mine->text, "2");
    gsm->PreviewPocketByColor("Black");
    EXPECT_EQ(theirs->text, "1");
    gsm->PreviewStrikerFoul();
    gsm->PreviewStrikerFoul();
    gsm->PreviewStrikerFoul();
    EXPECT_EQ(mine->text, "0");
    // The server's state decides.
    CarromState after = s;
    after.turnTimeRemaining = 24;
    net->DeliverState(after);
    EXPECT_EQ(mine->text, "1");
    EXPECT_EQ(theirs->text, "0");
}

TEST_F(GameStateManagerTest, PointsModeShowsTheTargetAndHasNoProvisionalCounts) {
    CarromState s = State(kMe);
    s.gameMode = "POINTS";
    s.targetScore = 120;
    s.players.Find(kMe)->score = 119.9;
    Start(s);
    EXPECT_EQ(gsm->display->mine.count->text, "119 / 120");
    gsm->PreviewPocketByColor("White");
    EXPECT_EQ(gsm->display->mine.count->text, "119 / 120");
    EXPECT_EQ(BannerCount("Target Reached!"), 0u);
    s.players.Find(kMe)->score = 120;
    s.turnTimeRemaining = 20;
    net->DeliverState(s);
    EXPECT_EQ(BannerCount("Target Reached!"), 1u);
}

// What the room's queen fields show through the shared display: the holder's badge (dimmed
// while it waits for its cover), the queen's line, and the mover's outlined card.
TEST_F(GameStateManagerTest, TheQueenAndTheMoverShowOnTheSharedDisplay) {
    Start(State(kMe));
    MatchDisplay* d = gsm->display.get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Mover(), MatchSide::Mine);
    EXPECT_EQ(d->queenLine->text, "Queen: On board");
    struct Case {
        bool pending, covered;
        const char* by;
        QueenShown shown;
        std::optional<MatchSide> holder;
        const char* line;
    } cases[] = {
        {true, false, kMe, QueenShown::Pending, MatchSide::Mine, "Queen: Cover it!"},
        {false, true, kMe, QueenShown::Covered, MatchSide::Mine, "Queen: Covered ✓"},
        {true, false, kThem, QueenShown::Pending, MatchSide::Theirs, "Queen: Cover it!"},
        {false, false, "", QueenShown::OnBoard, std::nullopt, "Queen: On board"},
    };
    int clock = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CarromState s = State(kMe);
        s.queenPendingCover = c.pending;
        s.queenPocketed = c.covered;
        s.queenPocketedBy = c.by;
        s.turnTimeRemaining = clock--;
        net->DeliverState(s);
        EXPECT_EQ(d->Queen(), c.shown);
        EXPECT_EQ(d->QueenHolder(), c.holder);
        EXPECT_EQ(d->queenLine->text, c.line);
        EXPECT_EQ(d->mine.queenBadge->activeSelf(), c.holder == MatchSide::Mine);
        EXPECT_EQ(d->theirs.queenBadge->activeSelf(), c.holder == MatchSide::Theirs);
        EXPECT_EQ(TurnText(), "YOUR TURN") << "the queen's line says it, not the turn line";
    }
    // The local shot pockets the queen: the mover's badge at once, before the state says so.
    gsm->PreviewQueenPocketed();
    EXPECT_EQ(d->QueenHolder(), MatchSide::Mine);
    EXPECT_EQ(d->Queen(), QueenShown::Pending);
}

// A banner hides nothing a player reads at the top: the turn line, the queen's line, the cards.
TEST_F(GameStateManagerTest, TheBannerLeavesTheTurnLineTheQueensLineAndTheCardsClear) {
    Start(State(kMe));
    GameObject* banner = app->Find("HUD/EventBannerUI");
    ASSERT_NE(banner, nullptr);
    Rect b = banner->GetComponent<RectTransform>()->screenRect();
    ASSERT_GT(b.width * b.height, 0);
    for (const char* path : {"HUD/TurnText", "HUD/QueenStatus", "HUD/MyCard", "HUD/OpponentCard"}) {
        GameObject* g = app->Find(path);
        ASSERT_NE(g, nullptr) << path;
        Rect r = Rect::Intersect(b, g->GetComponent<RectTransform>()->screenRect());
        EXPECT_LE(r.width * r.height, 0) << path << " lies under the banner";
    }
}

TEST_F(GameStateManagerTest, MatchStartedShowsOnceForTheWholePhase) {
    CarromState waiting = State("");
    waiting.phase = "waiting";
    Start(waiting);
    EXPECT_EQ(BannerCount("Match Started!"), 0u);
    for (int i = 0; i < 3; ++i) {
        CarromState playing = State(kMe);
        playing.turnTimeRemaining = 30 - i;
        net->DeliverState(playing);
        app->StepSeconds(0.3);
    }
    // The first named turn after none counts as a change after the opponent's turn: it waits 2 s.
    EXPECT_EQ(BannerCount("Match Started!"), 0u);
    app->StepSeconds(1.5);
    EXPECT_EQ(BannerCount("Match Started!"), 1u);
    net->DeliverState(State(kMe));
    app->StepSeconds(0.5);
    EXPECT_EQ(BannerCount("Match Started!"), 1u);
}

// A turn change within 3 s of a time-out of the player whose turn ended names the time-out.
TEST_F(GameStateManagerTest, ATimeOutNamesTheNextTurnOnlyWithinThreeSeconds) {
    Start(State(kMe));
    gsm->OnTurnTimeout(kMe);
    app->StepSeconds(1);
    net->DeliverState(State(kThem));
    EXPECT_EQ(BannerCount("Time's Up! Opponent's Turn"), 1u);

    gsm->OnTurnTimeout(kThem);
    app->StepSeconds(3.2);
    net->DeliverState(State(kMe));
    ASSERT_TRUE(app->StepUntil([&] { return !gsm->HasDeferredTurn(); }, 2.5));
    EXPECT_EQ(BannerCount("Time's Up! Your Turn"), 0u);
    EXPECT_EQ(BannerCount("Your Turn!"), 2u);  // the first at the start
}

TEST_F(GameStateManagerTest, FoulBannersNameWhoseFoulItWas) {
    Start(State(kMe));
    gsm->OnFoul(kMe);
    gsm->OnFoul(kThem);
    gsm->OnFoul("");
    EXPECT_EQ(BannerCount("Foul! Coin Returned."), 1u);
    EXPECT_EQ(BannerCount("Opponent Fouled!"), 2u);
}

// Bad input changes nothing and says why.
TEST_F(GameStateManagerTest, UnknownPiecesImpossiblePositionsAndUnplayableRecordsChangeNothing) {
    CarromState s = State(kMe);
    PieceState ghost;
    ghost.id = "piece_99";
    s.pieces.push_back(ghost);
    Start(s);
    EXPECT_TRUE(app->log().Contains("[GSM] 'piece_99' not found anywhere in scene (checked inactive too)!"));
    EXPECT_EQ(gsm->MappedCount(), 19);

    Vector2 before = At("piece_6");
    CarromState wild = State(kThem);
    PieceIn(wild, "piece_6").x = NAN;
    PieceIn(wild, "piece_7").y = 1e9;
    gsm->SetPiecesDynamic();
    gsm->OnSimDone();
    net->DeliverState(wild);
    app->StepSeconds(2);
    EXPECT_TRUE(app->log().Contains("[GSM] Snap skipped for piece_6"));
    EXPECT_TRUE(app->log().Contains("[GSM] Snap skipped for piece_7"));
    EXPECT_NEAR(At("piece_6").x, before.x, 1e-5);

    for (float duration : {0.0f, -1.0f, NAN}) {
        ShotReplayData bad;
        bad.duration = duration;
        gsm->OnOpponentShotReplay(&bad);
        EXPECT_FALSE(gsm->IsPlayingStreamedShot());
    }
    ShotReplayData huge;
    huge.duration = 1;
    huge.strikerT = {0};
    huge.strikerX = {1e9f};
    huge.strikerY = {0};
    huge.strikerSpeed = {0};
    gsm->OnOpponentShotReplay(&huge);
    EXPECT_FALSE(gsm->IsPlayingStreamedShot());
    EXPECT_TRUE(app->log().Contains("[GSM] opponent_shot_replay not played: non-positive duration"));
    EXPECT_TRUE(app->log().Contains("far off the board"));
}

}  // namespace
}  // namespace carrom

namespace carrom {
namespace {

TEST_F(GameStateManagerTest, TheBackKeyAsksToLeaveAndChatMessagesShowAsBubbles) {
    Start(State(kMe));
    GameObject* question = UIManager::Instance->leaveConfirmPanel.get();
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(question->activeSelf());
    BackKey::Press();
    EXPECT_TRUE(question->activeSelf());
    BackKey::Press();
    EXPECT_FALSE(question->activeSelf());

    MatchChatUI* chat = MatchChatUI::Instance;
    ASSERT_NE(chat, nullptr);
    chat->OnChatMessageReceived(kThem, "no_such_item");
    EXPECT_FALSE(chat->opponentBubble->Visible());
    chat->OnChatMessageReceived(kThem, "txt_gg");
    EXPECT_TRUE(chat->opponentBubble->Visible());
    EXPECT_EQ(chat->opponentBubble->text->text, "Good game!");
    EXPECT_FALSE(chat->myBubble->Visible());
    app->StepSeconds(6.2);
    EXPECT_FALSE(chat->opponentBubble->Visible());

    chat->Open();
    chat->SendItem("txt_gg");
    EXPECT_FALSE(chat->IsOpen());
    EXPECT_TRUE(chat->CoolingDown());
    app->StepSeconds(3.1);
    EXPECT_FALSE(chat->CoolingDown());
}

}  // namespace
}  // namespace carrom
