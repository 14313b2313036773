// PresenceManager against the reference server: the snapshot, one join for two calls, the
// rejoin schedule after the server closes the room or goes away, the handlers of a new room,
// and no rejoin after a log-out.
#include <gtest/gtest.h>

#include <thread>

#include "account/AccountTestApp.h"
#include "match/MatchRooms.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceId.h"
#include "social/PresenceManager.h"
#include "support/ReferenceServer.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;

class PresenceManagerTest : public AccountTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        ASSERT_EQ(server.Start(), "");
        UseServer(server.url(), server.anonKey());
        auth = CreateAuthManager();
        presence = &PresenceManager::Ensure();
        changed = presence->OnPresenceChanged.Subscribe([this] { ++changes; });
        connected = presence->OnConnected.Subscribe([this] {
            ++connects;
            connectedAt = Time::realtimeSinceStartup;
        });
    }

    // An account made straight through the server; returns its access token.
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

    void SignIn() {
        myToken = Register("+94770000001", "presenceme");
        OpResult r = Run(auth->SignInWithPhone("0770000001", "secret12"));
        ASSERT_TRUE(r.ok) << r.message;
        myId =
            json::parse(server.Admin("GET", "/admin/users/presenceme").body, nullptr, false).value("id", "");
        ASSERT_FALSE(myId.empty());
    }

    // Another connection to the presence room, pumped by the same frame loop.
    std::shared_ptr<Room<PresenceRoomState>> JoinAs(RoomClient& client, const std::string& token,
                                                    const std::string& deviceId) {
        RoomOptions o = {{MatchRooms::OptionToken, token}, {MatchRooms::OptionDeviceId, deviceId}};
        auto join = client.JoinOrCreate<PresenceRoomState>(MatchRooms::Presence, o);
        auto r = Run(std::move(join));
        EXPECT_TRUE(r.ok()) << r.error;
        return r.room;
    }

    bool StepUntil(const std::function<bool()>& done, double realSeconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            app->Step();
            PollHttp();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    std::string LogText() {
        std::string out;
        for (auto& l : app->log().Lines()) out += l.text + "\n";
        return out;
    }

    ReferenceServer server;
    AuthManager* auth = nullptr;
    PresenceManager* presence = nullptr;
    Subscription changed, connected;
    int changes = 0, connects = 0;
    double connectedAt = 0;
    std::string myToken, myId;
};

TEST_F(PresenceManagerTest, TwoConnectsJoinOnceAndTheSnapshotTellsWhoIsOnline) {
    EXPECT_FALSE(presence->IsOnline(""));
    EXPECT_EQ(presence->StatusFor(""), "offline");
    Run(presence->Connect());
    EXPECT_FALSE(presence->IsConnected()) << "no session, no join";

    SignIn();
    auto first = presence->Connect();
    auto second = presence->Connect();
    EXPECT_TRUE(second.Done()) << "the second returns while the first joins";
    Run(std::move(first));
    ASSERT_TRUE(presence->IsConnected()) << LogText();
    EXPECT_EQ(connects, 1);
    ASSERT_TRUE(StepUntil([&] { return presence->IsOnline(myId); }));
    EXPECT_EQ(presence->StatusFor(myId), "online");
    EXPECT_FALSE(presence->IsOnline("somebody-else"));
    EXPECT_EQ(presence->StatusFor("somebody-else"), "offline");

    const std::string otherToken = Register("+94770000002", "presenceother");
    RoomClient other(server.url().replace(0, 4, "ws"));
    auto otherRoom = JoinAs(other, otherToken, "other-device");
    ASSERT_TRUE(StepUntil([&] { return presence->Status().size() == 2; }));
    otherRoom->Leave();
    ASSERT_TRUE(StepUntil([&] { return presence->Status().size() == 1; }));
    EXPECT_GE(changes, 3);
}

TEST_F(PresenceManagerTest, AClosedRoomIsJoinedAgainAfterTwoSecondsThenAfterGrowingWaits) {
    SignIn();
    Run(presence->Connect());
    ASSERT_TRUE(presence->IsConnected());

    // The same device joining again takes the seat over: the server closes our connection.
    RoomClient thief(server.url().replace(0, 4, "ws"));
    auto stolen = JoinAs(thief, myToken, DeviceId::Get());
    ASSERT_TRUE(StepUntil([&] { return !presence->IsConnected(); }));
    const double lostAt = Time::realtimeSinceStartup;
    EXPECT_TRUE(presence->Status().empty());
    EXPECT_EQ(presence->StatusFor(myId), "offline");
    ASSERT_TRUE(StepUntil([&] { return connects == 2; })) << LogText();
    // The join itself takes some frames after the 2 s wait (over half a second on a loaded
    // machine under the sanitizers); a first wait of the next step, 3 s, would fail here.
    EXPECT_GE(connectedAt - lostAt, 2.0 - 1e-6);
    EXPECT_LT(connectedAt - lostAt, 3.0);
    ASSERT_TRUE(StepUntil([&] { return presence->IsOnline(myId); }));

    // The server goes away: every attempt fails, and the waits grow by half up to 30 s.
    server.Stop();
    ASSERT_TRUE(StepUntil([&] { return !presence->IsConnected(); }));
    std::vector<double> attempts;
    const double stoppedAt = Time::realtimeSinceStartup;
    size_t seen = app->log().Count("[Presence] Connect failed");
    ASSERT_TRUE(StepUntil(
        [&] {
            size_t now = app->log().Count("[Presence] Connect failed");
            if (now > seen) attempts.push_back(Time::realtimeSinceStartup), seen = now;
            return attempts.size() == 9;
        },
        60));
    const double expected[] = {2, 3, 4.5, 6.75, 10.125, 15.1875, 22.78125, 30, 30};
    double previous = stoppedAt;
    for (size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_NEAR(attempts[i] - previous, expected[i], 0.1) << "wait " << i;
        previous = attempts[i];
    }
}

TEST_F(PresenceManagerTest, ALogOutDisconnectsWithoutRejoining) {
    SignIn();
    Run(presence->Connect());
    ASSERT_TRUE(presence->IsConnected());
    auto leave = presence->Disconnect();
    auth->SignOut();
    Run(std::move(leave));
    EXPECT_FALSE(presence->IsConnected());
    ASSERT_TRUE(StepUntil([&] { return app->log().Contains("[Presence] Disconnected"); }));
    app->StepSeconds(5);
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(app->log().Contains("[Presence] Rejoining"));
}

}  // namespace
}  // namespace carrom::test
