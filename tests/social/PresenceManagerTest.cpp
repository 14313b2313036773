// PresenceManager against the reference server: the snapshot, one join for two calls, the
// rejoin schedule after the server closes the room or goes away, the handlers of a new room,
// and no rejoin after a log-out.
#include <gtest/gtest.h>

#include <fmt/format.h>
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
    const size_t rejoinsBefore = app->log().Count("[Presence] Rejoining in");
    const size_t failuresBefore = app->log().Count("[Presence] Connect failed");
    RoomClient thief(server.url().replace(0, 4, "ws"));
    auto stolen = JoinAs(thief, me.token, DeviceId::Get());
    ASSERT_TRUE(StepUntil([&] { return !presence->IsConnected(); }));
    const double lostAt = Time::realtimeSinceStartup;
    EXPECT_TRUE(presence->Status().empty());
    EXPECT_EQ(presence->StatusFor(me.userId), "offline");
    ASSERT_TRUE(StepUntil([&] { return connects == 2; })) << LogText();
    // Frames run on their own clock while the join talks to the server, so the join's length on it
    // follows the machine's load; what shows the schedule is one wait of 2 s and one attempt.
    EXPECT_GE(connectedAt - lostAt, 2.0 - 1e-6);
    EXPECT_EQ(app->log().Count("[Presence] Rejoining in 2.00s"), 1u) << LogText();
    EXPECT_EQ(app->log().Count("[Presence] Rejoining in") - rejoinsBefore, 1u) << LogText();
    EXPECT_EQ(app->log().Count("[Presence] Connect failed"), failuresBefore) << LogText();
    ASSERT_TRUE(StepUntil([&] { return presence->IsOnline(me.userId); }));

    // The server goes away: every attempt fails, and the waits grow by half up to 30 s. Each wait
    // runs from its "Rejoining" line to the attempt's failure, which adds the attempt itself.
    struct Wait {
        std::string line;
        double from = 0, to = -1;
    };
    std::vector<Wait> waits;
    size_t lines = app->log().Lines().size();
    server.Stop();
    ASSERT_TRUE(StepUntil(
        [&] {
            const auto& all = app->log().Lines();
            for (; lines < all.size(); ++lines) {
                const std::string& text = all[lines].text;
                if (text.starts_with("[Presence] Rejoining in"))
                    waits.push_back({text, Time::realtimeSinceStartup});
                else if (text.starts_with("[Presence] Connect failed") && !waits.empty() &&
                         waits.back().to < 0)
                    waits.back().to = Time::realtimeSinceStartup;
                if (waits.size() == 9 && waits.back().to >= 0) return true;  // the next wait starts at once
            }
            return false;
        },
        60))
        << waits.size() << " waits\n"
        << LogText();
    const double expected[] = {2, 3, 4.5, 6.75, 10.125, 15.1875, 22.78125, 30, 30};
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_EQ(waits[i].line, fmt::format("[Presence] Rejoining in {:.2f}s", expected[i])) << "wait " << i;
        EXPECT_GE(waits[i].to - waits[i].from, expected[i] - 1e-6) << "wait " << i;
        EXPECT_LT(waits[i].to - waits[i].from, expected[i] * 1.25) << "wait " << i;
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
