// Around the match end to end: the built program, headless on virtual time, against the
// reference server on a free port, driven through its screens by the automation socket — the
// room cards and their locks, the matchmaking screen to the board, the entry fee held and the
// reward paid, cancel, a search nobody answers.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "e2e/AppProcess.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;

// Object paths of the screens (docs/automation.md lists them all).
const std::string H = "MainMenuCanvas/";
const std::string Tier1 = H + "Tier1Panel/";
const std::string Tier2 = H + "Tier2Panel/";
const std::string M = "MatchmakingCanvas/";
std::string Slot(const std::string& tier, const std::string& code) {
    return tier + "Rooms/Content/" + code + "/";
}
std::string Card(const std::string& tier, const std::string& code) {
    return Slot(tier, code) + "Card/";
}

// The seed catalogue: Bronze costs 100 and pays 180, Points Rush costs 250.
constexpr int StartingCoins = 249;
constexpr int BronzeFee = 100, BronzeReward = 180;

class AroundMatchE2E : public AppE2E {
protected:
    void Boot(ServerEnv env) {
        env.emplace_back("STARTING_COINS", std::to_string(StartingCoins));
        StartServer(env);
    }

    // The account's wallet as the server holds it: coins and locked coins.
    std::pair<int, int> Wallet(const Account& a) {
        json j = Me(*server, a);
        if (!j.is_object()) return {-1, -1};
        return {j.value("coins", -1), j.value("lockedCoins", -1)};
    }

    // From the home panel: the classic rooms, the carousel moved on to Bronze, and Play.
    static void PlayBronze(AppProcess& app) {
        ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/Modes/Classic")));
        ASSERT_TRUE(Ok(app.WaitText(Card(Tier1, "BRONZE") + "EntryFee", "Entry Fee: 100 Coins")));
        ASSERT_TRUE(Ok(app.Click(Tier1 + "Next")));
        ASSERT_TRUE(Ok(app.Click(Card(Tier1, "BRONZE") + "Play")));
    }
};

TEST_F(AroundMatchE2E, LockedCardsRefuseAndBronzeLeadsBothThroughMatchmakingToTheBoard) {
    Boot({{"TURN_SECONDS", "2"}, {"MATCHMAKING_BOT_WAIT_MS", "600000"}});  // no bot: the two meet
    Account alice = Register("alice"), bruno = Register("bruno");
    AppProcess& a = LaunchSignedIn(alice);
    AppProcess& b = LaunchSignedIn(bruno);

    // Points Rush costs one coin more than the player has; Silver wants a rating of 1100.
    ASSERT_TRUE(Ok(a.Click(H + "HomePanel/Column/Modes/Points")));
    ASSERT_TRUE(Ok(a.WaitText(Slot(Tier2, "POINTS") + "Locked/Reason", "Not enough coins")));
    EXPECT_EQ(a.Text(Card(Tier2, "POINTS") + "Target"), "First to 120");
    EXPECT_FALSE(a.Get(Card(Tier2, "POINTS") + "Play").value("interactable", true));
    EXPECT_FALSE(Ok(a.Click(Card(Tier2, "POINTS") + "Play")));
    EXPECT_EQ(a.Screen(), "MainMenu");
    Shot(a, "tier-locked");
    ASSERT_TRUE(Ok(a.Click(Tier2 + "Header/Back")));
    ASSERT_TRUE(Ok(a.Click(H + "HomePanel/Column/Modes/Classic")));
    ASSERT_TRUE(Ok(a.WaitText(Slot(Tier1, "SILVER") + "Locked/Reason", "Requires ELO 1100")));
    EXPECT_FALSE(a.Get(Slot(Tier1, "BRONZE") + "Locked").value("active", true));
    EXPECT_EQ(a.Text(Card(Tier1, "FREE") + "EntryFee"), "FREE");
    EXPECT_EQ(a.Text(Card(Tier1, "BRONZE") + "Reward"), "180 Coins");
    EXPECT_EQ(a.Text(Card(Tier1, "BRONZE") + "HouseCut"), "10% house cut");
    EXPECT_FALSE(a.Get(Tier1 + "Previous").value("interactable", true)) << "the first card has no previous";
    Shot(a, "tier-open");
    ASSERT_TRUE(Ok(a.Click(Tier1 + "Header/Back")));

    PlayBronze(a);
    ASSERT_TRUE(Ok(a.WaitActive(M + "Cancel")));
    EXPECT_EQ(a.Screen(), "MatchmakingScene");
    EXPECT_EQ(a.Get(M + "Logo").value("sprite", ""), "theme_BRONZE_logo") << "the room's theme";
    Shot(a, "matchmaking-search");
    PlayBronze(b);
    json found = a.WaitText(M + "Status", "Opponent found!");
    ASSERT_TRUE(Ok(found)) << found.dump();
    EXPECT_EQ(a.Text(M + "Opponent/Name"), "bruno");
    Shot(a, "matchmaking-found");
    for (AppProcess* app : {&a, &b}) {
        json board = app->WaitActive("HUD/BackButton");
        ASSERT_TRUE(Ok(board)) << board.dump();
        EXPECT_EQ(app->Screen(), "MainScene");
    }
    EXPECT_EQ(a.Text(M + "Reward/Amount"), "<no text>") << "the matchmaking screen is gone";
    EXPECT_EQ(a.Get("BoardRoot/Board").value("sprite", ""), "theme_BRONZE_board");
    Shot(a, "board-bronze");
    EXPECT_EQ(Wallet(alice), std::make_pair(StartingCoins, BronzeFee))
        << "the fee is held while the match runs";

    // A match left before its first turn ended is voided; after one lost turn, leaving forfeits it.
    ASSERT_TRUE(a.WaitLog("[Net] turn_timeout")) << a.Log();
    // Bruno leaves: Alice wins the pot less the house cut, Bruno's fee is gone.
    ASSERT_TRUE(Ok(b.Click("HUD/BackButton")));
    ASSERT_TRUE(Ok(b.Click("HUD/LeaveConfirm/Card/Leave")));
    // Alice's panel: the win and the reward; Bruno's: the loss, and no rematch for the one who left.
    const std::string G = "HUD/GameOver/Card/";
    json won = a.WaitText(G + "Result", "You Won!");
    ASSERT_TRUE(Ok(won)) << won.dump();
    Shot(a, "gameover-countup");
    EXPECT_EQ(a.Text(G + "RewardLabel"), "Reward");
    EXPECT_TRUE(Ok(a.WaitText(G + "RewardAmount", std::to_string(BronzeReward))))
        << a.Text(G + "RewardAmount");
    Shot(a, "gameover-reward");
    EXPECT_TRUE(a.Get(G + "Me/WinnerBadge").value("active", false));
    EXPECT_EQ(a.Text(G + "Opponent/Name"), "bruno");
    ASSERT_TRUE(Ok(b.WaitText(G + "Result", "Opponent Won!")));
    EXPECT_EQ(b.Text(G + "RewardLabel"), "Reward Missed");
    EXPECT_FALSE(b.Get(G + "Rematch").value("active", true));
    EXPECT_EQ(Wallet(bruno), std::make_pair(StartingCoins - BronzeFee, 0));
    EXPECT_EQ(Wallet(alice), std::make_pair(StartingCoins - BronzeFee + BronzeReward, 0));

    // Bruno goes home and sees his wallet; Alice's rematch is a new search in the same room.
    ASSERT_TRUE(Ok(b.Click(G + "Menu")));
    ASSERT_TRUE(Ok(b.WaitText(H + "Header/Coins/Amount", std::to_string(StartingCoins - BronzeFee))));
    ASSERT_TRUE(Ok(a.Click(G + "Rematch/RequestButton")));
    ASSERT_TRUE(Ok(a.WaitActive(M + "Cancel")));
    EXPECT_TRUE(a.WaitLog("[RoomCard] entering BRONZE") &&
                a.Log().find("JoinPvP ignored") == std::string::npos);
    ASSERT_TRUE(Ok(a.Click(M + "Cancel")));
    ASSERT_TRUE(Ok(a.WaitActive(H + "HomePanel")));
}

TEST_F(AroundMatchE2E, CancelDuringTheSearchReturnsToTheMenuAndJoinsNoRoom) {
    // The bot would fill the room half a second into the search: a search left running would join it.
    Boot({{"MATCHMAKING_BOT_WAIT_MS", "500"}});
    AppProcess& a = LaunchSignedIn(Register("carla"));
    ASSERT_TRUE(Ok(a.Click(H + "HomePanel/Column/Modes/Classic")));
    ASSERT_TRUE(Ok(a.WaitText(Card(Tier1, "FREE") + "EntryFee", "FREE")));
    ASSERT_TRUE(Ok(a.Click(Card(Tier1, "FREE") + "Play")));
    ASSERT_TRUE(Ok(a.WaitActive(M + "Cancel")));
    ASSERT_TRUE(Ok(a.Click(M + "Cancel")));
    ASSERT_TRUE(Ok(a.WaitActive(H + "HomePanel")));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(a.Screen(), "MainMenu");
    EXPECT_EQ(a.Log().find("[MMU] Room joined"), std::string::npos) << a.Log();
}

TEST_F(AroundMatchE2E, ASearchNobodyAnswersEndsWithTheTimeOutText) {
    Boot({{"MATCHMAKING_BOT_WAIT_MS", "600000"}});
    // The search's 90 s are wall-clock time (a network wait): the client runs on the wall clock
    // too, at ten frames a second, rather than spinning through frames while it waits.
    AppProcess& a = LaunchSignedIn(Register("dana"), {AppProcess::RealTime, "--fps", "10"});
    ASSERT_TRUE(Ok(a.Click(H + "HomePanel/Column/Modes/Classic")));
    ASSERT_TRUE(Ok(a.WaitText(Card(Tier1, "FREE") + "EntryFee", "FREE")));
    ASSERT_TRUE(Ok(a.Click(Card(Tier1, "FREE") + "Play")));
    json cancelled = a.WaitText(M + "Status", "Match cancelled", 150);
    ASSERT_TRUE(Ok(cancelled)) << cancelled.dump();
    EXPECT_FALSE(a.Get(M + "Cancel").value("active", true));
    ASSERT_TRUE(Ok(a.WaitActive(H + "HomePanel")));
}

}  // namespace
}  // namespace carrom::test
