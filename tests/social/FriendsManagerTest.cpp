// FriendsManager against a scripted local server: the kept list and its event, the error
// texts, what goes on the wire for outside text (escaped, one value), and the refresh after
// an accept that may fail on its own.
#include <gtest/gtest.h>

#include "social/FriendsManager.h"
#include "social/SocialTestApp.h"

namespace carrom::test {
namespace {

class FriendsManagerTest : public ScriptedSignInTest {
protected:
    void SetUp() override {
        ScriptedSignInTest::SetUp();
        friends = &FriendsManager::Ensure();
        // Counts the raises of the event, which lets a test tell a list that was replaced from one
        // that was left alone.
        changed = friends->OnFriendsChanged.Subscribe([this] { ++changes; });
    }

    FriendsManager* friends = nullptr;
    Subscription changed;
    int changes = 0;
};

// SignIn is not called here, so the manager has no session. Fetches report this in `error` and
// operations in `message`, and the request count of zero shows that the check comes before
// anything is sent.
TEST_F(FriendsManagerTest, WithoutASessionEveryCallFailsAndSendsNothing) {
    EXPECT_EQ(Run(friends->FetchFriends()).error, "Not authenticated");
    EXPECT_EQ(Run(friends->SearchUsers("amir")).error, "Not authenticated");
    EXPECT_EQ(Run(friends->SendRequestByCode("ABC123")).message, "Not authenticated");
    EXPECT_EQ(Run(friends->RemoveFriend("u2")).message, "Not authenticated");
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(changes, 0);
}

TEST_F(FriendsManagerTest, TheFriendListIsKeptAndAnEmptyBodyMeansNoFriends) {
    SignIn();
    // "extra" is a key the client does not need, included to show that unknown keys do not spoil
    // the reading.
    server.Json("GET", "/friends", 200,
                R"({"friendCode":"K7Q2","pendingIncomingCount":3,"extra":1,
                    "friends":[{"id":"u2","username":"amir","elo":1450,"level":4,"coins":120}]})");
    auto list = Run(friends->FetchFriends());
    ASSERT_TRUE(list) << list.error;
    ASSERT_EQ(friends->CachedFriends().size(), 1u);
    EXPECT_EQ(friends->CachedFriends()[0].username, "amir");
    EXPECT_EQ(friends->CachedFriends()[0].elo, 1450);
    EXPECT_EQ(friends->MyFriendCode(), "K7Q2");
    EXPECT_EQ(friends->PendingIncomingCount(), 3);
    EXPECT_EQ(changes, 1);
    // "acc-1" is the access token scripted by SignIn, so the call uses the restored session.
    EXPECT_EQ(server.RequestsTo("GET", "/friends").at(0).Header("Authorization"), "Bearer acc-1");

    // An unreadable body keeps the cache and raises nothing.
    server.Json("GET", "/friends", 200, "<html>oops</html>");
    // The status is 200, so the failure comes from parsing alone. The cache has to be replaced
    // only after the whole body was read, or the old friend would be lost here.
    EXPECT_EQ(Run(friends->FetchFriends()).error, "Couldn't read the friends list");
    EXPECT_EQ(friends->CachedFriends().size(), 1u);
    EXPECT_EQ(changes, 1);

    // Unlike the page above, "{}" is a readable object. Its missing keys count as an empty list,
    // an empty code and zero, so the cache is cleared and the event raised a second time.
    server.Json("GET", "/friends", 200, "{}");
    ASSERT_TRUE(Run(friends->FetchFriends()));
    EXPECT_TRUE(friends->CachedFriends().empty());
    EXPECT_EQ(friends->MyFriendCode(), "");
    EXPECT_EQ(friends->PendingIncomingCount(), 0);
    EXPECT_EQ(changes, 2);
}

// Each body goes through one operation and two fetches, since all three must pick their text in
// the same way: a non-empty "error" in a JSON object is shown as it is, and anything else gives
// the plain sentence, so that no markup or blank message reaches the player.
TEST_F(FriendsManagerTest, FailuresShowTheServersErrorTextOrAPlainOne) {
    SignIn();
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string expected;
    } cases[] = {
        {"JSON error", 404, R"({"error":"User not found"})", "User not found"},
        {"HTML page", 500, "<html><body>Bad gateway</body></html>", "Something went wrong"},
        {"empty error", 409, R"({"error":""})", "Something went wrong"},
        {"other key only", 400, R"({"message":"nope"})", "Something went wrong"},
        {"empty body", 502, "", "Something went wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripting a route again replaces its answer, so each case starts with its own status and
        // body on all three.
        server.Json("POST", "/friends/requests", c.status, c.body);
        server.Json("GET", "/friends/search", c.status, c.body);
        server.Json("GET", "/friends/requests", c.status, c.body);
        EXPECT_EQ(Run(friends->SendRequestByUsername("amir")).message, c.expected);
        EXPECT_EQ(Run(friends->SearchUsers("am")).error, c.expected);
        EXPECT_EQ(Run(friends->FetchIncomingRequests()).error, c.expected);
    }
    // Lists missing from a success answer read as empty.
    server.Json("GET", "/friends/requests", 200, "{}");
    auto requests = Run(friends->FetchIncomingRequests());
    ASSERT_TRUE(requests);
    EXPECT_TRUE(requests->empty());
    server.Json("GET", "/friends/requests", 200, R"({"requests":[{"requestId":"r1"}]})");
    requests = Run(friends->FetchIncomingRequests());
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->size(), 1u);
    // The request has an id but no sender. It stays in the list, and `hasFrom` tells the caller
    // not to rely on the sender's fields.
    EXPECT_FALSE((*requests)[0].hasFrom);
}

TEST_F(FriendsManagerTest, OutsideTextReachesTheServerAsOneEscapedValue) {
    SignIn();
    server.Json("POST", "/friends/requests", 201, R"({"requestId":"r1","status":"pending"})");
    server.Json("GET", "/friends/search", 200, R"({"results":[]})");
    // Neither byte can occur in UTF-8. Each becomes one U+FFFD, written EF BF BD, so two bad bytes
    // give two replacement characters; the JSON library's default would be to throw when it writes
    // such a string.
    const std::string invalidUtf8 = "bad\xff\xfe";
    // The first name has characters that JSON must escape and some that matter in a query; the
    // second shows that long text is not cut.
    const std::string names[] = {"say \"hi\"\\ \n\r & = ?", std::string(10000, 'x'), invalidUtf8};
    for (const std::string& name : names) {
        server.ClearRequests();
        ASSERT_TRUE(Run(friends->SendRequestByUsername(name)).ok);
        auto sent = server.RequestsTo("POST", "/friends/requests");
        ASSERT_EQ(sent.size(), 1u);
        // Parsing without exceptions turns a broken body into a failed assertion that prints it,
        // rather than a throw.
        auto body = nlohmann::json::parse(sent[0].body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << sent[0].body;
        // One key means that the quotes in the name did not end the string and add a field of
        // their own.
        EXPECT_EQ(body.size(), 1u);
        if (name == invalidUtf8)
            EXPECT_EQ(body.value("username", ""), "bad\xEF\xBF\xBD\xEF\xBF\xBD") << "replacement characters";
        else
            EXPECT_EQ(body.value("username", ""), name);
        EXPECT_EQ(sent[0].Header("Content-Type"), "application/json");
    }
    server.ClearRequests();
    // The code goes out as typed, with its spaces and ampersand; nothing is trimmed or
    // percent-encoded in a JSON body.
    ASSERT_TRUE(Run(friends->SendRequestByCode(" A&B ")).ok);
    EXPECT_EQ(nlohmann::json::parse(server.RequestsTo("POST", "/friends/requests")[0].body),
              (nlohmann::json{{"code", " A&B "}}));

    ASSERT_TRUE(Run(friends->SearchUsers("a b&q=2\"")));
    // In a query the space becomes %20, "&" %26, "=" %3D and the quote %22. Left as it was, "&q=2"
    // would be read as a second parameter.
    EXPECT_EQ(server.RequestsTo("GET", "/friends/search").at(0).query, "q=a%20b%26q%3D2%22");

    // Ids from outside cannot climb or change the path.
    server.Json("DELETE", "/friends/..%2Fusers%2Fme", 200, R"({"ok":true})");
    server.Json("GET", "/friends", 200, "{}");
    ASSERT_TRUE(Run(friends->RemoveFriend("../users/me")).ok);
    EXPECT_EQ(server.RequestsTo("DELETE", "/friends/..%2Fusers%2Fme").size(), 1u);
}

// The accept and the read of the list after it are two requests. Once the first has succeeded the
// friendship exists on the server, so a failure of the second is only logged and the result stays
// ok.
TEST_F(FriendsManagerTest, AnAcceptSucceedsEvenWhenTheRefreshAfterItFails) {
    SignIn();
    // The space in the id "r 1" is sent as %20.
    server.Json("POST", "/friends/requests/r%201/accept", 200, R"({"ok":true})");
    server.Json("GET", "/friends", 503, R"({"error":"busy"})");
    OpResult r = Run(friends->AcceptRequest("r 1"));
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(server.RequestsTo("POST", "/friends/requests/r%201/accept").at(0).body, "{}");
    EXPECT_EQ(server.RequestsTo("GET", "/friends").size(), 1u) << "the list was read again";
    EXPECT_TRUE(app->log().Contains("[Friends] Accepted, but refreshing the friend list failed: busy"));

    server.Json("POST", "/friends/requests/r2/decline", 404, R"({"error":"Friend request not found"})");
    EXPECT_EQ(Run(friends->DeclineRequest("r2")).message, "Friend request not found");
    // The requests were not cleared since the accept, so the count of one is that earlier read.
    EXPECT_EQ(server.RequestsTo("GET", "/friends").size(), 1u) << "no refresh after a decline";
}

}  // namespace
}  // namespace carrom::test
