// The last shot replayed from the HUD (practice and a bot match), and the server's bot named on
// its seat on the matchmaking screen, the board and the game-over panel, through the driver.
#include <thread>

#include "e2e/AppProcess.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;

const std::string Replay = "HUD/ShotReplay/Card/";

class ReplayAndBotSeatE2E : public AppE2E {
protected:
    static bool Interactable(AppProcess& app, const std::string& path, double seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (app.Get(path).value("interactable", false)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Presses the striker where it stands on screen and pulls it straight back (down the screen).
    static void Shoot(AppProcess& app) {
        json rect = app.Get("BoardRoot/Striker").value("rect", json::object());
        const float x = rect.value("x", 0.0f) + rect.value("width", 0.0f) / 2;
        const float y = rect.value("y", 0.0f) + rect.value("height", 0.0f) / 2;
        auto pointer = [&](const char* phase, float dy) {
            EXPECT_TRUE(
                Ok(app.Ask({{"cmd", "pointer"}, {"phase", phase}, {"x", x + dy * 0.02f}, {"y", y + dy}})));
        };
        pointer("down", 0);
        for (int i = 1; i <= 5; ++i) pointer("move", 30.0f * i);
        pointer("up", 150);
    }
    // The replay opened from the HUD: the pocket list, both speeds, then closed.
    static std::string ReplayTheLastShot(AppProcess& app, const std::string& shot) {
        EXPECT_TRUE(Interactable(app, "HUD/ReplayButton", 60)) << app.Log();
        EXPECT_TRUE(Ok(app.Click("HUD/ReplayButton")));
        EXPECT_TRUE(Ok(app.WaitActive(Replay + "PocketOrder")));
        const std::string pockets = app.Text(Replay + "PocketOrder");
        Shot(app, shot);
        EXPECT_TRUE(Ok(app.Click(Replay + "Half")));
        EXPECT_EQ(app.Text(Replay + "Title"), "Replay · half speed");
        EXPECT_TRUE(Ok(app.WaitText(Replay + "Title", "Replay · end of the shot")));
        EXPECT_TRUE(Ok(app.Click(Replay + "Close")));
        EXPECT_TRUE(Ok(app.WaitInactive("HUD/ShotReplay")));
        EXPECT_TRUE(Ok(app.WaitInactive("ShotReplayBoard"))) << "the copies are gone";
        return pockets;
    }
};

TEST_F(ReplayAndBotSeatE2E, APracticeShotIsReplayedWithItsPocketOrder) {
    StartServer();
    AppProcess& app = Launch("practice", {"--scene", "PracticeScene", "--verbose"});
    ASSERT_TRUE(Ok(app.WaitActive("HUD/ReplayButton")));
    EXPECT_FALSE(app.Get("HUD/ReplayButton").value("interactable", true)) << "no shot yet";
    // A press before the striker has come on the board takes nothing: press again.
    bool judged = false;
    for (int attempt = 0; attempt < 5 && !judged; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Shoot(app);
        judged = app.WaitLog("[Practice] Shot events: [", 8);
    }
    ASSERT_TRUE(judged) << app.Log();

    // What the practice rules judged, in the words of the replay's list.
    std::string log = app.Log();
    size_t at = log.find("[Practice] Shot events: [") + 25;
    std::string events = log.substr(at, log.find(']', at) - at);
    bool foul = log.find("foul=true", at) < log.find('\n', at);
    std::string expected;
    for (size_t i = 0, next; i < events.size(); i = next + 2) {
        next = std::min(events.find(", ", i), events.size());
        std::string c = events.substr(i, next - i);
        expected += (expected.empty() ? "" : ", ") + std::string(c == "white"   ? "White"
                                                                 : c == "black" ? "Black"
                                                                 : c == "red"   ? "Queen"
                                                                                : c);
    }
    if (foul) expected += std::string(expected.empty() ? "" : ", ") + "Striker";
    EXPECT_EQ(ReplayTheLastShot(app, "practice-replay"),
              "Pocketed: " + (expected.empty() ? "nothing" : expected));
}

TEST_F(ReplayAndBotSeatE2E, ABotMatchNamesTheBotOnEverySeatAndReplaysAShot) {
    // The bot takes its time over each strike, so a replay fits between its shots.
    StartServer({{"MATCHMAKING_BOT_WAIT_MS", "500"}, {"BOT_THINK_MS", "15000"}});
    Account a = Register("seatfan");
    AppProcess& app = LaunchSignedIn(a);
    // A lone searcher of the free room is given the server's bot.
    ASSERT_TRUE(Ok(app.Click("MainMenuCanvas/HomePanel/Column/Modes/Classic")));
    const std::string play = "MainMenuCanvas/Tier1Panel/Rooms/Content/FREE/Card/Play";
    ASSERT_TRUE(Interactable(app, play)) << app.Log();
    ASSERT_TRUE(Ok(app.Click(play)));

    // Before the board opens, the matchmaking screen says who the opponent is.
    const std::string found = "MatchmakingCanvas/Opponent/BotBadge";
    json w = app.WaitActive(found, 60);
    ASSERT_TRUE(Ok(w)) << w.dump() << app.Log();
    EXPECT_EQ(app.Text(found + "/Label"), "BOT");
    EXPECT_NE(app.Text("MatchmakingCanvas/Opponent/Name"), "");
    EXPECT_FALSE(Ok(app.Get("MatchmakingCanvas/Me/BotBadge"))) << "the player's own side has none";
    Shot(app, "bot-matchmaking");

    ASSERT_TRUE(Ok(app.WaitActive("HUD/OpponentCard/BotBadge", 60))) << app.Log();
    EXPECT_EQ(app.Text("HUD/OpponentCard/BotBadge/Label"), "BOT");
    EXPECT_FALSE(Ok(app.Get("HUD/MyCard/BotBadge"))) << "the player's own card has none";
    Shot(app, "bot-board");

    // The first shot of the match, the player's or the bot's, replayed from the HUD.
    if (Ok(app.WaitText("HUD/TurnText", "YOUR TURN", 20))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Shoot(app);
    }
    ASSERT_TRUE(Interactable(app, "HUD/ReplayButton", 60)) << app.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the next turn has begun
    const std::string pockets = ReplayTheLastShot(app, "bot-replay");
    EXPECT_EQ(pockets.rfind("Pocketed: ", 0), 0u) << pockets;

    ASSERT_TRUE(Ok(app.Click("HUD/BackButton")));
    ASSERT_TRUE(Ok(app.Click("HUD/LeaveConfirm/Card/Leave")));
    const std::string over = "HUD/GameOver/Card/Opponent/BotBadge";
    ASSERT_TRUE(Ok(app.WaitActive(over, 60))) << app.Log();
    EXPECT_EQ(app.Text(over + "/Label"), "BOT");
    EXPECT_FALSE(app.Get("HUD/GameOver/Card/Me/BotBadge").value("active", true));
    Shot(app, "bot-game-over");
}

}  // namespace
}  // namespace carrom::test
