// Friends, presence and friend challenges end to end: the built program, headless, against
// the reference server on a free port, driven through the friends screens by the automation
// socket as players would. One server per case, and as few client processes as the case needs.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <thread>

#include "e2e/AppProcess.h"
#include "e2e/PresenceHolder.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;

const std::string L = "LoginCanvas/Column/";
const std::string H = "MainMenuCanvas/";
const std::string F = H + "FriendsPanel/";
const std::string FriendsList = F + "FriendsTab/List/Scroll/Content/";
const std::string RequestsList = F + "RequestsTab/List/Scroll/Content/";
const std::string Add = F + "AddFriend/Card/";
const std::string C = "ChallengeCanvas/";
const std::string Dialog = "ConfirmDialog/Dialog/";

class SocialE2E : public AppE2E {
protected:
    // The profile as the administrator sees it (lockedCoins, …).
    json Profile(const Account& p) {
        return json::parse(server->Admin("GET", "/admin/users/" + p.username).body, nullptr, false);
    }
    // Friends straight through the server: a asks, b accepts.
    void MakeFriends(const Account& a, const Account& b) {
        ASSERT_EQ(
            server->Request("POST", "/friends/requests", json{{"username", b.username}}.dump(), Bearer(a))
                .status,
            201);
        json requests =
            json::parse(server->Request("GET", "/friends/requests", "", Bearer(b)).body, nullptr, false);
        ASSERT_FALSE(requests["requests"].empty());
        const std::string id = requests["requests"][0].value("requestId", "");
        ASSERT_EQ(server->Request("POST", "/friends/requests/" + id + "/accept", "{}", Bearer(b)).status,
                  200);
    }
    static void OpenFriends(AppProcess& app) {
        json click = app.Click(H + "Navigation/Items/Friends");
        ASSERT_TRUE(Ok(click)) << click.dump();
        ASSERT_TRUE(Ok(app.WaitActive(F + "FriendsTab")));
    }
};

// A adds B by friend code and C by a name search; B accepts, C declines. Bad input reaches the
// server as one value and its answer shows on the panel. A then follows B's status live.
TEST_F(SocialE2E, FriendRequestsByCodeAndSearchThenLiveStatus) {
    StartServer();
    Account a = Register("alice_a"), b = Register("bobby_b"), c = Register("carol_c");
    Account d = Register("dave_d"), e = Register("erin_e");
    MakeFriends(a, d);
    MakeFriends(a, e);
    server->Admin("POST", "/admin/users/" + e.username + "/credit", json{{"coins", 5000}}.dump());
    PresenceHolder erinOnline(server->port(), e.token, "erin-device");
    ASSERT_TRUE(erinOnline.joined()) << erinOnline.error();

    AppProcess& appA = Launch("a");
    AppProcess& appB = Launch("b");
    AppProcess& appC = Launch("c");
    SignInToHome(appA, a);
    SignInToHome(appB, b);
    SignInToHome(appC, c);

    // B's own code, read off B's add-friend panel.
    OpenFriends(appB);
    ASSERT_TRUE(Ok(appB.Click(F + "FriendsTab/Toolbar/AddFriend")));
    ASSERT_TRUE(Ok(appB.WaitActive(F + "AddFriend")));
    std::string bCode;
    ASSERT_TRUE(Eventually([&] { return !(bCode = appB.Text(Add + "MyCode/Code")).empty(); }));
    ASSERT_TRUE(Ok(appB.Click(Add + "Close")));

    OpenFriends(appA);
    ASSERT_TRUE(Ok(appA.WaitText(FriendsList + "erin_e/Status", "Online")));
    ASSERT_TRUE(Ok(appA.Click(F + "FriendsTab/Toolbar/AddFriend")));
    // Codes and queries that could break a hand-built request reach the server as one value
    // (text that is not UTF-8 cannot be typed; the client's own test sends it).
    struct Bad {
        std::string text, answer;
    } badCodes[] = {{"\"x\" & y=1", "No player has that friend code"},
                    {std::string(10000, 'Q'), "No player has that friend code"}};
    for (const Bad& bad : badCodes) {
        ASSERT_TRUE(Ok(appA.SetText(Add + "Code", bad.text)));
        ASSERT_TRUE(Ok(appA.Click(Add + "SendCode")));
        EXPECT_TRUE(Ok(appA.WaitText(Add + "CodeStatus", bad.answer))) << appA.Text(Add + "CodeStatus");
    }
    Bad badQueries[] = {{"\"a\" & b", "No players found"},
                        {std::string(10000, 'z'), "Search text is too long"}};
    for (const Bad& bad : badQueries) {
        ASSERT_TRUE(Ok(appA.SetText(Add + "Search", bad.text)));
        EXPECT_TRUE(Ok(appA.WaitText(Add + "Results/Empty", bad.answer))) << appA.Text(Add + "Results/Empty");
    }

    ASSERT_TRUE(Ok(appA.SetText(Add + "Code", bCode)));
    ASSERT_TRUE(Ok(appA.Click(Add + "SendCode")));
    ASSERT_TRUE(Ok(appA.WaitText(Add + "CodeStatus", "Friend request sent!")));
    ASSERT_TRUE(Ok(appA.SetText(Add + "Search", "carol")));
    ASSERT_TRUE(Ok(appA.WaitText(Add + "Results/Scroll/Content/carol_c/Action", "ADD")));
    Shot(appA, "add-friend-search");
    ASSERT_TRUE(Ok(appA.Click(Add + "Results/Scroll/Content/carol_c/Action")));
    ASSERT_TRUE(Ok(appA.WaitText(Add + "Results/Scroll/Content/carol_c/Action", "REQUESTED")));
    ASSERT_TRUE(Ok(appA.Click(Add + "Close")));

    // B accepts from the requests tab, C declines.
    ASSERT_TRUE(Ok(appB.Click(H + "Navigation/Items/Home")));
    OpenFriends(appB);
    ASSERT_TRUE(Ok(appB.WaitText(F + "Tabs/Requests/Badge/Count", "1")));
    ASSERT_TRUE(Ok(appB.Click(F + "Tabs/Requests")));
    ASSERT_TRUE(Ok(appB.WaitActive(RequestsList + "alice_a/Accept")));
    Shot(appB, "requests-tab");
    ASSERT_TRUE(Ok(appB.Click(RequestsList + "alice_a/Accept")));
    ASSERT_TRUE(Ok(appB.WaitInactive(RequestsList + "alice_a")));
    EXPECT_FALSE(appB.Get(F + "Tabs/Requests/Badge").value("active", true));
    OpenFriends(appC);
    ASSERT_TRUE(Ok(appC.Click(F + "Tabs/Requests")));
    ASSERT_TRUE(Ok(appC.WaitActive(RequestsList + "alice_a/Decline")));
    ASSERT_TRUE(Ok(appC.Click(RequestsList + "alice_a/Decline")));
    ASSERT_TRUE(Ok(appC.WaitInactive(RequestsList + "alice_a")));
    json friendsOfC = json::parse(server->Request("GET", "/friends", "", Bearer(c)).body, nullptr, false);
    EXPECT_TRUE(friendsOfC["friends"].empty()) << friendsOfC.dump();

    // A's list (next poll): B online; the sort puts online friends by rating, offline last.
    ASSERT_TRUE(Ok(appA.WaitText(FriendsList + "bobby_b/Status", "Online", 30)));
    EXPECT_EQ(appA.Text(FriendsList + "dave_d/Status"), "Offline");
    EXPECT_EQ(appA.Text(F + "FriendsTab/Toolbar/Count"), "Friends: 3/100");
    EXPECT_FALSE(appA.Get(FriendsList + "dave_d/Play").value("interactable", true));

    // B logs out: offline on A's screen with the next presence update; back in, online again.
    ASSERT_TRUE(Ok(appB.Click(H + "Navigation/Items/Settings")));
    ASSERT_TRUE(Ok(appB.Click(H + "SettingsPanel/Column/Account/LogOut")));
    EXPECT_TRUE(Ok(appA.WaitText(FriendsList + "bobby_b/Status", "Offline", 10)));
    SignInToHome(appB, b);
    EXPECT_TRUE(Ok(appA.WaitText(FriendsList + "bobby_b/Status", "Online", 10)));
    // B plays the bot: in a game on A's screen, and not to be challenged.
    ASSERT_TRUE(Ok(appB.Click(H + "HomePanel/Column/PlayVsBot")));
    EXPECT_TRUE(Ok(appA.WaitText(FriendsList + "bobby_b/Status", "In Game", 30)));
    EXPECT_FALSE(appA.Get(FriendsList + "bobby_b/Play").value("interactable", true));
    EXPECT_TRUE(appA.Get(FriendsList + "erin_e/Play").value("interactable", false));
    Shot(appA, "friends-list");
}

}  // namespace
}  // namespace carrom::test

namespace carrom::test {
namespace {

// A challenges B: declined, unanswered, cancelled after the server acknowledged it, refused
// because B cannot pay the stake — each ends with nothing held — and finally accepted from
// the popup, when both land on the same board with the stake held from both.
TEST_F(SocialE2E, FriendChallengesEndAsTheServerSaysAndAnAcceptedOneStartsTheMatch) {
    // Long enough for a loaded machine's clients to answer in time, short for the unanswered one.
    StartServer({{"CHALLENGE_TIMEOUT_MS", "15000"}});
    Account a = Register("alice_a"), b = Register("bobby_b");
    MakeFriends(a, b);
    server->Admin("POST", "/admin/users/" + a.username + "/credit",
                  json{{"coins", 2000}, {"gems", 50}}.dump());
    AppProcess& appA = Launch("a");
    AppProcess& appB = Launch("b");
    SignInToHome(appA, a);
    SignInToHome(appB, b);
    OpenFriends(appA);
    ASSERT_TRUE(Ok(appA.WaitText(FriendsList + "bobby_b/Status", "Online")));

    const std::string waiting = C + "ChallengeWaiting";
    const std::string invite = C + "ChallengeInvite";
    // `refused`: the server turns it down at once, so the waiting panel may be gone already.
    auto challenge = [&](const std::string& stake, bool refused = false) {
        ASSERT_TRUE(Ok(appA.Click(FriendsList + "bobby_b/Play")));
        ASSERT_TRUE(Ok(appA.WaitText(C + "StakePicker/Card/Title", "Challenge bobby_b")));
        const std::string row = C + "StakePicker/Card/Stakes/Scroll/Content/" + stake;
        json w = appA.WaitActive(row);
        ASSERT_TRUE(Ok(w)) << w.dump();
        Shot(appA, "stake-picker");
        ASSERT_TRUE(Ok(appA.Click(row)));
        if (!refused) {
            ASSERT_TRUE(Ok(appA.WaitActive(waiting)));
        }
    };
    auto nothingHeld = [&] {
        EXPECT_EQ(Profile(a).value("lockedCoins", -1), 0);
        EXPECT_EQ(Profile(b).value("lockedCoins", -1), 0);
    };

    // Declined from the popup.
    challenge("BRONZE");
    Shot(appA, "stake-picked-waiting");
    EXPECT_EQ(appA.Text(waiting + "/Card/Message"), "Waiting for bobby_b to respond…");
    ASSERT_TRUE(Ok(appB.WaitActive(invite)));
    EXPECT_EQ(appB.Text(invite + "/Card/Message"), "alice_a challenged you to Bronze Table (100 coins)");
    Shot(appB, "invitation-popup");
    ASSERT_TRUE(Ok(appB.Click(invite + "/Card/Decline")));
    EXPECT_TRUE(Ok(appA.WaitInactive(waiting)));
    EXPECT_TRUE(Ok(appB.WaitInactive(invite)));
    EXPECT_NE(appA.Log().find("[Challenge] bobby_b declined."), std::string::npos);
    nothingHeld();

    // Unanswered: both sides close when the server's time runs out.
    challenge("BRONZE");
    ASSERT_TRUE(Ok(appB.WaitActive(invite)));
    EXPECT_TRUE(Ok(appA.WaitInactive(waiting, 40)));
    EXPECT_TRUE(Ok(appB.WaitInactive(invite, 40)));
    EXPECT_NE(appA.Log().find("[Challenge] bobby_b no response."), std::string::npos);
    nothingHeld();

    // Cancelled once acknowledged (its countdown runs): B's invitation goes.
    challenge("BRONZE");
    ASSERT_TRUE(Ok(appB.WaitActive(invite)));
    // The acknowledgement reaches A on its own connection, after or before B's invitation.
    std::string countdown;
    EXPECT_TRUE(Eventually([&] {
        countdown = appA.Text(waiting + "/Card/Countdown");
        return !countdown.empty() && countdown.back() == 's';
    })) << countdown;
    ASSERT_TRUE(Ok(appA.Click(waiting + "/Card/Cancel")));
    EXPECT_TRUE(Ok(appA.WaitInactive(waiting)));
    EXPECT_TRUE(Ok(appB.WaitInactive(invite)));
    nothingHeld();

    // A stake B cannot pay: the server refuses before any invitation.
    challenge("GEMS", true);
    EXPECT_TRUE(Ok(appA.WaitInactive(waiting)));
    EXPECT_TRUE(appA.WaitLog("[Challenge] Invite failed:"));
    EXPECT_NE(appA.Log().find("[Challenge] Invite failed: friend_insufficient_funds"), std::string::npos);
    EXPECT_FALSE(appB.Get(invite).value("active", true));
    nothingHeld();

    // Accepted: both join the same match room, each with the stake of the challenge held.
    challenge("BRONZE");
    ASSERT_TRUE(Ok(appB.WaitActive(invite)));
    ASSERT_TRUE(Ok(appB.Click(invite + "/Card/Accept")));
    // Through the matchmaking screen to the board of the match.
    json wa = appA.WaitActive("BoardRoot", 60);
    json wb = appB.WaitActive("BoardRoot", 60);
    ASSERT_TRUE(Ok(wa) && Ok(wb)) << appA.Log() << "\n----\n" << appB.Log();
    EXPECT_EQ(appA.Screen(), "MainScene");
    EXPECT_EQ(appB.Screen(), "MainScene");
    EXPECT_EQ(Profile(a).value("lockedCoins", -1), 100);
    EXPECT_EQ(Profile(b).value("lockedCoins", -1), 100);
    auto roomOf = [](const std::string& log) {
        const std::string marker = "[Challenge] Match ready — joining room ";
        size_t at = log.find(marker);
        return at == std::string::npos
                   ? std::string()
                   : log.substr(at + marker.size(), log.find(' ', at + marker.size()) - at - marker.size());
    };
    EXPECT_FALSE(roomOf(appA.Log()).empty());
    EXPECT_EQ(roomOf(appA.Log()), roomOf(appB.Log()));
    EXPECT_NE(appB.Log().find("(stake BRONZE)"), std::string::npos);
}

}  // namespace
}  // namespace carrom::test

namespace carrom::test {
namespace {

std::string DeviceIdOf(const AppProcess& app) {
    std::ifstream in(app.profile() / "data" / "carrom" / "device_id");
    std::string id;
    std::getline(in, id);
    return id;
}

// The presence room closed by the server is joined again (and invitations still arrive on the
// new room); the account signed in on a second profile while the first was away sends the
// first to the login screen; maintenance sends everyone to the boot screen.
TEST_F(SocialE2E, PresenceRejoinsAfterAClosedRoomAndFollowsTheServersDecisions) {
    StartServer();
    Account a = Register("alice_a"), b = Register("bobby_b");
    MakeFriends(a, b);
    AppProcess& appA = Launch("a");
    AppProcess& appB = Launch("b");
    SignInToHome(appA, a);
    SignInToHome(appB, b);
    OpenFriends(appA);
    OpenFriends(appB);
    ASSERT_TRUE(Ok(appA.WaitText(FriendsList + "bobby_b/Status", "Online")));
    ASSERT_TRUE(Ok(appB.WaitText(FriendsList + "alice_a/Status", "Online")));

    // The server closes B's presence connection (the same device taking its seat over): B
    // joins again after 2 s and sees A again.
    {
        PresenceHolder seat(server->port(), b.token, DeviceIdOf(appB));
        ASSERT_TRUE(seat.joined()) << seat.error();
        auto joinedAgain = [&] {
            std::string log = appB.Log();
            size_t drop = log.find("[Presence] Disconnected (code=");
            return drop != std::string::npos && log.find("[Presence] Connected.", drop) != std::string::npos;
        };
        ASSERT_TRUE(Eventually(joinedAgain)) << appB.Log();
        EXPECT_NE(appB.Log().find("[Presence] Rejoining in 2.00s"), std::string::npos);
    }
    EXPECT_TRUE(Ok(appB.WaitText(FriendsList + "alice_a/Status", "Online")));
    // Invitations reach B on the new room.
    ASSERT_TRUE(Ok(appA.Click(FriendsList + "bobby_b/Play")));
    ASSERT_TRUE(Ok(appA.WaitActive(C + "StakePicker/Card/Stakes/Scroll/Content/FREE")));
    ASSERT_TRUE(Ok(appA.Click(C + "StakePicker/Card/Stakes/Scroll/Content/FREE")));
    ASSERT_TRUE(Ok(appB.WaitText(C + "ChallengeInvite/Card/Message",
                                 "alice_a challenged you to Practice Table (Free)")));
    ASSERT_TRUE(Ok(appB.Click(C + "ChallengeInvite/Card/Decline")));
    ASSERT_TRUE(Ok(appA.WaitInactive(C + "ChallengeWaiting")));

    // A's app is frozen until the server drops it; meanwhile A signs in on a second profile.
    ASSERT_TRUE(appA.Signal(SIGSTOP));
    ASSERT_TRUE(Ok(appB.WaitText(FriendsList + "alice_a/Status", "Offline", 40)));
    AppProcess& appA2 = Launch("a2");
    SignInToHome(appA2, a);
    ASSERT_TRUE(Ok(appB.WaitText(FriendsList + "alice_a/Status", "Online", 20)));
    // Thawed, the first profile's rejoin is refused: the dialog, then the login screen.
    ASSERT_TRUE(appA.Signal(SIGCONT));
    json w = appA.WaitText(Dialog + "Panel/Title", "Signed In Elsewhere", 40);
    ASSERT_TRUE(Ok(w)) << w.dump() << "\n" << appA.Log();
    EXPECT_EQ(appA.Text(Dialog + "Panel/Message"), "Your account was signed in on another device.");
    ASSERT_TRUE(Ok(appA.Click(Dialog + "Panel/Buttons/Confirm")));
    ASSERT_TRUE(Ok(appA.WaitActive(L + "LoginPanel/SignIn")));
    EXPECT_EQ(appA.Screen(), "Login");

    // Maintenance: both signed-in players go back to the boot screen, which shows it.
    ServerReply m = server->Admin("POST", "/admin/maintenance", json{{"maintenanceMode", true}}.dump());
    ASSERT_EQ(m.status, 200) << m.body;
    EXPECT_TRUE(Ok(appA2.WaitActive("LoadingCanvas/MaintenancePanel", 30))) << appA2.Log();
    EXPECT_TRUE(Ok(appB.WaitActive("LoadingCanvas/MaintenancePanel", 30))) << appB.Log();
    EXPECT_NE(appB.Log().find("[Presence] Kicked for maintenance — heading to Loading."), std::string::npos);
    EXPECT_EQ(appA2.Screen(), "Loading");
    EXPECT_EQ(appB.Screen(), "Loading");
}

}  // namespace
}  // namespace carrom::test
