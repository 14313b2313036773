// The striker shop's rules: error texts, the skin images by code, the selection after a
// re-render, and EquipmentManager's optimistic purchase and equip against a scripted server
// that accepts or refuses (each refusal rolls back only what it changed).
#include <gtest/gtest.h>

#include "account/AccountTestApp.h"
#include "account/AmountFormatter.h"
#include "account/ScriptedServer.h"
#include "cosmetics/EquipmentManager.h"
#include "cosmetics/EquipmentUI.h"
#include "cosmetics/StrikerSkinCatalog.h"
#include "platform/core/Scheduler.h"
#include "platform/render/Texture.h"

namespace carrom::test {
namespace {

// Checks the shop in two layers. Table tests call the plain functions for error text, skin lookup
// and selection with no server at all. The EquipmentManagerTest cases sign in against a scripted
// server, fetch a catalogue to fill the manager's cache, then call Purchase or Equip. Those calls
// change the cache and return at once, while the request runs in the background; Settle waits for
// it. Checks before Settle therefore see the optimistic state, and checks after it see what the
// server's answer left.
constexpr const char* AnonKey = "shop-test-anon-key";

// The name simply repeats the code; fields not set here, such as the price, keep the defaults of
// StrikerDto.
StrikerDto Entry(std::string code, bool owned = false, bool equipped = false) {
    StrikerDto d;
    d.code = std::move(code);
    d.name = d.code;
    d.owned = owned;
    d.equipped = equipped;
    return d;
}

// Only insufficient_funds is turned into a sentence, built from its two amounts; other error texts
// pass through unchanged. An empty or absent error, a body that isn't JSON and an empty body all
// give the general message. The second case spells out 25,000 and 1,500, so the formatter isn't
// only compared with itself.
TEST(StrikerErrorText, FromTheServersBody) {
    struct Case {
        const char* body;
        std::string expected;
    } cases[] = {
        {R"({"error":"insufficient_funds","needed":500,"have":120})",
         "You need " + AmountFormatter::Format(500) + " coins but have " + AmountFormatter::Format(120) +
             "."},
        {R"({"error":"insufficient_funds","needed":25000,"have":1500})",
         "You need 25,000 coins but have 1,500."},
        {R"({"error":"Already owned"})", "Already owned"},
        {R"({"error":""})", "Something went wrong"},
        {R"({"message":"only a message"})", "Something went wrong"},
        {"<html>502</html>", "Something went wrong"},
        {"", "Something went wrong"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EquipmentManager::ErrorText(std::string_view(c.body)), c.expected) << c.body;
}

TEST(StrikerSkinCatalog, ExactCodesGetTheirImageOthersTheFallback) {
    auto pic = [](const char* name) {
        // One white pixel is enough, since the tests tell sprites apart by name.
        auto s = Sprite::Create(Texture::FromPixels(1, 1, std::vector<std::uint8_t>(4, 255), name), 100,
                                {0.5f, 0.5f});
        s->name = name;
        return s;
    };
    StrikerSkinCatalog c;
    // The repeated code shows that the first entry wins, and the null sprite that an entry without
    // an image counts as not found.
    c.entries = {{"ocean", pic("ocean")}, {"blank", nullptr}, {"ocean", pic("second ocean")}};
    c.fallbackSprite = pic("fallback");
    struct Case {
        const char* code;
        bool found;
        const char* image;
    } cases[] = {{"ocean", true, "ocean"},
                 {"Ocean", false, "fallback"},
                 {"blank", false, "fallback"},
                 {"missing", false, "fallback"},
                 {"", false, "fallback"}};
    for (const Case& k : cases) {
        std::shared_ptr<Sprite> s;
        EXPECT_EQ(c.TryGetSprite(k.code, s), k.found) << k.code;
        // A false result still fills the output with the fallback, so a caller can draw it without
        // checking the return value.
        ASSERT_TRUE(s) << k.code;
        EXPECT_EQ(s->name, k.image) << k.code;
        EXPECT_EQ(c.SpriteFor(k.code)->name, k.image) << k.code;
    }
}

TEST(EquipmentSelection, AfterARenderStaysOnTheCodeElseTheEquippedElseTheFirst) {
    // The equipped entry sits in the middle, at index 1, so falling back to it can't be mistaken
    // for falling back to the first or staying on "ember" at index 2.
    const std::vector<StrikerDto> shown = {Entry("classic", true), Entry("ocean", true, true),
                                           Entry("ember")};
    struct Case {
        std::vector<StrikerDto> shown;
        const char* remembered;
        int expected;
    } cases[] = {
        {shown, "ember", 2},                              // still there
        {shown, "gone", 1},                               // gone: the equipped one
        {shown, "", 1},                                   // nothing selected yet
        {{Entry("classic"), Entry("ocean")}, "gone", 0},  // none equipped: the first
        {{}, "ember", -1},                                // empty catalogue
    };
    for (const Case& c : cases)
        EXPECT_EQ(EquipmentUI::ChooseSelection(c.shown, c.remembered), c.expected) << c.remembered;
}

class EquipmentManagerTest : public AccountTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        UseServer(server.Origin(), AnonKey);
        auth = CreateAuthManager();
        // The answers have to be in place before the sign-in below, which trades the stored ref-1
        // for the access token acc-1 that later requests carry.
        server.Json("GET", "/rooms", 200, R"({"rooms":[]})");
        server.Json("GET", "/users/me", 200, R"({"username":"neo","coins":300})");
        server.Json(
            "POST", "/auth/v1/token", 200,
            R"({"access_token":"acc-1","refresh_token":"ref-2","expires_in":3600,"user":{"phone":"94771234567"}})");
        SecureStore::Set(AuthManager::RefreshTokenKey, "ref-1");
        ASSERT_TRUE(Run(auth->TryAutoSignIn()));
        manager = EquipmentManager::Ensure();
        // Lets requests started by the sign-in finish, so they don't mix with those a test counts.
        Settle();
    }
    void Settle() {
        // Both counts are needed: a task between two requests has none in flight, yet isn't done.
        Pump([] { return Scheduler::Get().FreeTasks() == 0 && HttpRequestsInFlight() == 0; });
    }
    void Catalog(const std::string& strikers) {
        // Takes the bare array and wraps it as the server does. Calling it again changes what
        // later reads get, but not what the manager has already cached.
        server.Json("GET", "/strikers", 200, R"({"strikers":)" + strikers + "}");
    }
    std::string Equipped() const { return manager->EquippedCode(); }
    bool Owned(const std::string& code) const {
        for (auto& s : manager->CachedStrikers)
            if (s.code == code) return s.owned;
        // A code missing from the cache also reads as not owned.
        return false;
    }

    ScriptedServer server;
    AuthManager* auth = nullptr;
    EquipmentManager* manager = nullptr;
};

TEST_F(EquipmentManagerTest, TheCatalogueReplacesTheCacheAndAnUnreadableOneIsRefused) {
    Catalog(R"([{"code":"classic","owned":true,"equipped":true},{"code":"ocean","price":200}])");
    int changes = 0;
    Subscription s = manager->OnStrikersChanged.Subscribe([&] { ++changes; });
    auto r = Run(manager->FetchCatalog());
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.strikers.size(), 2u);
    EXPECT_EQ(r.strikers[1].price, 200);
    EXPECT_EQ(changes, 1);
    // The catalogue is asked for with the access token from the sign-in.
    EXPECT_EQ(server.RequestsTo("GET", "/strikers")[0].Header("Authorization"), "Bearer acc-1");

    // The status is still 200, so the failure has to come from reading the body.
    server.Json("GET", "/strikers", 200, "not json");
    r = Run(manager->FetchCatalog());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Couldn't read the striker catalog");
    EXPECT_EQ(manager->CachedStrikers.size(), 2u) << "a failed read keeps the copy";
}

TEST_F(EquipmentManagerTest, LocalChecksRefuseWithoutARequest) {
    Catalog(R"([{"code":"classic","owned":true,"equipped":true},{"code":"ocean"}])");
    Run(manager->FetchCatalog());
    // Drops the sign-in and catalogue requests, so the count at the end covers only the calls
    // below.
    server.ClearRequests();
    struct Case {
        bool purchase;
        const char* code;
        OpResult expected;
    } cases[] = {
        {true, "classic", OpResult::Fail("Already owned")},
        {true, "nope", OpResult::Fail("Unknown striker")},
        {false, "ocean", OpResult::Fail("You don't own this striker")},
        {false, "nope", OpResult::Fail("Unknown striker")},
        {false, "classic", OpResult::Ok()},  // already equipped: nothing to send
    };
    for (const Case& c : cases) {
        // The results come back directly, judged from the cached catalogue alone. Equipping what
        // is already equipped succeeds, unlike buying what is already owned.
        OpResult r = c.purchase ? manager->Purchase(c.code) : manager->Equip(c.code);
        EXPECT_EQ(r.ok, c.expected.ok) << c.code;
        EXPECT_EQ(r.message, c.expected.message) << c.code;
    }
    // A request sent by mistake would leave in the background, so it gets the chance to before the
    // count.
    Settle();
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(EquipmentManagerTest, ARefusedPurchaseRollsBackAndSaysWhy) {
    Catalog(R"([{"code":"classic","owned":true,"equipped":true},{"code":"ocean","price":500}])");
    Run(manager->FetchCatalog());
    server.Json("POST", "/strikers/ocean/purchase", 400,
                R"({"error":"insufficient_funds","needed":500,"have":120})");
    std::vector<std::pair<std::string, std::string>> failures;
    Subscription s = manager->OnActionFailed.Subscribe(
        [&](const std::string& code, const std::string& error) { failures.emplace_back(code, error); });
    // Ok here means only that the local checks passed. The server's refusal arrives later, through
    // OnActionFailed.
    EXPECT_TRUE(manager->Purchase("ocean").ok);
    EXPECT_TRUE(Owned("ocean")) << "optimistic";
    Settle();
    EXPECT_FALSE(Owned("ocean"));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, "ocean");
    EXPECT_EQ(failures[0].second, "You need 500 coins but have 120.");
    EXPECT_EQ(server.RequestsTo("POST", "/strikers/ocean/purchase")[0].body, "{}");
}

TEST_F(EquipmentManagerTest, AnAcceptedPurchaseReadsTheCatalogueAndTheWalletAgain) {
    Catalog(R"([{"code":"classic","owned":true,"equipped":true},{"code":"ocean","price":200}])");
    Run(manager->FetchCatalog());
    server.Json("POST", "/strikers/ocean/purchase", 200, R"({"ok":true})");
    // Scripted after the first fetch: the cache still shows ocean as not owned, so the purchase
    // passes the local check, and only the read after it finds ocean owned.
    Catalog(R"([{"code":"classic","owned":true,"equipped":true},{"code":"ocean","owned":true}])");
    server.Json("GET", "/users/me", 200, R"({"username":"neo","coins":100})");
    server.ClearRequests();
    EXPECT_TRUE(manager->Purchase("ocean").ok);
    Settle();
    EXPECT_TRUE(Owned("ocean"));
    // Requests were cleared before the purchase, so this one is the read that follows it.
    EXPECT_EQ(server.RequestsTo("GET", "/strikers").size(), 1u);
    // The 300 coins from the sign-in less the price of 200, taken from the second /users/me
    // answer.
    EXPECT_EQ(auth->Coins(), 100);
}

TEST_F(EquipmentManagerTest, ARefusedEquipPutsBackWhatWasEquippedBefore) {
    struct Case {
        const char* catalog;
        const char* before;  // "" when nothing was equipped
    } cases[] = {
        {R"([{"code":"a","owned":true,"equipped":true},{"code":"b","owned":true}])", "a"},
        {R"([{"code":"a","owned":true},{"code":"b","owned":true}])", ""},
    };
    server.Json("POST", "/strikers/b/equip", 403, R"({"error":"You don't own this striker"})");
    for (const Case& c : cases) {
        Catalog(c.catalog);
        // Each case starts from its own catalogue, which replaces the cache the case before it
        // left.
        Run(manager->FetchCatalog());
        EXPECT_TRUE(manager->Equip("b").ok);
        EXPECT_EQ(Equipped(), "b") << "optimistic";
        Settle();
        // The rollback restores the earlier state exactly: "a" in the first case, and nothing
        // equipped in the second rather than some default.
        EXPECT_EQ(Equipped(), c.before);
    }
}

// A read that left before the player's equip (the one after a purchase, say) and answers after
// it: the equip stays on screen; the read that follows the server's answer shows the outcome.
TEST_F(EquipmentManagerTest, ACatalogueAskedForBeforeAnEquipDoesNotUndoIt) {
    const std::string before =
        R"([{"code":"classic","owned":true,"equipped":true},{"code":"ocean","owned":true}])";
    Catalog(before);
    Run(manager->FetchCatalog());
    TestHttpResponse stale = TestHttpResponse::Json(200, R"({"strikers":)" + before + "}");
    // The delays set the order: the old answer comes after 0.3 s, while the equip sent in between
    // is answered only after 1 s.
    stale.delaySeconds = 0.3;
    // The answers are used in turn: the read already under way gets the old catalogue, the one
    // after the equip gets the new.
    server.Answer(
        "GET", "/strikers",
        {stale,
         TestHttpResponse::Json(
             200,
             R"({"strikers":[{"code":"classic","owned":true},{"code":"ocean","owned":true,"equipped":true}]})")});
    TestHttpResponse accepted = TestHttpResponse::Json(200, R"({"ok":true})");
    accepted.delaySeconds = 1;
    server.Answer("POST", "/strikers/ocean/equip", accepted);

    Task<EquipmentManager::CatalogResult> read = manager->FetchCatalog();
    // Two, because the fetch that filled the cache counts as the first. Waiting here makes sure
    // the read has left before the equip; otherwise it wouldn't be an outdated one.
    ASSERT_TRUE(Pump([&] { return server.RequestsTo("GET", "/strikers").size() == 2; }))
        << "the read is on its way";
    EXPECT_TRUE(manager->Equip("ocean").ok);
    auto r = Run(std::move(read));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(server.RequestsTo("POST", "/strikers/ocean/equip").size() == 1);
    // The answer just read still says classic is equipped, so taking it over as it came would undo
    // the player's choice.
    EXPECT_EQ(Equipped(), "ocean") << "the stale answer came while the equip was on its way";
    ASSERT_EQ(r.strikers.size(), 2u);
    // The result holds the manager's current list, with ocean equipped, and not the entries as the
    // server sent them.
    EXPECT_TRUE(r.strikers[1].equipped) << "the caller gets the copy as it stands";
    Settle();
    EXPECT_EQ(server.RequestsTo("GET", "/strikers").size(), 3u) << "read again after the equip";
    // By now the third read has come in and names ocean too, so the optimistic state and the
    // server agree.
    EXPECT_EQ(Equipped(), "ocean");
}

TEST_F(EquipmentManagerTest, WithoutASessionTheCallFailsAndRollsBack) {
    Catalog(R"([{"code":"classic","owned":true,"equipped":true},{"code":"ocean"}])");
    Run(manager->FetchCatalog());
    std::string error;
    Subscription s =
        manager->OnActionFailed.Subscribe([&](const std::string&, const std::string& e) { error = e; });
    // Signing out comes after the fetch, so ocean is still in the cache and the purchase passes
    // the local checks; it is the call itself that finds no session.
    auth->SignOut();
    server.ClearRequests();
    EXPECT_TRUE(manager->Purchase("ocean").ok);
    Settle();
    EXPECT_FALSE(Owned("ocean"));
    EXPECT_EQ(error, "Not authenticated");
    // The failure arises before anything is sent, yet it is rolled back and announced just as a
    // refusal by the server is.
    EXPECT_EQ(server.RequestsTo("POST", "/strikers/ocean/purchase").size(), 0u);
}

}  // namespace
}  // namespace carrom::test
