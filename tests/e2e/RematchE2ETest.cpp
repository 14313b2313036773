// After the match, end to end between two real client processes: each plays its turns itself
// (--autoplay) and stays on the game-over panel (--online-stay), where the test presses the
// rematch buttons as the players would. Both asking lands both in one new room; a decline sends
// the decliner home and tells the other, who goes home too. Maintenance switched on by the
// server's administrator during a match sends both players to the boot screen.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/AppProcess.h"

namespace carrom::test {
namespace {

const std::string G = "HUD/GameOver/Card/";
// An 8 x 8 orange picture, as a player's uploaded avatar.
const char* kTinyPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR4nGN4VqGBFTEMLQkASIJhgeSB83sAAAAASUVORK5CYII=";
// The drawn avatars the cards show without a picture (the ones of the matchmaking and game-over
// screens too).
const std::string PlaceholderOnMyCard = "avatar_0", PlaceholderOnOpponentCard = "avatar_1";

size_t Count(const std::string& log, const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

class RematchE2E : public AppE2E {
protected:
    void SetUp() override {
        AppE2E::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartServer({{"MATCHMAKING_BOT_WAIT_MS", "600000"}}));
    }

    // An autoplaying client of the account in an online match of the free room.
    AppProcess& LaunchMatch(const Account& a) {
        SaveSession(a, dir / a.username);
        std::vector<std::string> extra = {"--dev", "--autoplay", "--online", "FREE", "--online-stay"};
        if (std::getenv("CARROM_SHOTS")) extra.push_back("--pixels");  // drawn only to be looked at
        return Launch(a.username, extra);
    }

    static bool WaitFor(const std::function<bool()>& done, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    static std::string RematchRoom(const std::string& log) {
        std::smatch m;
        static const std::regex line(R"(\[Net\] rematch_go → joining new room (\S+))");
        return std::regex_search(log, m, line) ? std::string(m[1]) : std::string();
    }

    // Both play the match to its end and see the game-over panel with its rematch button.
    void PlayToThePanel(AppProcess& a, AppProcess& b) {
        for (AppProcess* app : {&a, &b}) {
            ASSERT_TRUE(app->WaitLog("online match: result=", 180)) << "the match did not end";
            json panel = app->WaitActive(G + "Rematch/RequestButton", 30);
            ASSERT_TRUE(Ok(panel)) << panel.dump();
        }
    }
};

TEST_F(RematchE2E, BothAskingForARematchLandsBothInOneNewRoom) {
    Account alice = Register("alice"), bruno = Register("bruno");
    // Bruno has a picture; Alice has none.
    ServerReply pictured =
        server->Request("POST", "/users/me/avatar",
                        json{{"contentType", "image/png"}, {"data", kTinyPng}}.dump(), Bearer(bruno));
    ASSERT_EQ(pictured.status, 200) << pictured.body;
    AppProcess& a = LaunchMatch(alice);
    AppProcess& b = LaunchMatch(bruno);
    // The cards' avatars: each shows the other's picture, or the drawn one without a picture.
    ASSERT_TRUE(a.WaitLog("[GSM] board before", 60));
    EXPECT_TRUE(WaitFor([&] { return a.Get("HUD/OpponentCard/Avatar").value("sprite", "") == "avatar"; }, 20))
        << a.Get("HUD/OpponentCard/Avatar").dump();
    EXPECT_EQ(a.Get("HUD/MyCard/Avatar").value("sprite", ""), PlaceholderOnMyCard);
    EXPECT_TRUE(WaitFor([&] { return b.Get("HUD/MyCard/Avatar").value("sprite", "") == "avatar"; }, 20))
        << b.Get("HUD/MyCard/Avatar").dump();
    EXPECT_EQ(b.Get("HUD/OpponentCard/Avatar").value("sprite", ""), PlaceholderOnOpponentCard);
    Shot(a, "board-avatars");
    ASSERT_NO_FATAL_FAILURE(PlayToThePanel(a, b));

    ASSERT_TRUE(Ok(a.Click(G + "Rematch/RequestButton")));
    EXPECT_TRUE(Ok(a.WaitText(G + "Rematch/Waiting/Text", "Waiting for opponent…", 5)));
    // Bruno asks too; when Alice's request is there first it shows as an offer, which he takes.
    if (!Ok(b.Click(G + "Rematch/RequestButton"))) {
        ASSERT_TRUE(Ok(b.WaitActive(G + "Rematch/Offer", 10)));
        EXPECT_EQ(b.Text(G + "Rematch/Offer/Text"), "Rematch?");
        Shot(b, "rematch-offer");
        ASSERT_TRUE(Ok(b.Click(G + "Rematch/Offer/Accept")));
    }
    ASSERT_TRUE(a.WaitLog("[Net] rematch_go", 30));
    ASSERT_TRUE(b.WaitLog("[Net] rematch_go", 30));
    std::string room = RematchRoom(a.Log());
    EXPECT_FALSE(room.empty());
    EXPECT_EQ(RematchRoom(b.Log()), room) << "the two went to different rooms";
    // Both pass through the matchmaking screen to the new board, seated in that room.
    for (AppProcess* app : {&a, &b}) {
        EXPECT_TRUE(WaitFor([&] { return Count(app->Log(), "[MMU] Proceeding to game") >= 2; }, 60))
            << app->profile();
        EXPECT_TRUE(Ok(app->WaitActive("HUD/BackButton", 30)));
        EXPECT_EQ(app->Screen(), "MainScene");
        EXPECT_EQ(Count(app->Log(), "[MMU] Room joined"), 2u);
    }
    EXPECT_EQ(Count(server->Log(), room + " started"), 1u) << "the new room's match started with both";
}

TEST_F(RematchE2E, ADeclineSendsBothHomeAndTellsTheOneWhoAsked) {
    Account carla = Register("carla"), dario = Register("dario");
    AppProcess& a = LaunchMatch(carla);
    AppProcess& b = LaunchMatch(dario);
    ASSERT_NO_FATAL_FAILURE(PlayToThePanel(a, b));

    ASSERT_TRUE(Ok(a.Click(G + "Rematch/RequestButton")));
    json offer = b.WaitActive(G + "Rematch/Offer", 10);
    ASSERT_TRUE(Ok(offer)) << offer.dump();
    EXPECT_EQ(b.Text(G + "Rematch/Offer/Text"), "Rematch?") << "the free room's offer has no fee";
    EXPECT_FALSE(b.Get(G + "Rematch/RequestButton").value("active", true)) << "the offer replaces the button";
    Shot(b, "rematch-offer");
    // Carla reads why for a moment and then goes home: her wait starts before Dario answers.
    std::future<json> told = std::async(
        std::launch::async, [&a] { return a.WaitText(G + "RematchStatus", "Opponent declined", 30); });
    ASSERT_TRUE(Ok(b.Click(G + "Rematch/Offer/Decline")));
    EXPECT_TRUE(Ok(b.WaitText("MainMenuCanvas/Header/Profile/Username", "dario", 30)));
    json status = told.get();
    EXPECT_TRUE(Ok(status)) << status.dump();
    EXPECT_TRUE(Ok(a.WaitText("MainMenuCanvas/Header/Profile/Username", "carla", 30)));
    EXPECT_EQ(a.Screen(), "MainMenu");
    EXPECT_EQ(a.Log().find("[Net] rematch_go"), std::string::npos);
}

TEST_F(RematchE2E, MaintenanceDuringAMatchSendsBothToTheBootScreen) {
    Account erin = Register("erin"), femi = Register("femi");
    AppProcess& a = LaunchMatch(erin);
    AppProcess& b = LaunchMatch(femi);
    for (AppProcess* app : {&a, &b}) ASSERT_TRUE(app->WaitLog("[GSM] board before", 60)) << "no match played";
    ServerReply on = server->Admin("POST", "/admin/maintenance", R"({"maintenanceMode":true})");
    ASSERT_EQ(on.status, 200) << on.body;
    for (AppProcess* app : {&a, &b}) {
        EXPECT_TRUE(app->WaitLog("[Net] maintenance — match over, heading to Loading.", 20))
            << app->profile();
        EXPECT_TRUE(WaitFor([&] { return app->Screen() == "Loading"; }, 20)) << app->Screen();
    }
    // The boot screen holds them there while the server is in maintenance: nobody reconnects.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (AppProcess* app : {&a, &b}) {
        EXPECT_EQ(app->Screen(), "Loading");
        EXPECT_EQ(app->Log().find("[Net] Reconnect"), std::string::npos);
    }
}

}  // namespace
}  // namespace carrom::test
