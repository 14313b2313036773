// ChallengeManager against the reference server, the friend on a second presence connection
// held by the test: a cancel before the server's acknowledgement, a second challenge while
// one is pending, the countdown that leaves the end to the server, and a refusal before any
// acknowledgement.
#include <gtest/gtest.h>

#include <thread>

#include "account/AccountTestApp.h"
#include "match/MatchRooms.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "social/ChallengeManager.h"
#include "social/FriendsScreens.h"
#include "social/PresenceManager.h"
#include "support/ReferenceServer.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;
const std::string Canvas = "ChallengeCanvas/";

class ChallengeManagerTest : public AccountTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        ASSERT_EQ(server.Start(), "");
        UseServer(server.url(), server.anonKey());
        auth = CreateAuthManager();
        myToken = Register("+94770000011", "challenger");
        friendToken = Register("+94770000012", "friendly");
        strangerToken = Register("+94770000013", "stranger");
        ASSERT_EQ(server
                      .Request("POST", "/friends/requests", json{{"username", "friendly"}}.dump(),
                               {{"Authorization", "Bearer " + myToken}})
                      .status,
                  201);
        json requests = json::parse(
            server.Request("GET", "/friends/requests", "", {{"Authorization", "Bearer " + friendToken}})
                .body);
        server.Request("POST",
                       "/friends/requests/" + requests["requests"][0].value("requestId", "") + "/accept",
                       "{}", {{"Authorization", "Bearer " + friendToken}});
        OpResult r = Run(auth->SignInWithPhone("0770000011", "secret12"));
        ASSERT_TRUE(r.ok) << r.message;
        Run(PresenceManager::Ensure().Connect());
        ASSERT_TRUE(PresenceManager::Instance->IsConnected());
        manager = EnsureChallengeManager();
        app->Step(2);  // Start registers the handlers on the joined room

        RoomOptions o = {{MatchRooms::OptionToken, friendToken},
                         {MatchRooms::OptionDeviceId, "friend-device"}};
        friendClient = std::make_unique<RoomClient>("ws://127.0.0.1:" + std::to_string(server.port()));
        auto join = friendClient->JoinOrCreate<PresenceRoomState>(MatchRooms::Presence, o);
        auto joined = Run(std::move(join));
        ASSERT_TRUE(joined.ok()) << joined.error;
        friendRoom = joined.room;
        friendRoom->OnAnyMessage(
            [this](const std::string& type, const MsgPackValue&) { friendGot.push_back(type); });
    }

    std::string Register(const std::string& e164, const std::string& username) {
        const std::vector<std::pair<std::string, std::string>> key = {{"apikey", server.anonKey()}};
        server.Request("POST", "/auth/v1/signup", json{{"phone", e164}, {"password", "secret12"}}.dump(),
                       key);
        ServerReply v = server.Request(
            "POST", "/auth/v1/verify",
            json{{"phone", e164}, {"token", server.DevSmsCode(e164).value_or("")}, {"type", "sms"}}.dump(),
            key);
        std::string token = json::parse(v.body, nullptr, false).value("access_token", "");
        server.Request("POST", "/users", json{{"username", username}}.dump(),
                       {{"Authorization", "Bearer " + token}});
        return token;
    }
    std::string IdOf(const std::string& username) {
        return json::parse(server.Admin("GET", "/admin/users/" + username).body, nullptr, false)
            .value("id", "");
    }

    bool StepUntil(const std::function<bool()>& done, double realSeconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            app->Step();
            PollHttp();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    bool Active(const std::string& path) {
        GameObject* g = GameObject::Find(Canvas + path);
        return g && g->activeInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        GameObject* g = GameObject::Find(Canvas + path);
        Text* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // Opens the picker for the friend and presses the stake's row.
    void ChallengeAt(const std::string& userId, const std::string& stake) {
        manager->StartChallenge(userId, "friendly");
        const std::string row = "StakePicker/Card/Stakes/Scroll/Content/" + stake;
        ASSERT_TRUE(StepUntil([&] { return Active(row); }));
        GameObject::Find(Canvas + row)->GetComponent<Button>()->onClick.Raise();
    }
    bool FriendGot(const std::string& type) {
        return std::find(friendGot.begin(), friendGot.end(), type) != friendGot.end();
    }

    ReferenceServer server;
    AuthManager* auth = nullptr;
    ChallengeManager* manager = nullptr;
    std::string myToken, friendToken, strangerToken;
    std::unique_ptr<RoomClient> friendClient;
    std::shared_ptr<Room<PresenceRoomState>> friendRoom;
    std::vector<std::string> friendGot;
};

TEST_F(ChallengeManagerTest, ACancelBeforeTheAcknowledgementIsSentOnceItArrives) {
    ChallengeAt(IdOf("friendly"), "BRONZE");
    ASSERT_TRUE(Active("ChallengeWaiting"));
    manager->CancelOutgoingChallenge();
    EXPECT_FALSE(Active("ChallengeWaiting")) << "hidden at once";
    EXPECT_TRUE(manager->CancelRequestedBeforeAck());
    ASSERT_TRUE(StepUntil([&] { return FriendGot("challenge_cancelled"); }));
    EXPECT_TRUE(manager->OutgoingChallengeId().empty());
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Countdown"), "") << "no countdown started";
}

TEST_F(ChallengeManagerTest, ASecondChallengeWaitsForTheFirstAndTheCountdownLeavesTheEndToTheServer) {
    ChallengeAt(IdOf("friendly"), "BRONZE");
    ASSERT_TRUE(StepUntil([&] { return !manager->OutgoingChallengeId().empty(); }));
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Countdown"), "30s");
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Message"), "Waiting for friendly to respond…");

    manager->StartChallenge(IdOf("friendly"), "friendly");
    EXPECT_TRUE(app->log().Contains(
        "[Challenge] Already have an outstanding challenge — wait for it to resolve first."));
    EXPECT_FALSE(Active("StakePicker"));

    // Game time runs out long before the server's clock does: "0s", and the panel stays.
    app->StepSeconds(30.5);
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Countdown"), "0s");
    EXPECT_TRUE(Active("ChallengeWaiting"));
    manager->CancelOutgoingChallenge();
    ASSERT_TRUE(StepUntil([&] { return FriendGot("challenge_cancelled"); }));
}

TEST_F(ChallengeManagerTest, ARefusalBeforeTheAcknowledgementClosesTheWaitingPanel) {
    ChallengeAt(IdOf("stranger"), "BRONZE");  // not a friend: refused with no challenge id
    ASSERT_TRUE(Active("ChallengeWaiting"));
    ASSERT_TRUE(StepUntil([&] { return !Active("ChallengeWaiting"); }));
    EXPECT_TRUE(app->log().Contains("[Challenge] Invite failed: not_friends"));
    EXPECT_TRUE(manager->OutgoingTarget().empty());
    EXPECT_FALSE(FriendGot("challenge_invite"));
}

}  // namespace
}  // namespace carrom::test
