// What a player sees and can do on the online board around a dropped line, with two client
// processes on virtual time against the reference server, one of them through a TCP relay the test
// controls, and the strikes played by the test: giving up from the board while the way back runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/RelayMatchE2E.h"

namespace carrom::test {
namespace {

const std::string Banner = "HUD/EventBannerUI/Root/MessageText";

using BoardAroundDropsE2E = RelayMatchE2E;

// The player whose line is down gives up from the board: the way back stops at once, the banner
// goes and the menu opens; with the line still down the seat the server holds runs out and the
// opponent wins. A line that comes back afterwards brings nobody back to the board.
TEST_F(BoardAroundDropsE2E, LeavingDuringTheReconnectionGoesToTheMenuAndTheOpponentWins) {
    Boot({{"RECONNECT_SECONDS", "8"}});
    Account alice = Register("alice"), bruno = Register("bruno");
    AppProcess& a = LaunchMatch(alice, relay->url());
    AppProcess& b = LaunchMatch(bruno, server->url());
    ASSERT_TRUE(OnTheBoard(a) && OnTheBoard(b)) << "the boards did not open";
    // Whoever opens, Bruno strikes and Alice's line goes the moment his strike has reached her; his
    // shot still settles and counts, so when her seat runs out the match is his (one left before
    // any turn ended would be called off).
    ASSERT_TRUE(CutOnTheStrikeOf(a, b));
    ASSERT_TRUE(Ok(a.WaitText(Banner, "Connection lost — reconnecting… (26s)", 20)));
    Shot(a, "reconnecting-watcher");

    ASSERT_TRUE(Ok(a.Click("HUD/BackButton")));
    ASSERT_TRUE(Ok(a.WaitActive("HUD/LeaveConfirm", 5)));
    Shot(a, "leave-during-reconnect");
    ASSERT_TRUE(Ok(a.Click("HUD/LeaveConfirm/Card/Leave")));
    auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&] { return a.Screen() == "MainMenu"; }, 20)) << "still on " << a.Screen();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    EXPECT_LT(took, 10) << "the menu waited for the reconnection window";
    Shot(a, "menu-after-leave");
    EXPECT_TRUE(a.WaitLog("[Net] Reconnect attempt cancelled — leaving.", 5));
    EXPECT_EQ(Count(a.Log(), "[Net] Reconnect failed — match ended / window expired."), 0u);

    // The line stays down: the seat the server holds runs out, and Bruno wins.
    size_t attempts = Count(a.Log(), "[Net] Reconnect attempt failed");
    ASSERT_TRUE(Eventually([&] { return !Result(b.Log()).empty(); }, 30)) << "Bruno's match did not end";
    EXPECT_EQ(Result(b.Log()), "won");
    // The line is back: the server says there is no seat to leave any more, and nobody comes back.
    relay->Refuse(false);
    EXPECT_TRUE(a.WaitLog("[Net] The match given up holds no seat any more", 10));
    EXPECT_EQ(Count(a.Log(), "[Net] Reconnect attempt failed"), attempts);
    EXPECT_EQ(Count(a.Log(), "[Net] Reconnected."), 0u);
    EXPECT_EQ(a.Screen(), "MainMenu");
}

// Searches the free room from the home screen.
void SearchTheFreeRoom(AppProcess& app) {
    const std::string play = "MainMenuCanvas/Tier1Panel/Rooms/Content/FREE/Card/Play";
    ASSERT_TRUE(Ok(app.WaitActive("MainMenuCanvas/HomePanel", 20)));
    ASSERT_TRUE(Ok(app.Click("MainMenuCanvas/HomePanel/Column/Modes/Classic")));
    ASSERT_TRUE(Eventually([&] { return app.Get(play).value("interactable", false); }, 20));
    ASSERT_TRUE(Ok(app.Click(play)));
}

// The player gives up while his line is down and at once searches again; the line comes back
// while the server still holds his seat: the client gives the seat back, so the opponent wins
// without waiting the hold out, and the search, held back until then, is taken (not refused for
// the seat) and meets the opponent's.
TEST_F(BoardAroundDropsE2E, GivingUpFreesTheHeldSeatOnceTheLineIsBackAndANewSearchIsTaken) {
    Boot({{"RECONNECT_SECONDS", "60"}});
    Account alice = Register("alice"), bruno = Register("bruno");
    AppProcess& a = LaunchMatch(alice, relay->url());
    AppProcess& b = LaunchMatch(bruno, server->url());
    ASSERT_TRUE(OnTheBoard(a) && OnTheBoard(b)) << "the boards did not open";
    ASSERT_TRUE(CutOnTheStrikeOf(a, b));
    ASSERT_TRUE(Ok(a.WaitText(Banner, "Connection lost — reconnecting… (26s)", 20)));
    ASSERT_TRUE(Ok(a.Click("HUD/BackButton")));
    ASSERT_TRUE(Ok(a.Click("HUD/LeaveConfirm/Card/Leave")));
    ASSERT_TRUE(Eventually([&] { return a.Screen() == "MainMenu"; }, 20)) << "still on " << a.Screen();

    // The line still down, she searches again: the search waits for the seat to be given back.
    ASSERT_NO_FATAL_FAILURE(SearchTheFreeRoom(a));
    ASSERT_TRUE(a.WaitLog("[Net] Waiting for the seat of the match given up to be left.", 20));
    ASSERT_TRUE(Ok(a.WaitActive("MatchmakingCanvas/Cancel", 20)));
    Shot(a, "search-waiting-for-the-seat");

    // The line is back; the seat is held for a minute yet.
    auto back = std::chrono::steady_clock::now();
    relay->Refuse(false);
    ASSERT_TRUE(Eventually([&] { return !Result(b.Log()).empty(); }, 20)) << "Bruno's match did not end";
    EXPECT_EQ(Result(b.Log()), "won");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count(), 20)
        << "the win waited for the seat's hold to run out";
    ASSERT_TRUE(Ok(b.WaitActive("HUD/GameOver/Card/Menu", 20)));
    Shot(b, "won-when-the-seat-is-given-back");
    EXPECT_EQ(Count(a.Log(), "[Net] Reconnected."), 0u) << "the board came back after the player gave up";

    // Bruno leaves his game-over panel and searches the same room: the two meet again.
    ASSERT_TRUE(Ok(b.Click("HUD/GameOver/Card/Menu")));
    ASSERT_NO_FATAL_FAILURE(SearchTheFreeRoom(b));
    EXPECT_TRUE(OnTheBoard(a) && OnTheBoard(b)) << "Alice: " << a.Text("MatchmakingCanvas/Status");
    EXPECT_EQ(Count(a.Log(), "matchmaking join rejected"), 0u);
}

// Nobody shoots: the turn runs out, both clocks say so and the turn passes with its banner. A
// quick-chat phrase shows beside the sender's avatar on both boards.
TEST_F(BoardAroundDropsE2E, ARunOutTurnShowsTimesUpOnBothClocksAndAChatShowsOnBothBoards) {
    Boot({{"TURN_SECONDS", "8"}});
    Account carla = Register("carla"), dario = Register("dario");
    AppProcess& a = LaunchMatch(carla, server->url());
    AppProcess& b = LaunchMatch(dario, server->url());
    const std::string turn = "HUD/TurnText", clock = "HUD/TimerScript/TimerText";
    for (AppProcess* app : {&a, &b})
        ASSERT_TRUE(Eventually(
            [&] {
                std::string t = app->Text(turn);
                return t == "YOUR TURN" || t == "Opponent's Turn";
            },
            60))
            << app->Screen() << " " << app->Text(turn);
    bool carlaMoves = a.Text(turn) == "YOUR TURN";

    ASSERT_TRUE(Ok(a.Click("HUD/ChatButton")));
    ASSERT_TRUE(Ok(a.WaitActive("HUD/MatchChat/ChatPanel", 5)));
    ASSERT_TRUE(Ok(a.Click("HUD/MatchChat/ChatPanel/Phrases/Item_txt_good_shot")));
    ASSERT_TRUE(Ok(a.WaitText("HUD/MyBubble/Root/Text", "Good shot!", 10)));
    ASSERT_TRUE(Ok(b.WaitText("HUD/OpponentBubble/Root/Text", "Good shot!", 10)));
    Shot(a, "chat-sender");
    Shot(b, "chat-receiver");

    json upA = a.WaitText(clock, "Time's Up!", 20);
    Shot(a, "times-up-carla");
    json upB = b.WaitText(clock, "Time's Up!", 5);
    Shot(b, "times-up-dario");
    EXPECT_TRUE(Ok(upA)) << upA.dump();
    EXPECT_TRUE(Ok(upB)) << upB.dump();
    json passedA = a.WaitText(Banner, carlaMoves ? "Time's Up! Opponent's Turn" : "Time's Up! Your Turn", 10);
    json passedB = b.WaitText(Banner, carlaMoves ? "Time's Up! Your Turn" : "Time's Up! Opponent's Turn", 10);
    EXPECT_TRUE(Ok(passedA)) << passedA.dump();
    EXPECT_TRUE(Ok(passedB)) << passedB.dump();
    EXPECT_TRUE(Ok(a.WaitText(turn, carlaMoves ? "Opponent's Turn" : "YOUR TURN", 10)));
    // The next turn's clock counts again.
    EXPECT_TRUE(
        Eventually([&] { return a.Text(clock) != "Time's Up!" && b.Text(clock) != "Time's Up!"; }, 10));
}

}  // namespace
}  // namespace carrom::test
