// ChallengeManager against the reference server, the friend on a second presence connection
// held by the test: a cancel before the server's acknowledgement, a second challenge while
// one is pending, the countdown that leaves the end to the server, and a refusal before any
// acknowledgement.
#include <gtest/gtest.h>

#include <thread>

#include "match/MatchRooms.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "social/ChallengeManager.h"
#include "social/FriendsScreens.h"
#include "social/PresenceManager.h"
#include "social/SocialTestApp.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;
const std::string Canvas = "ChallengeCanvas/";

class ChallengeManagerTest : public ServerSignInTest {
protected:
    // Makes three accounts, of which only "friendly" becomes a friend, through a request and its
    // acceptance over the API; "stranger" stays unrelated for the refusal test. The player's own
    // presence is connected before the friend's client joins the same kind of room, and from then
    // on the friend's messages are recorded by type.
    void SetUp() override {
        ServerSignInTest::SetUp();
        me = Register("challenger");
        friendly = Register("friendly");
        stranger = Register("stranger");
        ASSERT_EQ(
            server.Request("POST", "/friends/requests", json{{"username", "friendly"}}.dump(), Bearer(me))
                .status,
            201);
        // The request's id is known only to the server, so it is read back from the receiver's
        // list before it can be accepted.
        json requests = json::parse(server.Request("GET", "/friends/requests", "", Bearer(friendly)).body);
        server.Request("POST",
                       "/friends/requests/" + requests["requests"][0].value("requestId", "") + "/accept",
                       "{}", Bearer(friendly));
        ASSERT_NO_FATAL_FAILURE(SignIn(me));
        Run(PresenceManager::Ensure().Connect());
        ASSERT_TRUE(PresenceManager::Instance->IsConnected());
        manager = EnsureChallengeManager();
        app->Step(2);  // Start registers the handlers on the joined room

        RoomOptions o = {{MatchRooms::OptionToken, friendly.token},
                         {MatchRooms::OptionDeviceId, "friend-device"}};
        friendClient = std::make_unique<RoomClient>("ws://127.0.0.1:" + std::to_string(server.port()));
        auto join = friendClient->JoinOrCreate<PresenceRoomState>(MatchRooms::Presence, o);
        auto joined = Run(std::move(join));
        ASSERT_TRUE(joined.ok()) << joined.error;
        friendRoom = joined.room;
        friendRoom->OnAnyMessage(
            [this](const std::string& type, const MsgPackValue&) { friendGot.push_back(type); });
    }

    std::string IdOf(const std::string& username) {
        return json::parse(server.Admin("GET", "/admin/users/" + username).body, nullptr, false)
            .value("id", "");
    }

    // True only if the object exists and it and its parents are active, so a panel that has not
    // been built counts as hidden.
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
    // The list is not cleared between checks, so this tells whether a message of the type has come
    // at any time since the friend joined.
    bool FriendGot(const std::string& type) {
        return std::find(friendGot.begin(), friendGot.end(), type) != friendGot.end();
    }

    ChallengeManager* manager = nullptr;
    Account me, friendly, stranger;
    std::unique_ptr<RoomClient> friendClient;
    std::shared_ptr<Room<PresenceRoomState>> friendRoom;
    std::vector<std::string> friendGot;
};

TEST_F(ChallengeManagerTest, ACancelBeforeTheAcknowledgementIsSentOnceItArrives) {
    ChallengeAt(IdOf("friendly"), "BRONZE");
    ASSERT_TRUE(Active("ChallengeWaiting"));
    // Called straight after the click, with no frame between, so there is no challenge id to
    // cancel yet. The manager notes the wish, hides the panel and sends the cancel once the
    // acknowledgement brings the id; the friend's "challenge_cancelled" proves that it went out.
    manager->CancelOutgoingChallenge();
    EXPECT_FALSE(Active("ChallengeWaiting")) << "hidden at once";
    EXPECT_TRUE(manager->CancelRequestedBeforeAck());
    ASSERT_TRUE(StepUntil([&] { return FriendGot("challenge_cancelled"); }));
    // The late acknowledgement must not bring the challenge back: no id is kept and the label
    // stays empty.
    EXPECT_TRUE(manager->OutgoingChallengeId().empty());
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Countdown"), "") << "no countdown started";
}

TEST_F(ChallengeManagerTest, ASecondChallengeWaitsForTheFirstAndTheCountdownLeavesTheEndToTheServer) {
    ChallengeAt(IdOf("friendly"), "BRONZE");
    // The id arrives with the acknowledgement, and the countdown is set by then. The text rounds
    // up, so it still reads "30s" when a frame has already taken a little off.
    ASSERT_TRUE(StepUntil([&] { return !manager->OutgoingChallengeId().empty(); }));
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Countdown"), "30s");
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Message"), "Waiting for friendly to respond…");

    // The refusal happens inside the call, so the log and the hidden picker can be checked without
    // stepping a frame.
    manager->StartChallenge(IdOf("friendly"), "friendly");
    EXPECT_TRUE(app->log().Contains(
        "[Challenge] Already have an outstanding challenge — wait for it to resolve first."));
    EXPECT_FALSE(Active("StakePicker"));

    // Game time runs out long before the server's clock does: "0s", and the panel stays.
    app->StepSeconds(30.5);
    EXPECT_EQ(TextOf("ChallengeWaiting/Card/Countdown"), "0s");
    EXPECT_TRUE(Active("ChallengeWaiting"));
    // At "0s" the challenge is still open on the server and its id is still held, so a cancel goes
    // through and reaches the friend.
    manager->CancelOutgoingChallenge();
    ASSERT_TRUE(StepUntil([&] { return FriendGot("challenge_cancelled"); }));
}

TEST_F(ChallengeManagerTest, ARefusalBeforeTheAcknowledgementClosesTheWaitingPanel) {
    ChallengeAt(IdOf("stranger"), "BRONZE");  // not a friend: refused with no challenge id
    ASSERT_TRUE(Active("ChallengeWaiting"));
    // The panel opens on the click, before the server has judged the challenge, so it has to be
    // closed by the refusal. As there is no id to match, the manager must accept one that names
    // none while its challenge is unacknowledged.
    ASSERT_TRUE(StepUntil([&] { return !Active("ChallengeWaiting"); }));
    EXPECT_TRUE(app->log().Contains("[Challenge] Invite failed: not_friends"));
    // The target is cleared as well, so nothing of the refused challenge remains pending.
    EXPECT_TRUE(manager->OutgoingTarget().empty());
    EXPECT_FALSE(FriendGot("challenge_invite"));
}

}  // namespace
}  // namespace carrom::test
