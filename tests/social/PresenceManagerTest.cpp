// PresenceManager against the reference server: the snapshot, one join for two calls, the
// rejoin schedule after the server closes the room or goes away, the handlers of a new room,
// and no rejoin after a log-out.
#include <gtest/gtest.h>

#include <thread>

#include "match/MatchRooms.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceId.h"
#include "social/PresenceManager.h"
#include "social/SocialTestApp.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;

class PresenceManagerTest : public ServerSignInTest {
protected:
    void SetUp() override {
        ServerSignInTest::SetUp();
        presence = &PresenceManager::Ensure();
        changed = presence->OnPresenceChanged.Subscribe([this] { ++changes; });
        connected = presence->OnConnected.Subscribe([this] {
            ++connects;
            connectedAt = Time::realtimeSinceStartup;
        });
    }

    void SignIn() {
        me = Register("presenceme");
        ASSERT_NO_FATAL_FAILURE(ServerSignInTest::SignIn(me));
        ASSERT_FALSE(me.userId.empty());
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

    std::string LogText() {
        std::string out;
        for (auto& l : app->log().Lines()) out += l.text + "\n";
        return out;
    }

    PresenceManager* presence = nullptr;
    Subscription changed, connected;
    int changes = 0, connects = 0;
    double connectedAt = 0;
    Account me;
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
    ASSERT_TRUE(StepUntil([&] { return presence->IsOnline(me.userId); }));
    EXPECT_EQ(presence->StatusFor(me.userId), "online");
    EXPECT_FALSE(presence->IsOnline("somebody-else"));
    EXPECT_EQ(presence->StatusFor("somebody-else"), "offline");

    const std::string otherToken = Register("presenceother").token;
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
    auto stolen = JoinAs(thief, me.token, DeviceId::Get());
    ASSERT_TRUE(StepUntil([&] { return !presence->IsConnected(); }));
    const double lostAt = Time::realtimeSinceStartup;
    EXPECT_TRUE(presence->Status().empty());
    EXPECT_EQ(presence->StatusFor(me.userId), "offline");
    ASSERT_TRUE(StepUntil([&] { return connects == 2; })) << LogText();
    // The join itself takes some frames after the 2 s wait (over half a second on a loaded
    // machine under the sanitizers); a first wait of the next step, 3 s, would fail here.
    EXPECT_GE(connectedAt - lostAt, 2.0 - 1e-6);
    EXPECT_LT(connectedAt - lostAt, 3.0);
    ASSERT_TRUE(StepUntil([&] { return presence->IsOnline(me.userId); }));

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
