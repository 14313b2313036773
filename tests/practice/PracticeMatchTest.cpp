// The practice match on its real screen: settled shots judged and applied, returned pieces,
// the turn clock, the bot's turns and the way out.
#include <gtest/gtest.h>

#include "board/CameraScript.h"
#include "match/MatchDisplay.h"
#include "match/TimerScript.h"
#include "platform/app/InputEvent.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "practice/PracticeGameOverUI.h"
#include "practice/PracticePickerUI.h"
#include "practice/PracticeSceneFixture.h"

namespace carrom::test {
namespace {

using Strings = std::vector<std::string>;

bool Contains(const Strings& all, const std::string& s) {
    return std::find(all.begin(), all.end(), s) != all.end();
}

// Drives the practice screen as a player would. Each pointer helper runs a frame after its event,
// so the screen has reacted by the time the test looks at it.
class PracticeMatch : public PracticeScreen {
protected:
    void PressAt(Vector2 world) {
        PointerDownAt(world);
        app->Step();
    }
    void MoveTo(Vector2 world) {
        PointerMoveTo(world);
        app->Step();
    }
    void ReleaseAt(Vector2 world) {
        PointerUpAt(world);
        app->Step();
    }
    // Press on the striker, pull by `pull` (world units, away from the shot) and let go.
    void ShootThroughPointer(Vector2 pull) {
        // The start is read once, before the press, so the pull is measured from a fixed point
        // even if the striker moves. A pull of {0.3, -1.2} passes through y offsets -0.3, -0.6,
        // -0.9 and -1.2, one per frame, before the release.
        Vector2 at = Striker()->transform().position().xy();
        PressAt(at);
        for (int i = 1; i <= 4; ++i) MoveTo(at + pull * (i / 4.0f));
        ReleaseAt(at + pull);
    }
    void ClickOn(Component* c) {
        // Pressed through the pointer routing, as a finger does.
        RectTransform* rt = c->GetComponent<RectTransform>();
        UIFrame f = rt->ScreenFrame();
        // The centre goes through the frame's rotation, so a control on a turned screen is pressed
        // where it is shown. These are screen coordinates, unlike the world points the helpers
        // above take.
        Vector2 p = f.Rotate(f.rect.center());
        app->PointerDown(p.x, p.y);
        // Press and release fall in separate frames, so the button sees a press before it sees the
        // release.
        app->Step();
        app->PointerUp(p.x, p.y);
        app->Step();
    }
};

// The expected radii are multiples of a 0.7 ring spacing: one coin near the centre pushes the spot
// to ring 1 at 0.7, the opening formation to ring 3 at 2.1. When no ring fits, the spot may lie up
// to 0.05 from the centre on each axis, which is about 0.071 along the diagonal.
TEST_F(PracticeMatch, FreeSpotPrefersTheCentreThenTheInnermostFreeRing) {
    Open(false);
    GameObject* queen = Piece("piece_0");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        float boardWorldSize;
        float minRadius, maxRadius;
    } cases[] = {
        // The queen's own spot does not count; its six neighbours block the centre and rings 1
        // and 2, the outer twelve keep ring 2 closed: ring 3 (2.1 from the centre).
        {"opening formation", [] {}, 9.14f, 2.1f - 1e-3f, 2.1f + 1e-3f},
        {"empty board", [&] { ClearBoardBut({"piece_0"}); }, 9.14f, 0, 1e-4f},
        {"one coin near the centre",
         [&] {
             ClearBoardBut({"piece_0", "piece_1"});
             Piece("piece_1")->transform().SetPosition({0.3f, 0.2f, 0});
         },
         9.14f, 0.7f - 1e-3f, 0.7f + 1e-3f},
        {"no ring fits the board", [] {}, 1.9f, 0, 0.05f * 1.4143f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have cleared or moved pieces, so each case first puts every piece
        // back, active and on its opening spot, before arranging its own board.
        for (const std::string& id : match->PieceOrder()) {
            Piece(id)->SetActive(true);
            Piece(id)->transform().SetPosition(BoardLayout::OpeningFormation()[*PieceIndex(id)]);
        }
        Striker()->transform().SetPosition({0, -3.05f, 0});
        c.arrange();
        match->boardWorldSize = c.boardWorldSize;
        // The search is repeated because the accepted answer is a range of radii, not one fixed
        // point; each of the five results has to lie inside it.
        for (int trial = 0; trial < 5; ++trial) {
            Vector2 p = match->FindFreeSpot(queen);
            EXPECT_GE(p.magnitude(), c.minRadius);
            EXPECT_LE(p.magnitude(), c.maxRadius);
        }
    }
}

// Follows one white coin down and back: the count goes 0, 1, 0. The foul is judged while the
// striker is still dropping, so the coin returns and the colour changes at once, but Black's
// striker may not enter until the fall has ended.
TEST_F(PracticeMatch, StrikerFoulReturnsAnOwnCoinOnlyAfterTheStrikerHasFallen) {
    Open(false);
    ClearBoardBut({"piece_1"});  // one white coin, far from the centre
    auto pockets = BoardLayout::PocketCentres();
    GameObject* coin = Piece("piece_1");
    ASSERT_EQ(match->ColorOf("piece_1"), "white");
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));

    // First shot: the coin goes down, White keeps the turn.
    Send(coin, pockets[3] - Vector2{0.8f, 0.8f}, pockets[3], 4);
    ASSERT_TRUE(PlayShotUntilSettled());
    EXPECT_EQ(match->PocketedWhite(), 1);
    EXPECT_EQ(match->CurrentColor(), "white");
    EXPECT_TRUE(Contains(BannerLog(), "Extra Turn!"));
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));

    // Second shot: the striker falls in. The shot settles while it is still falling.
    Striker()->GetComponent<Collider2D>()->SetTrigger(false);
    Send(Striker()->gameObject(), {2.7f, -3.05f}, pockets[1], 5);
    ASSERT_TRUE(PlayShotUntilSettled());
    EXPECT_EQ(match->PocketedWhite(), 0);
    EXPECT_EQ(match->CurrentColor(), "black");
    EXPECT_TRUE(coin->activeSelf());
    // The fouled coin was the only one left on the board, so nothing blocks the centre and the
    // exact point can be expected.
    EXPECT_EQ(coin->transform().position().xy(), (Vector2{0, 0})) << "the centre was free";
    EXPECT_TRUE(Contains(BannerLog(), "Foul! Coin Returned."));
    bool stillFalling = Striker()->IsPocketing();
    EXPECT_TRUE(stillFalling) << "this case needs a shot that settles before the fall ends";
    if (stillFalling) {
        EXPECT_FALSE(Striker()->entering()) << "no new turn before the fall has ended";
    }
    // Once the fall is over, one more frame lets the match start the waiting turn. The striker may
    // then be entering or already in place, and both are accepted.
    ASSERT_TRUE(app->StepUntil([&] { return !Striker()->IsPocketing(); }, 1));
    app->Step();
    EXPECT_TRUE(Striker()->entering() || match->StrikerPositioning());
    EXPECT_FLOAT_EQ(Striker()->BaselineY(), 3.05f) << "Black shoots from the top";
}

// With no white coin down there is nothing to give back: the count has to stay at 0 rather than
// drop below it, and every piece stays on the board. The foul still costs White the turn.
TEST_F(PracticeMatch, AFoulWithNothingPocketedReturnsNothing) {
    Open(false);
    auto pockets = BoardLayout::PocketCentres();
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    Striker()->GetComponent<Collider2D>()->SetTrigger(false);
    Send(Striker()->gameObject(), {2.7f, -3.05f}, pockets[1], 5);
    ASSERT_TRUE(PlayShotUntilSettled());
    EXPECT_EQ(match->PocketedWhite(), 0);
    for (const std::string& id : match->PieceOrder()) EXPECT_TRUE(Piece(id)->activeSelf()) << id;
    EXPECT_EQ(match->CurrentColor(), "black");
}

TEST_F(PracticeMatch, TheExitQuestionPausesTheClockAndLeavingStopsTheBot) {
    Open(true);
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    app->StepSeconds(1);
    match->OnExitClicked();
    // Read after the question opens, so three seconds later the value must be exactly the same.
    // After the cancel, one second of play has to take more than 0.9 s off it, which shows the
    // clock runs again.
    float paused = match->TurnRemaining();
    app->StepSeconds(3);
    EXPECT_FLOAT_EQ(match->TurnRemaining(), paused);
    match->OnExitCancelled();
    app->StepSeconds(1);
    EXPECT_LT(match->TurnRemaining(), paused - 0.9f);

    // Black (the bot) to move, then the player leaves while it thinks.
    ASSERT_TRUE(PlayShotUntilSettled());
    ASSERT_EQ(match->CurrentColor(), "black");
    EXPECT_TRUE(match->BotTurnRunning());
    match->OnExitClicked();
    match->OnExitConfirmed();
    auto* ui = match->gameOverPanel.get();
    ASSERT_TRUE(ui && ui->IsShown());
    EXPECT_EQ(ui->resultText->text, "Practice Ended");
    // Time has to pass after leaving: a bot turn that was still alive would show itself by a
    // strike in the log or a running simulation.
    app->StepSeconds(4);
    EXPECT_FALSE(app->log().Contains("[Practice] Bot strike"));
    EXPECT_FALSE(PhysicsManager::Instance->IsSimulating());
}

TEST_F(PracticeMatch, TheBotsTurnIsNotTimedAndItShoots) {
    Open(true);
    // The short think time keeps the bot's strike well inside the five seconds allowed below.
    match->botThinkSeconds = 0.2f;
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    ASSERT_TRUE(PlayShotUntilSettled());  // White's shot that pockets nothing
    ASSERT_EQ(match->CurrentColor(), "black");
    app->Step(2);
    EXPECT_FALSE(TimerScript::Instance->isTimerRunning);
    ASSERT_TRUE(app->StepUntil([&] { return PhysicsManager::Instance->IsSimulating(); }, 5));
    EXPECT_TRUE(app->log().Contains("[Practice] Bot strike pos="));
    EXPECT_GT(Striker()->body()->velocity().magnitude(), 1) << "the planned impulse moves the striker";
    EXPECT_FALSE(app->log().Contains("Time's Up!"));
}

// Running out of time has two stages. The clock first shows its message while the colour is still
// Black and nobody may shoot; the colour changes to White only later, with a full clock of 2 s.
TEST_F(PracticeMatch, TimeRunsOutToTheOtherColour) {
    Open(false);
    match->turnTimeSeconds = 2;
    match->OnExitClicked();
    match->OnExitCancelled();
    // The clock that runs now is the 30 s one; restart it with the short turn.
    ASSERT_TRUE(PlayShotUntilSettled());
    ASSERT_EQ(match->CurrentColor(), "black");
    ASSERT_TRUE(app->StepUntil([&] { return Contains(BannerLog(), "Time's Up!"); }, 3));
    app->Step();
    EXPECT_EQ(TimerScript::Instance->timerText->text, "Time's Up!") << "seen before the next turn starts";
    EXPECT_EQ(match->CurrentColor(), "black");
    EXPECT_FALSE(match->PlayerTurn()) << "nobody shoots while the clock says so";
    ASSERT_TRUE(app->StepUntil([&] { return match->CurrentColor() == "white"; }, 4));
    app->Step();
    EXPECT_EQ(TimerScript::Instance->timerText->text, "2") << "the next turn's clock starts full";
    Strings banners = BannerLog();
    ASSERT_GE(banners.size(), 2u);
    // The two newest banners must be these two in this order, so no other message may slip in
    // between the timeout and the new turn.
    EXPECT_EQ(banners[banners.size() - 2], "Time's Up!");
    EXPECT_EQ(banners.back(), "White's Turn!");
    EXPECT_TRUE(match->PlayerTurn());
}

TEST_F(PracticeMatch, PlayAgainReplaysTheSameOpponentAndAReloadWithoutAChoiceIsSelfPlay) {
    Open(true, Difficulty::Easy);
    EXPECT_TRUE(match->VsBot());
    match->OnExitConfirmed();
    ASSERT_TRUE(match->gameOverPanel->IsShown());
    ClickOn(match->gameOverPanel->playAgainButton.get());
    app->Step(2);
    // The replay loads the screen again and with it a new manager, so the pointer held from before
    // must not be used and is fetched afresh.
    match = PracticeMatchManager::Instance;
    ASSERT_NE(match, nullptr);
    EXPECT_FALSE(match->IsMatchOver());
    EXPECT_TRUE(match->VsBot());
    EXPECT_EQ(match->Level(), Difficulty::Easy);

    // A cold start of the screen carries no choice.
    SceneManager::LoadScene(PracticeSceneName);
    app->Step(2);
    match = PracticeMatchManager::Instance;
    ASSERT_NE(match, nullptr);
    EXPECT_FALSE(match->VsBot());
}

// A whole win played shot by shot: the queen, its cover, then every white coin.
TEST_F(PracticeMatch, TheResultPanelSaysWhatHappened) {
    Open(true, Difficulty::Easy);
    auto pockets = BoardLayout::PocketCentres();
    // The queen goes first, so the first white coin covers it and the ninth ends the match: ten
    // shots in all. Putting the queen last would clear White's coins before it was covered, which
    // loses.
    std::vector<std::string> order{"piece_0"};
    for (const std::string& id : match->PieceOrder())
        if (match->ColorOf(id) == "white") order.push_back(id);
    for (const std::string& id : order) {
        SCOPED_TRACE(id);
        // Every shot in this order earns another turn, so White must still be to move; the bot
        // never gets a shot.
        ASSERT_EQ(match->CurrentColor(), "white");
        ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
        Send(Piece(id), pockets[3] - Vector2{0.8f, 0.8f}, pockets[3], 4);
        ASSERT_TRUE(PlayShotUntilSettled());
    }
    ASSERT_TRUE(match->IsMatchOver());
    PracticeGameOverUI* ui = match->gameOverPanel.get();
    ASSERT_TRUE(ui->IsShown());
    EXPECT_EQ(ui->resultText->text, "You Win!");
    EXPECT_EQ(ui->reasonText->text, "You cleared your coins with the queen covered");
    EXPECT_EQ(ui->whiteCountText->text, "9 of 9 coins + queen");
    EXPECT_EQ(ui->blackCountText->text, "0 of 9 coins");
    EXPECT_EQ(ui->blackDisplay.level->text, "Easy") << "the bot's card shows its level";
}

TEST_F(PracticeMatch, ABlockedStrikerSaysWhyAndTheNextTurnStartsOnAFreeSpot) {
    Open(false);
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    Text* status = match->display->statusText.get();
    // At 0.5 to the side on the same baseline, the coin overlaps the striker's place at the
    // centre, which blocks it.
    Piece("piece_1")->transform().SetPosition({0.5f, -3.05f, 0});
    app->Step(2);
    ASSERT_TRUE(Striker()->blocked());
    PressAt(Striker()->transform().position().xy());
    EXPECT_FALSE(Striker()->aiming());
    EXPECT_TRUE(status->gameObject()->activeSelf());
    EXPECT_EQ(status->text, MatchDisplay::BlockedHint);
    ReleaseAt(Striker()->transform().position().xy());
    // The extra 0.1 s steps just past the time the hint stays up, so the label has to be hidden by
    // then.
    app->StepSeconds(MatchDisplay::HintSeconds + 0.1);
    EXPECT_FALSE(status->gameObject()->activeSelf());

    // Black's baseline has a coin on its centre: the striker comes back beside it.
    Piece("piece_2")->transform().SetPosition({0, 3.05f, 0});
    ASSERT_TRUE(PlayShotUntilSettled());
    ASSERT_EQ(match->CurrentColor(), "black");
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    Vector2 at = Striker()->transform().position().xy();
    EXPECT_FLOAT_EQ(at.y, 3.05f);
    // The distance is taken without its sign because either side of the coin is equally near the
    // centre; 0.026 allows for the step of the search.
    EXPECT_NEAR(std::fabs(at.x), 0.8f, 0.026f) << "the nearest free spot to the centre";
    EXPECT_FALSE(Striker()->blocked());
    EXPECT_FLOAT_EQ(Piece("piece_2")->transform().position().x, 0) << "the coin stays where it was";
}

// The line depends on the reason, on who shot and on the opponent. Against the bot White is "You"
// and Black "The bot", while self-play names both colours. An empty reason means the player left.
// No screen is needed, since ReasonLine works from the summary alone.
TEST(PracticeResult, EachEndingHasItsOwnLine) {
    struct Case {
        const char* reason;
        const char* shooter;
        bool vsBot;
        const char* line;
    } cases[] = {
        {"lose_opponent_cleared", "black", true, "The bot pocketed your last coin"},
        {"lose_opponent_cleared", "white", false, "White pocketed Black's last coin"},
        {"win", "black", true, "The bot cleared its coins with the queen covered"},
        {"lose_cleared_without_queen", "white", true, "You cleared your coins before covering the queen"},
        {"lose_both_cleared_opp_first", "white", true, "You pocketed the bot's last coin before your own"},
        {"", "white", true, "You left the match"},
    };
    for (const Case& c : cases) {
        MatchSummary summary;
        summary.reason = c.reason;
        summary.shooter = c.shooter;
        EXPECT_EQ(PracticeGameOverUI::ReasonLine(summary, c.vsBot), c.line) << c.reason;
    }
}

TEST_F(PracticeMatch, ThePickerOpensOnTheLastChoice) {
    Open(false);
    match->OnExitClicked();
    match->OnExitConfirmed();
    ClickOn(match->gameOverPanel->homeButton.get());  // no home screen here: the picker opens
    PracticePickerUI* picker = match->gameOverPanel->pickerFallback.get();
    ASSERT_TRUE(picker && picker->root->activeSelf());
    picker->vsBotToggle->SetIsOn(true);
    // The dropdown's index is the numeric value of the difficulty, so the order of its options has
    // to match the enum.
    picker->difficultyDropdown->SetValue(static_cast<int>(Difficulty::Medium));
    ClickOn(picker->playButton.get());
    app->Step(2);
    match = PracticeMatchManager::Instance;
    ASSERT_TRUE(match && match->VsBot());
    EXPECT_EQ(match->Level(), Difficulty::Medium);

    // The next screen's picker, built afresh, opens where the player left it.
    match->OnExitClicked();
    match->OnExitConfirmed();
    ClickOn(match->gameOverPanel->homeButton.get());
    picker = match->gameOverPanel->pickerFallback.get();
    ASSERT_TRUE(picker && picker->root->activeSelf());
    EXPECT_TRUE(picker->vsBotToggle->isOn());
    EXPECT_EQ(picker->difficultyDropdown->value(), static_cast<int>(Difficulty::Medium));
}

TEST_F(PracticeMatch, EscapeMidAimCancelsTheShotAndTheReleaseFiresNothing) {
    Open(false);
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    Vector2 at = Striker()->transform().position().xy();
    PressAt(at);
    // Four frames pull the pointer down to 2.0 units from the striker, so a real aim is under way
    // when Escape arrives.
    for (int i = 1; i <= 4; ++i) MoveTo(at + Vector2{0, -0.5f * i});
    ASSERT_TRUE(Striker()->aiming());
    app->Key(KeyCode::Escape);
    app->Step();
    ASSERT_TRUE(match->exitConfirmPanel->activeSelf());
    EXPECT_FALSE(Striker()->aiming()) << "the aim is cancelled, not fired";
    EXPECT_FALSE(Striker()->powerCircle->activeSelf());
    // The finger is still down when the question opens. Its release, 2.5 units away, would be a
    // full shot if the aim had survived, so simulation and velocity are checked after it.
    ReleaseAt(at + Vector2{0, -2.5f});
    app->StepSeconds(1);
    EXPECT_FALSE(PhysicsManager::Instance->IsSimulating());
    EXPECT_EQ(Striker()->body()->velocity(), (Vector2{0, 0}));

    // A press behind the question reaches nothing on the board.
    PressAt(at);
    EXPECT_FALSE(Striker()->aiming());
    ReleaseAt(at + Vector2{0, -2.5f});
    app->StepSeconds(0.5);
    EXPECT_FALSE(PhysicsManager::Instance->IsSimulating());

    app->Key(KeyCode::Escape);  // closes the question
    app->Step(2);
    EXPECT_FALSE(match->exitConfirmPanel->activeSelf());
    // Cancelling is not a shot: the count stays 0, the colour stays White and the striker can
    // still be placed.
    EXPECT_EQ(match->ShotsPlayed(), 0);
    EXPECT_EQ(match->CurrentColor(), "white");
    EXPECT_TRUE(match->StrikerPositioning()) << "the turn goes on where it was";
    EXPECT_FALSE(Contains(BannerLog(), "Foul! Coin Returned."));
}

TEST_F(PracticeMatch, TheBotWaitsWhileTheExitQuestionIsOpenAndAShotsResultWaitsForItToClose) {
    Open(true);
    match->botThinkSeconds = 0.3f;
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    // White's shot rolls while the question opens: it finishes, its result waits.
    match->turn->playerTurn = false;
    PhysicsManager::Instance->StartWatching();
    app->Key(KeyCode::Escape);
    app->StepSeconds(3);
    EXPECT_FALSE(PhysicsManager::Instance->IsSimulating()) << "the shot has settled";
    EXPECT_EQ(match->ShotsPlayed(), 0) << "judged only once the question closes";
    EXPECT_EQ(match->CurrentColor(), "white");

    app->Key(KeyCode::Escape);
    app->Step();
    // A single frame after closing is enough to judge the waiting shot, and that verdict hands the
    // turn to the bot.
    EXPECT_EQ(match->ShotsPlayed(), 1);
    ASSERT_EQ(match->CurrentColor(), "black");
    ASSERT_TRUE(match->BotTurnRunning());

    app->Key(KeyCode::Escape);
    // Four seconds are far more than the 0.3 s of thinking, so a bot that ignored the open
    // question would have struck by now.
    app->StepSeconds(4);
    EXPECT_FALSE(app->log().Contains("[Practice] Bot strike")) << "the bot waits while the question is open";
    EXPECT_FALSE(PhysicsManager::Instance->IsSimulating());
    app->Key(KeyCode::Escape);
    ASSERT_TRUE(app->StepUntil([&] { return PhysicsManager::Instance->IsSimulating(); }, 5));
    EXPECT_TRUE(app->log().Contains("[Practice] Bot strike"));
}

TEST_F(PracticeMatch, ANewTurnsClockStartsFull) {
    struct Case {
        const char* name;
        bool vsBot;
    } cases[] = {{"self-play", false}, {"against the bot", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.vsBot);
        ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
        app->StepSeconds(12);  // most of White's turn goes by
        // With 12 of the 30 seconds gone, a clock that was merely carried on would show about 18
        // to Black. The shot goes through the pointer so the whole normal path from aim to verdict
        // runs.
        ShootThroughPointer({0.3f, -1.2f});
        ASSERT_TRUE(app->StepUntil([&] { return match->ShotsPlayed() == 1; }, 8));
        ASSERT_EQ(match->CurrentColor(), "black");
        app->Step(3);
        EXPECT_EQ(TimerScript::Instance->timerText->text, "30");
        // Three frames have already passed, so the time may be slightly under 30; the text still
        // reads 30.
        EXPECT_GT(TimerScript::Instance->displayTime(), 29.5f);
        // Closes this round's screen before the next Open. GoogleTest calls TearDown again after
        // the body, so it has to cope with being run twice.
        TearDown();
    }
}

// What the cards show through a queen pocketed, waiting for its cover and then returned.
TEST_F(PracticeMatch, APendingQueenShowsAsWaitingUntilItIsCoveredOrReturned) {
    Open(false);
    MatchDisplay* d = match->display.get();
    ASSERT_NE(d, nullptr);
    auto pockets = BoardLayout::PocketCentres();
    GameObject* whiteBadge = d->mine.queenBadge.get();
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    // The outline marks whose turn it is: 6 on the card of the player to move and 2 on the other.
    // The two widths must swap when the turn passes, as checked at the end.
    EXPECT_EQ(d->mine.card->outlineWidth, 6) << "White moves first";
    EXPECT_EQ(d->theirs.card->outlineWidth, 2);
    EXPECT_FALSE(whiteBadge->activeSelf());

    Send(Piece("piece_0"), pockets[3] - Vector2{0.8f, 0.8f}, pockets[3], 4);
    ASSERT_TRUE(PlayShotUntilSettled());
    // Everything below depends on the queen being down but not yet covered. White's badge is then
    // shown at reduced alpha, and the turn line asks for the cover.
    ASSERT_TRUE(match->QueenPendingCover());
    EXPECT_EQ(d->Queen(), QueenShown::Pending);
    EXPECT_TRUE(whiteBadge->activeSelf());
    EXPECT_FALSE(d->theirs.queenBadge->activeSelf());
    EXPECT_FLOAT_EQ(whiteBadge->GetComponent<Image>()->color.a, MatchDisplay::PendingBadgeAlpha)
        << "a waiting queen is not drawn as a covered one";
    EXPECT_EQ(d->turnText->text, "White's Turn · Cover the Queen!");

    // The cover fails: the queen goes back and the turn passes.
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    // Nothing is pocketed here, so the queen is not covered: the badge disappears and the turn
    // goes to Black.
    ASSERT_TRUE(PlayShotUntilSettled());
    EXPECT_EQ(d->Queen(), QueenShown::OnBoard);
    EXPECT_FALSE(whiteBadge->activeSelf());
    EXPECT_EQ(d->turnText->text, "Black's Turn");
    EXPECT_EQ(d->theirs.card->outlineWidth, 6);
    EXPECT_EQ(d->mine.card->outlineWidth, 2);
}

// The turn state belongs to the board screen: a match left mid-shot (a coin just pocketed, the
// turn taken, the view turned) hands nothing to the next board screen.
TEST_F(PracticeMatch, AFreshBoardScreenStartsFromCleanTurnState) {
    Open(false);
    auto pockets = BoardLayout::PocketCentres();
    ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
    // Turns the view to Black's side, so that the fresh board's unflipped camera and unmirrored
    // slider can be told apart from leftovers.
    CameraScript::Instance->SetTeam(1);
    GameObject* coin = Piece("piece_1");
    match->turn->playerTurn = false;
    PhysicsManager::Instance->StartWatching();
    Send(coin, pockets[3] - Vector2{0.8f, 0.8f}, pockets[3], 4);
    // Stops as soon as the coin is recorded and does not wait for the shot to settle, because
    // judging the shot could clear the very state this test wants left behind.
    ASSERT_TRUE(app->StepUntil([&] { return !match->turn->pocketOrder.empty(); }, 2));
    match->turn->strikerPocketedThisTurn = true;

    BoardParts fresh;
    SceneManager::Register("FreshBoard", [&] { fresh = BoardLayout::Build(); });
    app->Load("FreshBoard");
    app->Step(2);
    ASSERT_NE(fresh.turn, nullptr);
    // The fresh scene builds a board without a match, so the old manager must be gone and nobody
    // has given a turn to anyone.
    EXPECT_EQ(PracticeMatchManager::Instance, nullptr);
    EXPECT_FALSE(fresh.turn->playerTurn);
    EXPECT_FALSE(fresh.turn->isPositioning) << "nobody's turn: the striker is not being placed";
    EXPECT_TRUE(fresh.turn->pocketOrder.empty());
    EXPECT_FALSE(fresh.turn->strikerPocketedThisTurn);
    EXPECT_FALSE(fresh.cameraScript->IsFlipped());
    EXPECT_FLOAT_EQ(fresh.striker->transform().position().x, 0);

    // Its own first turn places the striker as on a first screen.
    fresh.turn->playerTurn = true;
    // Placing starts from the playerTurn flag alone, with no match manager present; the frames
    // give the board time to react to it.
    app->Step(2);
    EXPECT_TRUE(fresh.turn->isPositioning);
    fresh.slider->SetValue(1);
    // On a view still turned to Black's side, the same slider value would put the striker at -1.
    EXPECT_FLOAT_EQ(fresh.striker->transform().position().x, 1) << "the slider is not mirrored";
}

}  // namespace
}  // namespace carrom::test
