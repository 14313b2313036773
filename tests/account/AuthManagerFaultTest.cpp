// AuthManager against a scripted local server: request shapes, service faults, time-outs,
// unreadable bodies, retries on the game clock, and the texts the player sees.
#include <gtest/gtest.h>

#include "account/AccountTestApp.h"
#include "account/ScriptedServer.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace carrom::test {
namespace {

// SetUp puts this key into the server settings and the tests expect it back in the apikey header.
constexpr const char* AnonKey = "fault-test-anon-key";

// Builds the auth service's answer to a token request. The phone has no "+", as the service
// reports it, and expiresIn is in seconds and decides whether the next GetToken refreshes. An
// empty phone gives a session that names no identity, because the e-mail is empty here too.
std::string Session(const std::string& access, const std::string& refresh, int expiresIn = 3600,
                    const std::string& phone = "94771234567", const std::string& username = "") {
    return nlohmann::json{
        {"access_token", access},
        {"token_type", "bearer"},
        {"refresh_token", refresh},
        {"expires_in", expiresIn},
        {"user", {{"email", ""}, {"phone", phone}, {"user_metadata", {{"username", username}}}}}}
        .dump();
}

// The coins value is the total, with the locked part included: 500 coins with 300 locked show as
// 200 in Coins().
std::string ProfileJson(int coins, int lockedCoins = 0, int gems = 0, const std::string& avatarUrl = "") {
    return nlohmann::json{{"username", "neo"},      {"elo", 1000},  {"level", 3},
                          {"coins", coins},         {"gems", gems}, {"lockedCoins", lockedCoins},
                          {"avatarUrl", avatarUrl}, {"id", "u1"}}
        .dump();
}

// Fixture that runs a real AuthManager against one scripted server, which plays both the game
// server and the auth service. A test scripts an answer for a method and path, runs an operation
// to its end, then checks the result, the stored state and the requests the server recorded. The
// helpers clear those records before they return, so counts in a test start at zero.
class AuthFaultTest : public AccountTestApp {
protected:
    void SetUp() override {
        // The base fixture goes first because it sets the storage root and builds the app. The
        // server settings follow, and the manager is created last, when both are in place.
        AccountTestApp::SetUp();
        UseServer(server.Origin(), AnonKey);
        auth = CreateAuthManager();
        // Sign-ins fetch the rooms in the background. An empty catalogue is scripted here so that
        // tests about other things have an answer for that request.
        server.Json("GET", "/rooms", 200, R"({"rooms":[]})");
    }

    // A session restored from a stored refresh token (the quickest way to one).
    void SignInBySavedToken(int expiresIn = 3600) {
        // The service trades the stored ref-1 for acc-1 and ref-2, which is why later checks in
        // the tests look for ref-2 as the saved token. A short expiresIn makes the session due for
        // a refresh at once.
        server.Json("POST", "/auth/v1/token", 200, Session("acc-1", "ref-2", expiresIn));
        SecureStore::Set(AuthManager::RefreshTokenKey, "ref-1");
        ASSERT_TRUE(Run(auth->TryAutoSignIn()));
        // The room request has to finish before the records are cleared, or it would turn up in
        // the request counts of the test.
        Settle();
        server.ClearRequests();
    }

    // Lets background work (the room prefetch) finish.
    void Settle() {
        // Both counts must be zero, since a task can be waiting between frames while no request is
        // in flight. The outcome of Pump is not checked, so a wait that runs into the 30 seconds
        // shows up only in later assertions.
        Pump([] { return Scheduler::Get().FreeTasks() == 0 && HttpRequestsInFlight() == 0; });
    }

    // A pending sign-up, so that the code operations have a number to work on.
    void StartSignUp() {
        // These are the three requests of a sign-up in the order they are made: the number must be
        // unregistered, the name free, and only then is the account created.
        server.Json("GET", "/users/phone-registered", 200, R"({"registered":false})");
        server.Json("GET", "/users/available", 200, R"({"available":true,"error":""})");
        server.Json("POST", "/auth/v1/signup", 200, R"({"id":"u1"})");
        // The referral code is given in lower case with spaces around it on purpose: it is
        // expected in the settings as AB12.
        OpResult r = Run(auth->SignUpWithPhone("077 123 4567", "secret1", "neo", std::string(" ab12 ")));
        ASSERT_TRUE(r.ok) << r.message;
        server.ClearRequests();
    }

    // Being a member, the server already exists when SetUp asks for its origin, and it is still
    // there during TearDown.
    ScriptedServer server;
    // Not owned here: the component belongs to its GameObject, and the pointer must not be used
    // once that object is destroyed.
    AuthManager* auth = nullptr;
};

TEST_F(AuthFaultTest, PasswordSignInSendsTheServiceHeadersStoresTheSessionAndLoadsTheWallet) {
    server.Json("POST", "/auth/v1/token", 200, Session("acc-1", "ref-1", 3600, "94771234567", "neo"));
    server.Json("GET", "/users/me", 200, ProfileJson(500, 700, 3));
    std::vector<std::pair<int, int>> wallet;
    int profileEvents = 0;
    // The listeners are added before the sign-in, so the events raised during it are counted.
    // Exactly one of each is expected, and the wallet event carries the spendable coins, not the
    // total.
    auth->OnWalletChanged.Listen([&](int coins, int gems) { wallet.emplace_back(coins, gems); });
    auth->OnProfileChanged.Listen([&] { ++profileEvents; });

    OpResult r = Run(auth->SignInWithPhone("077 123 4567", "secret1"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "");

    auto signIn = server.RequestsTo("POST", "/auth/v1/token");
    ASSERT_EQ(signIn.size(), 1u);
    EXPECT_EQ(signIn[0].query, "grant_type=password");
    EXPECT_EQ(signIn[0].Header("apikey"), AnonKey);
    // Before there is a session the anon key also serves as the bearer token. The profile request
    // that follows carries the player's own access token instead.
    EXPECT_EQ(signIn[0].Header("Authorization"), std::string("Bearer ") + AnonKey);
    EXPECT_EQ(signIn[0].Header("Content-Type"), "application/json");
    // Bodies are compared as parsed JSON, so the order of the keys does not matter, while an extra
    // or missing field still fails the test.
    EXPECT_EQ(nlohmann::json::parse(signIn[0].body),
              (nlohmann::json{{"phone", "+94771234567"}, {"password", "secret1"}}));
    auto me = server.RequestsTo("GET", "/users/me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].Header("Authorization"), "Bearer acc-1");

    EXPECT_TRUE(auth->IsLoggedIn());
    EXPECT_EQ(auth->AccessToken(), "acc-1");
    EXPECT_EQ(auth->Phone(), "+94771234567");  // the service reports it without "+"
    EXPECT_EQ(auth->Username(), "neo");
    EXPECT_EQ(auth->RawCoins(), 500);
    EXPECT_EQ(auth->LockedCoins(), 700);
    // 500 coins with 700 locked would give -200, which is cut to 0. RawCoins and LockedCoins keep
    // the two values as the server sent them.
    EXPECT_EQ(auth->Coins(), 0);  // never below 0
    EXPECT_EQ(auth->Gems(), 3);
    EXPECT_EQ(profileEvents, 1);
    EXPECT_EQ(wallet, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(SecureStore::Get(AuthManager::RefreshTokenKey).value_or(""), "ref-1");
    EXPECT_EQ(Settings::GetString(AuthManager::PhoneKey), "+94771234567");

    // The rooms are fetched in the background after a sign-in.
    ASSERT_TRUE(Pump([&] { return auth->CachedRooms().has_value(); }));
    EXPECT_EQ(server.RequestsTo("GET", "/rooms").at(0).Header("Authorization"), "Bearer acc-1");
    auth->SignOut();
    EXPECT_FALSE(auth->IsLoggedIn());
    EXPECT_EQ(auth->Username(), "neo") << "the name outlives the session";
    EXPECT_EQ(auth->Phone(), "");
    EXPECT_FALSE(Settings::HasKey(AuthManager::PhoneKey));
    // The file is searched as raw text, so a token or password would be found under whatever key
    // it had been written. The refresh token belongs in SecureStore alone.
    const std::string settingsFile = ReadFile(StoragePaths::SettingsFile());
    for (const char* secret : {"acc-1", "ref-1", "secret1"})
        EXPECT_EQ(settingsFile.find(secret), std::string::npos);
}

// The difference matters to the sign-in: a missing profile keeps the session and asks for a
// registration, while a server fault ends it.
TEST_F(AuthFaultTest, ProfileLoadTellsAMissingProfileFromAServerFault) {
    SignInBySavedToken();
    // Far below the 3 seconds of the slow answer, so that row times out quickly and with
    // certainty.
    auth->profileTimeoutSeconds = 0.3;
    struct Case {
        const char* what;
        TestHttpResponse answer;
        bool serverError;
    };
    TestHttpResponse slow = TestHttpResponse::Json(200, ProfileJson(1));
    slow.delaySeconds = 3;
    TestHttpResponse dropped;
    dropped.dropConnection = true;
    // The status alone does not decide: a 403 whose body says the user is not registered counts as
    // a missing profile. A 200 that cannot be read counts as a server fault, like a lost
    // connection.
    const Case cases[] = {
        {"404", TestHttpResponse::Json(404, R"({"error":"Not found"})"), false},
        {"Not registered in the body", TestHttpResponse::Json(403, R"({"error":"User not registered"})"),
         false},
        {"500", TestHttpResponse::Json(500, R"({"error":"Internal server error"})"), true},
        {"503 without a body", TestHttpResponse::Text(503, ""), true},
        {"a success that is not JSON", TestHttpResponse::Text(200, "<html>ok</html>", "text/html"), true},
        {"time-out", slow, true},
        {"connection dropped", dropped, true},
    };
    for (const auto& c : cases) {
        // Each row starts from a good load with 10 coins, so a failed load that cleared or changed
        // the profile would be seen. The listeners are added after it and therefore count only
        // what the failed load raises.
        server.Json("GET", "/users/me", 200, ProfileJson(10));
        ASSERT_TRUE(Run(auth->LoadPlayerData()).has_value());
        int events = 0;
        // The subscriptions are held in a and b for one pass. They are declared after the counter
        // they capture, so they are destroyed before it.
        auto a = auth->OnProfileChanged.Subscribe([&] { ++events; });
        auto b = auth->OnWalletChanged.Subscribe([&](int, int) { ++events; });
        server.Answer("GET", "/users/me", c.answer);
        LogCapture log;

        EXPECT_FALSE(Run(auth->LoadPlayerData()).has_value()) << c.what;
        EXPECT_EQ(auth->LastProfileLoadWasServerError(), c.serverError) << c.what;
        ASSERT_TRUE(auth->Profile().has_value()) << c.what;
        EXPECT_EQ(auth->Profile()->coins, 10) << c.what << ": a failed load leaves the profile alone";
        EXPECT_EQ(events, 0) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Auth] LoadPlayerData")) << c.what;
    }
}

// Two things decide the outcome. Without a usable session the profile is not the issue and the
// player stays signed out; with one, a profile fault undoes the sign-in, while a missing profile
// leaves it standing.
TEST_F(AuthFaultTest, SignInOutcomesFollowTheSessionAndTheProfile) {
    struct Case {
        const char* what;
        TestHttpResponse token, me;
        std::string message;
        bool loggedIn;
    };
    const auto json = [](int s, std::string b) { return TestHttpResponse::Json(s, std::move(b)); };
    const Case cases[] = {
        {"refused",
         json(400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})"),
         json(200, ProfileJson(1)), "Invalid login credentials", false},
        {"no token", json(200, R"({"access_token":"","refresh_token":""})"), json(200, ProfileJson(1)),
         "No token returned", false},
        {"unreadable session", TestHttpResponse::Text(200, "<html>"), json(200, ProfileJson(1)),
         std::string(AuthManager::UnreadableAnswerMessage), false},
        {"profile server fault", json(200, Session("acc-1", "ref-1")), json(500, R"({"error":"boom"})"),
         std::string(AuthManager::ServerUnreachableMessage), false},
        {"no game profile yet", json(200, Session("acc-1", "ref-1")),
         json(404, R"({"error":"Not registered"})"), std::string(AuthManager::NeedsProfileMarker), true},
        {"signed in", json(200, Session("acc-1", "ref-1")), json(200, ProfileJson(1)), "", true},
    };
    for (const auto& c : cases) {
        // Ends the session of the row before, so that loggedIn speaks for this row alone. The
        // pending name and referral are written again for each row, because a sign-in reads them.
        auth->SignOut();
        Settings::SetString(AuthManager::PendingUsernameKey, "half_done");
        Settings::SetString(AuthManager::PendingReferralKey, "REF9");
        server.Answer("POST", "/auth/v1/token", c.token);
        server.Answer("GET", "/users/me", c.me);
        server.ClearRequests();

        OpResult r = Run(auth->SignInWithPhone("0771234567", "secret1"));
        // The result is a success only when its message is empty. A player without a game profile
        // is therefore signed in and still gets ok == false, with the marker as the message.
        EXPECT_EQ(r.ok, c.message.empty()) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(auth->IsLoggedIn(), c.loggedIn) << c.what;
        // The saved token must follow the login state in each row; a token left behind after a
        // profile fault would sign the player in at the next start.
        EXPECT_EQ(SecureStore::Get(AuthManager::RefreshTokenKey).has_value(), c.loggedIn) << c.what;
        if (c.message == AuthManager::NeedsProfileMarker) {
            EXPECT_EQ(auth->InterruptedUsername(), "half_done");
        }
        if (std::string(c.what) == "refused") {
            EXPECT_TRUE(server.RequestsTo("GET", "/users/me").empty()) << "no profile load after a refusal";
        }
        // The successful rows start a room fetch, which must end here and not run on into the next
        // row.
        Settle();
    }
    // The pending referral read at that sign-in goes out with the finished registration.
    server.Json("GET", "/users/me", 200, ProfileJson(1));
    server.Json("POST", "/users", 201, ProfileJson(1));
    server.ClearRequests();
    // No token is passed, so the session left by the last row is used. Without one the call would
    // end with "Not authenticated".
    ASSERT_TRUE(Run(auth->CreateUserProfile("half_done", std::nullopt)).ok);
    EXPECT_EQ(nlohmann::json::parse(server.RequestsTo("POST", "/users").at(0).body),
              (nlohmann::json{{"username", "half_done"}, {"referralCode", "REF9"}}));
}

// A 4xx answer is final, while a 5xx or a time-out is tried up to four times. With waits of 1, 2
// and 4 seconds, a service that stays down costs 7 seconds of game time.
TEST_F(AuthFaultTest, ProfileCreationStopsAtARefusalAndRetriesFaultsAfterOneTwoAndFourSeconds) {
    auth->profileTimeoutSeconds = 0.3;
    TestHttpResponse slow = TestHttpResponse::Json(201, "{}");
    // Two seconds against a limit of 0.3, so each attempt in the time-out row runs into the limit.
    slow.delaySeconds = 2;
    const auto json = [](int s, std::string b) { return TestHttpResponse::Json(s, std::move(b)); };
    struct Case {
        const char* what;
        std::deque<TestHttpResponse> answers;
        size_t attempts;
        std::string message;
    };
    // A row with one answer gets that answer for each attempt: a single 503 serves all four. A row
    // with several uses them in order, so 503, 502 and 201 make three attempts.
    const Case cases[] = {
        {"409 refusal", {json(409, R"({"error":"Username taken"})")}, 1, "Username taken"},
        {"422 without text", {TestHttpResponse::Text(422, "")}, 1, "Could not register username"},
        {"503 four times", {json(503, R"({"error":"Service unavailable"})")}, 4, "Service unavailable"},
        {"503 without a body",
         {TestHttpResponse::Text(503, "")},
         4,
         std::string(AuthManager::ServerUnreachableMessage)},
        {"time-outs", {slow}, 4, std::string(AuthManager::ServerUnreachableMessage)},
        {"503 then created", {json(503, "{}"), json(502, "{}"), json(201, ProfileJson(0))}, 3, ""},
    };
    // Game time runs at twice real time, so a wait on the real-time clock would show as doubled.
    Time::timeScale = 2;
    for (const auto& c : cases) {
        server.Answer("POST", "/users", c.answers);
        server.ClearRequests();
        // Holds the game time at which each request starts. CreateUserProfile has already sent the
        // first one when Pump begins, and Pump counts it as starting then, so the list has one
        // entry for each attempt.
        std::vector<double> starts;
        auto task = auth->CreateUserProfile("neo", std::string("tok"));
        ASSERT_TRUE(Pump([&] { return task.Done(); }, 30, [&] { starts.push_back(Time::time); })) << c.what;
        OpResult r = task.Result();
        EXPECT_EQ(r.ok, c.message.empty()) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        auto posts = server.RequestsTo("POST", "/users");
        ASSERT_EQ(posts.size(), c.attempts) << c.what;
        // The token handed in is used as it is; this test never signs in.
        EXPECT_EQ(posts[0].Header("Authorization"), "Bearer tok");
        EXPECT_EQ(nlohmann::json::parse(posts[0].body),
                  (nlohmann::json{{"username", "neo"}, {"referralCode", ""}}));
        // The waits run on the game clock, which stands still while a request is in flight.
        ASSERT_EQ(starts.size(), c.attempts) << c.what;
        // Starts at 0, 1, 3 and 7 seconds would give the differences 1, 2 and 4. The tolerance of
        // 0.1 leaves room for whole frames, and a row with three attempts checks just the first
        // two waits.
        const double waits[] = {1, 2, 4};
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i] - starts[i - 1], waits[i - 1], 0.1) << c.what << ", wait " << i;
    }
}

// Some service texts are swapped for the game's own wording, such as an expired code or a rate
// limit, and the others reach the player unchanged. Each row gives one answer and the exact text
// expected from it.
TEST_F(AuthFaultTest, ServiceMessagesBecomeTheTextsOfTheStatusLine) {
    using Op = std::function<Task<OpResult>(AuthManager&)>;
    struct Case {
        const char* what;
        std::string path;
        TestHttpResponse answer;
        Op op;
        std::string message;
    };
    const auto json = [](int s, std::string b) { return TestHttpResponse::Json(s, std::move(b)); };
    // The operations are stored as functions and started inside the loop, because each needs the
    // pending sign-up that StartSignUp makes first.
    const Op signUp = [](AuthManager& a) {
        return a.SignUpWithPhone("0771234567", "secret1", "neo", std::nullopt);
    };
    const Op verify = [](AuthManager& a) { return a.VerifyPhoneOtp(std::string(" 123456 ")); };
    const Op resend = [](AuthManager& a) { return a.ResendPhoneOtp(); };
    const Op reset = [](AuthManager& a) { return a.RequestPhonePasswordReset("0771234567"); };
    const Case cases[] = {
        {"already registered", "/auth/v1/signup", json(422, R"({"msg":"User already registered"})"), signUp,
         "That mobile number is already registered. Try signing in."},
        {"weak password", "/auth/v1/signup",
         json(422, R"({"msg":"Password should be at least 6 characters."})"), signUp,
         "Password should be at least 6 characters."},
        {"expired code", "/auth/v1/verify", json(403, R"({"msg":"Token has expired or is invalid"})"), verify,
         "That code is incorrect or has expired. Request a new one."},
        {"other verify refusal", "/auth/v1/verify", json(400, R"({"msg":"Verify requires type sms"})"),
         verify, "Verify requires type sms"},
        {"verify answer unreadable", "/auth/v1/verify", TestHttpResponse::Text(200, "sure"), verify,
         std::string(AuthManager::UnreadableAnswerMessage)},
        {"verify without token", "/auth/v1/verify", json(200, R"({"access_token":""})"), verify,
         "Verification failed — please try again"},
        {"resend rate limit", "/auth/v1/resend",
         json(429, R"({"msg":"SMS rate limit exceeded: you can request a new code after 41 seconds"})"),
         resend, "Please wait a moment before requesting another code."},
        {"reset rate limit", "/auth/v1/otp", json(429, R"({"msg":"Request rate limit reached"})"), reset,
         "Too many requests — please wait a minute and try again."},
        {"reset unknown number", "/auth/v1/otp", json(422, R"({"msg":"Signups not allowed for otp"})"), reset,
         "Signups not allowed for otp"},
    };
    for (const auto& c : cases) {
        // Gives verify and resend their pending number and clears the records, so that at(0) below
        // is the request of the operation under test. It also scripts a good sign-up answer, which
        // is why the answer of the row has to be set after it.
        StartSignUp();
        server.Answer("POST", c.path, c.answer);
        OpResult r = Run(c.op(*auth));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        // Codes go out trimmed, with the pending number and type "sms"; a reset never creates a user.
        const nlohmann::json sent = nlohmann::json::parse(server.RequestsTo("POST", c.path).at(0).body);
        // The code was typed as " 123456 " with spaces and the number as 0771234567, so these
        // bodies show that both were cleaned up before sending.
        if (c.path == "/auth/v1/verify") {
            EXPECT_EQ(sent,
                      (nlohmann::json{{"phone", "+94771234567"}, {"token", "123456"}, {"type", "sms"}}));
        } else if (c.path == "/auth/v1/resend") {
            EXPECT_EQ(sent, (nlohmann::json{{"phone", "+94771234567"}, {"type", "sms"}}));
        } else if (c.path == "/auth/v1/otp") {
            EXPECT_EQ(sent, (nlohmann::json{{"phone", "+94771234567"}, {"create_user", false}}));
        }
        // Replaces the fault with a plain success, so that it does not stay on this path for the
        // rows that follow.
        server.Json("POST", c.path, 200, "{}");
    }
}

TEST_F(AuthFaultTest, InputProblemsAreRefusedBeforeAnyRequest) {
    using Op = std::function<Task<OpResult>(AuthManager&)>;
    // The first three rows depend on running before any sign-up or reset, while no number is
    // pending. The two ChangePasswordNoReauth rows show the order of the checks: five characters
    // fail on the length, and six get past it and fail on the missing session.
    const std::pair<Op, std::string> cases[] = {
        {[](AuthManager& a) { return a.VerifyPhoneOtp(std::string("123456")); },
         "No verification in progress — please start again"},
        {[](AuthManager& a) { return a.ResendPhoneOtp(); },
         "No verification in progress — please start again"},
        {[](AuthManager& a) { return a.VerifyPhoneResetOtp(std::string("123456")); },
         "No reset in progress — please start again"},
        {[](AuthManager& a) { return a.SignUpWithPhone("0612345678", "secret1", "neo", std::nullopt); },
         "Enter a valid mobile number (e.g. 077 123 4567)"},
        {[](AuthManager& a) { return a.SignUpWithPhone("0771234567", "12345", "neo", std::nullopt); },
         "Password must be at least 6 characters"},
        {[](AuthManager& a) { return a.SignInWithPhone("12", "secret1"); },
         "Enter a valid mobile number (e.g. 077 123 4567)"},
        {[](AuthManager& a) { return a.SignInWithPhone("0771234567", ""); }, "Enter your password"},
        {[](AuthManager& a) { return a.RequestPhonePasswordReset("hello"); },
         "Enter a valid mobile number (e.g. 077 123 4567)"},
        {[](AuthManager& a) { return a.ChangePasswordNoReauth("12345"); },
         "New password must be at least 6 characters"},
        {[](AuthManager& a) { return a.ChangePasswordNoReauth("123456"); }, "Not authenticated"},
        {[](AuthManager& a) { return a.CreateUserProfile("neo", std::nullopt); }, "Not authenticated"},
    };
    for (const auto& [op, message] : cases) {
        OpResult r = Run(op(*auth));
        EXPECT_FALSE(r.ok) << message;
        EXPECT_EQ(r.message, message);
    }
    EXPECT_EQ(server.RequestCount(), 0u);

    // With a code requested, an empty code is still refused locally.
    StartSignUp();
    // StartSignUp cleared its own requests, so the count of zero below covers just this call.
    // Spaces alone are trimmed away and count as no code.
    OpResult r = Run(auth->VerifyPhoneOtp(std::string("   ")));
    EXPECT_EQ(r.message, "Enter the code from the SMS");
    EXPECT_EQ(server.RequestCount(), 0u);
}

// A character beyond the basic plane takes two UTF-16 units, so three of them make 3 x 2 = 6 and
// are long enough, although they are 3 characters and 12 bytes in UTF-8.
TEST_F(AuthFaultTest, PasswordLengthCountsSixteenBitUnits) {
    // A registered number ends the sign-up right after the length rule. The message about the
    // number therefore proves that the password was accepted locally.
    server.Json("GET", "/users/phone-registered", 200, R"({"registered":true})");
    // Six units pass the local rule and reach the number check: three characters beyond the basic plane, or
    // six ASCII.
    for (const char* password : {"123456", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"}) {
        OpResult r = Run(auth->SignUpWithPhone("0771234567", password, "neo", std::nullopt));
        EXPECT_EQ(r.message, "That mobile number is already registered. Try signing in instead.") << password;
    }
    EXPECT_EQ(server.RequestsTo("GET", "/users/phone-registered").size(), 2u);
    // The "+" must be escaped as %2B, because a bare "+" in a query is commonly read as a space.
    EXPECT_EQ(server.RequestsTo("GET", "/users/phone-registered")[0].query, "phone=%2B94771234567");
}

TEST_F(AuthFaultTest, SignUpChecksNumberAndNameThenKeepsTheRegistrationForLater) {
    struct Case {
        const char* what;
        TestHttpResponse registered, available;
        std::string message;
    };
    const auto json = [](int s, std::string b) { return TestHttpResponse::Json(s, std::move(b)); };
    TestHttpResponse down;
    down.dropConnection = true;
    // The rows follow the order of the checks. The first two stop at the number, so their name
    // answer is never needed. The last two show that a number answer without the field, or with no
    // body at all, does not stop the sign-up: the message comes from the name check.
    const Case cases[] = {
        {"number check fails", json(500, "{}"), json(200, R"({"available":true})"),
         "Couldn't reach the game server. Please try again."},
        {"number check unreachable", down, json(200, R"({"available":true})"),
         "Couldn't reach the game server. Please try again."},
        {"name refused", json(200, R"({"registered":false})"),
         json(200, R"({"available":false,"error":"Username must be 3-16 letters, digits or underscores"})"),
         "Username must be 3-16 letters, digits or underscores"},
        {"name taken without text", json(200, "{}"), json(200, R"({"available":false})"), "Username taken"},
        {"name check fails", TestHttpResponse::Text(200, ""), json(500, "{}"), "Could not reach server"},
    };
    for (const auto& c : cases) {
        server.Answer("GET", "/users/phone-registered", c.registered);
        server.Answer("GET", "/users/available", c.available);
        OpResult r = Run(auth->SignUpWithPhone("0771234567", "secret1", "a b", std::nullopt));
        EXPECT_EQ(r.message, c.message) << c.what;
    }
    // None of the five rows may create an account, since each stopped at one of the two checks.
    EXPECT_TRUE(server.RequestsTo("POST", "/auth/v1/signup").empty());
    // The name "a b" is sent although it cannot be valid: the rule for names is the server's, and
    // the space goes out as %20.
    EXPECT_EQ(server.RequestsTo("GET", "/users/available").at(0).query, "username=a%20b");
    for (auto& req : server.RequestsTo("GET", "/users/available")) EXPECT_EQ(req.Header("Authorization"), "");

    // Scripts good answers over the faulty ones left by the loop, then signs up completely. The
    // name and the referral must be in the settings by the end, as the profile is created later,
    // possibly after a restart.
    StartSignUp();
    EXPECT_EQ(auth->PendingPhoneDisplay(), "077 123 4567");
    EXPECT_EQ(Settings::GetString(AuthManager::PendingUsernameKey), "neo");
    EXPECT_EQ(Settings::GetString(AuthManager::PendingReferralKey), "AB12");
    EXPECT_NE(ReadFile(StoragePaths::SettingsFile()).find("AB12"), std::string::npos) << "flushed to storage";
}

TEST_F(AuthFaultTest, TokenIsRefreshedOnlyInItsLastFiveMinutes) {
    EXPECT_EQ(Run(auth->GetToken()), "");
    EXPECT_EQ(server.RequestCount(), 0u) << "no session, no refresh token: nothing to ask";

    // The limit is 300 seconds before expiry, tested from both sides: with 301 left the token is
    // used as it is, and with 299 left it is exchanged first.
    for (int expiresIn : {301, 299}) {
        SignInBySavedToken(expiresIn);
        // Scripted after the sign-in, so acc-new can come only from a refresh made by GetToken.
        server.Json("POST", "/auth/v1/token", 200, Session("acc-new", "ref-new", 3600));
        const std::string before = auth->AccessToken();
        std::string token = Run(auth->GetToken());
        auto refreshes = server.RequestsTo("POST", "/auth/v1/token");
        if (expiresIn == 301) {
            EXPECT_EQ(token, before);
            EXPECT_TRUE(refreshes.empty());
        } else {
            EXPECT_EQ(token, "acc-new");
            ASSERT_EQ(refreshes.size(), 1u);
            EXPECT_EQ(refreshes[0].query, "grant_type=refresh_token");
            // The refresh offers ref-2, the token received at the sign-in, and not ref-1, which
            // was spent there. The new ref-new then takes its place in the store.
            EXPECT_EQ(nlohmann::json::parse(refreshes[0].body), (nlohmann::json{{"refresh_token", "ref-2"}}));
            EXPECT_EQ(SecureStore::Get(AuthManager::RefreshTokenKey).value_or(""), "ref-new");
        }
        auth->SignOut();
    }
}

TEST_F(AuthFaultTest, FailedRefreshKeepsTheOldSessionAndSignOutWinsOverALateRefresh) {
    // 60 seconds is inside the last five minutes, so each GetToken below tries to refresh. As the
    // refreshes fail, the session stays due and the next row tries again.
    SignInBySavedToken(60);
    struct Case {
        const char* what;
        int status;
        std::string body;
        const char* warning;
    };
    // The second row carries a refresh token but no access token. Storing ref-other would lose
    // ref-2, the one that belongs to the session still in use, so the answer has to be dropped as
    // a whole.
    const Case cases[] = {
        {"service fault", 500, R"({"msg":"down"})", "[Auth] Refresh failed: "},
        {"accepted without a token", 200, Session("", "ref-other"), "the answer carries no session"},
        {"accepted with an unreadable body", 200, "<html>", "the answer carries no session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Json("POST", "/auth/v1/token", c.status, c.body);
        LogCapture log;
        // The old token is still returned, because it remains valid for its last minute; a service
        // that is down for a moment does not sign the player out.
        EXPECT_EQ(Run(auth->GetToken()), "acc-1");
        EXPECT_TRUE(auth->IsLoggedIn());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        EXPECT_EQ(SecureStore::Get(AuthManager::RefreshTokenKey).value_or(""), "ref-2");
    }

    TestHttpResponse late = TestHttpResponse::Json(200, Session("acc-late", "ref-late"));
    late.delaySeconds = 0.3;
    server.Answer("POST", "/auth/v1/token", late);
    auto task = auth->GetToken();
    // Waits until the refresh is really on its way, so that the sign-out falls between the request
    // and its answer, which is 0.3 seconds late.
    ASSERT_TRUE(Pump([] { return HttpRequestsInFlight() > 0; }));
    auth->SignOut();
    ASSERT_TRUE(Pump([&] { return task.Done(); }));
    // The late answer brings a good session, yet it must be ignored: taking it would sign the
    // player in again and save a token after the sign-out.
    EXPECT_FALSE(auth->IsLoggedIn());
    EXPECT_FALSE(SecureStore::Get(AuthManager::RefreshTokenKey).has_value());
}

TEST_F(AuthFaultTest, ASessionTheDeviceCannotKeepLastsUntilTheAppCloses) {
    SignInBySavedToken(60);
    // A file where the credentials folder goes: nothing can be stored, not even by root.
    const auto folder = StoragePaths::SecureStoreFile().parent_path();
    // The folder is removed with the saved token in it, and a plain file takes its name, so the
    // folder cannot be made again.
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "not a folder"; }
    // The new session also lasts just 60 seconds, so the next GetToken has to refresh once more
    // and show which token it holds in memory.
    server.Json("POST", "/auth/v1/token", 200, Session("acc-new", "ref-new", 60));
    LogCapture log;
    EXPECT_EQ(Run(auth->GetToken()), "acc-new");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Auth] The session could not be kept on this device"));
    EXPECT_TRUE(auth->IsLoggedIn());
    EXPECT_FALSE(SecureStore::Get(AuthManager::RefreshTokenKey).has_value());

    // The session goes on in memory: the next refresh offers the token that could not be stored.
    server.ClearRequests();
    server.Json("POST", "/auth/v1/token", 200, Session("acc-3", "ref-3"));
    EXPECT_EQ(Run(auth->GetToken()), "acc-3");
    auto refreshes = server.RequestsTo("POST", "/auth/v1/token");
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(refreshes[0].body), (nlohmann::json{{"refresh_token", "ref-new"}}));
}

TEST_F(AuthFaultTest, AutoSignInNeedsAStoredTokenThatTheServiceAccepts) {
    // With nothing stored there is nothing to offer, so the answer is no and the service is not
    // asked.
    EXPECT_FALSE(Run(auth->TryAutoSignIn()));
    EXPECT_EQ(server.RequestCount(), 0u);

    SecureStore::Set(AuthManager::RefreshTokenKey, "ref-old");
    Settings::SetString(AuthManager::EmailKey, "a@b.example");
    Settings::SetString(AuthManager::PhoneKey, "+94771234567");
    server.Json("POST", "/auth/v1/token", 400, R"({"msg":"Invalid Refresh Token: Refresh Token Not Found"})");
    // A refusal by the service clears the token together with the saved e-mail and phone, so the
    // next start does not offer the same dead token again.
    EXPECT_FALSE(Run(auth->TryAutoSignIn()));
    EXPECT_FALSE(auth->IsLoggedIn());
    EXPECT_FALSE(SecureStore::Get(AuthManager::RefreshTokenKey).has_value());
    EXPECT_FALSE(Settings::HasKey(AuthManager::EmailKey));
    EXPECT_FALSE(Settings::HasKey(AuthManager::PhoneKey));
    EXPECT_EQ(auth->Phone(), "");

    SecureStore::Set(AuthManager::RefreshTokenKey, "ref-1");
    Settings::SetString(AuthManager::EmailKey, "a@b.example");
    // This answer has neither a phone nor an e-mail. The address read back below can therefore
    // come only from the settings, which shows that an empty e-mail from the service does not
    // replace a known one.
    server.Json("POST", "/auth/v1/token", 200, Session("acc-1", "ref-2", 3600, ""));
    EXPECT_TRUE(Run(auth->TryAutoSignIn()));
    EXPECT_EQ(auth->Email(), "a@b.example");
    ASSERT_TRUE(Pump([&] { return auth->CachedRooms().has_value(); }))
        << "rooms are prefetched after a restore";
}

TEST_F(AuthFaultTest, WalletFollowsProfilesCataloguesAndSetWallet) {
    std::vector<std::pair<int, int>> events;
    auth->OnWalletChanged.Listen([&](int c, int g) { events.emplace_back(c, g); });
    // There is no session and no profile yet. SetWallet makes a profile with an empty name to hold
    // the numbers, and the request count below shows that it asks the server for nothing in this
    // state.
    auth->SetWallet(120, 4);
    ASSERT_TRUE(auth->Profile().has_value());
    EXPECT_EQ(auth->Profile()->username, "");
    EXPECT_EQ(auth->Coins(), 120);
    EXPECT_EQ(events.back(), std::make_pair(120, 4));

    EXPECT_FALSE(Run(auth->FetchRooms()).has_value());
    EXPECT_EQ(server.RequestCount(), 0u) << "no session: no request";

    SignInBySavedToken();
    server.Json("GET", "/users/me", 200, ProfileJson(500, 300, 2));
    ASSERT_TRUE(Run(auth->LoadPlayerData()).has_value());
    // The new total of 1000 is first shown less the 300 already known to be locked, which gives
    // 700. A profile read starts in the background, and its 500 less 300 replaces that with 200.
    auth->SetWallet(1000, 1);  // locked coins are kept until the profile read says otherwise
    EXPECT_EQ(auth->Coins(), 700);
    EXPECT_EQ(events.back(), std::make_pair(700, 1));
    Settle();
    EXPECT_EQ(auth->Coins(), 200) << "the profile read again: 500 with 300 held";

    server.Json("GET", "/rooms", 200,
                R"({"wallet":{"coins":900,"gems":5,"lockedCoins":300},"rooms":[{"code":"FREE","paid":false},
                    {"code":"POINTS","gameMode":"POINTS","targetScore":120,"houseCutPercent":12.5,"extra":1}]})");
    // The catalogue brings its own wallet, so the coins become 900 - 300 = 600. The unknown field
    // "extra" is ignored, and a room may leave out fields, as FREE does.
    auto rooms = Run(auth->FetchRooms());
    ASSERT_TRUE(rooms.has_value());
    EXPECT_EQ(auth->Coins(), 600);
    EXPECT_EQ(auth->Gems(), 5);
    ASSERT_NE(auth->CachedRooms()->Find("POINTS"), nullptr);
    EXPECT_EQ(auth->CachedRooms()->Find("POINTS")->targetScore, 120);
    EXPECT_FLOAT_EQ(auth->CachedRooms()->Find("POINTS")->houseCutPercent, 12.5f);

    server.Json("GET", "/rooms", 200, R"({"rooms":[{"code":"GOLD","minElo":1300}]})");
    // The new catalogue replaces the old one as a whole: one room is left, not three.
    ASSERT_TRUE(Run(auth->FetchRooms()).has_value());
    EXPECT_EQ(auth->Coins(), 600) << "a catalogue without a wallet leaves the wallet alone";
    EXPECT_EQ(auth->CachedRooms()->rooms.size(), 1u);

    for (auto answer :
         {TestHttpResponse::Json(500, R"({"error":"db"})"), TestHttpResponse::Text(200, "rooms!")}) {
        // Two kinds of failure, a fault and a success that is no JSON, must both leave GOLD in the
        // cache and write a warning.
        server.Answer("GET", "/rooms", answer);
        LogCapture log;
        EXPECT_FALSE(Run(auth->FetchRooms()).has_value());
        ASSERT_TRUE(auth->CachedRooms().has_value());
        EXPECT_EQ(auth->CachedRooms()->rooms.at(0).code, "GOLD") << "a failed fetch keeps the last catalogue";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Auth] FetchRooms"));
    }

    // The profile and the wallet belong to the player and go with the session.
    auth->SignOut();
    EXPECT_EQ(auth->Coins(), 0);
    EXPECT_FALSE(auth->Profile().has_value());
    EXPECT_TRUE(auth->CachedRooms().has_value()) << "the catalogue survives sign-out";
}

// The configuration has to be readable by anyone, so the request carries no token even though this
// test is signed in.
TEST_F(AuthFaultTest, AppConfigIsReadWithoutCredentialsAndUnreadableAnswersGiveNone) {
    SignInBySavedToken();
    server.Json(
        "GET", "/app-config", 200,
        R"({"minVersion":"1.4.0","storeUrl":"https://store.example/x","apkUrl":"https://cdn.example/a.apk",
                    "apkSizeBytes":5000000000,"apkSha256":"ab12","maintenanceMode":true,"maintenanceMessage":"Back soon"})");
    auto config = Run(auth->FetchAppConfig());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->minVersion, "1.4.0");
    // Five billion does not fit into 32 bits, so the size needs a 64-bit field all the way from
    // the parser.
    EXPECT_EQ(config->apkSizeBytes, 5000000000LL);
    EXPECT_TRUE(config->maintenanceMode);
    EXPECT_EQ(config->maintenanceMessage, "Back soon");
    EXPECT_EQ(server.RequestsTo("GET", "/app-config").at(0).Header("Authorization"), "");

    // A field of the wrong type, such as the number 7 for minVersion, fails in the same way as a
    // body that is no JSON. An error status is logged with its number and not as a parse failure.
    const std::pair<TestHttpResponse, const char*> failures[] = {
        {TestHttpResponse::Text(200, "maintenance!"), "[Auth] FetchAppConfig parse failed: "},
        {TestHttpResponse::Json(200, R"({"minVersion":7})"), "[Auth] FetchAppConfig parse failed: "},
        {TestHttpResponse::Json(502, R"({"error":"bad gateway"})"), "[Auth] FetchAppConfig failed: 502"},
    };
    for (const auto& [answer, line] : failures) {
        server.Answer("GET", "/app-config", answer);
        LogCapture log;
        EXPECT_FALSE(Run(auth->FetchAppConfig()).has_value()) << line;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, line)) << line;
    }
}

// Only a clear "blocked": true stops the player. An error, an empty or unreadable body, a time-out
// or a missing session all count as not blocked, so a fault in this check cannot lock somebody
// out.
TEST_F(AuthFaultTest, SessionCheckFailsOpen) {
    EXPECT_FALSE(Run(auth->IsSessionBlockedElsewhere()));
    EXPECT_EQ(server.RequestCount(), 0u);

    SignInBySavedToken();
    auth->sessionStatusTimeoutSeconds = 0.3;
    // The body says blocked but comes after 3 seconds against a limit of 0.3, so the expected
    // false shows that the time-out decides.
    TestHttpResponse slow = TestHttpResponse::Json(200, R"({"blocked":true})");
    slow.delaySeconds = 3;
    const std::pair<TestHttpResponse, bool> cases[] = {
        {TestHttpResponse::Json(200, R"({"blocked":true})"), true},
        {TestHttpResponse::Json(200, R"({"blocked":false})"), false},
        {TestHttpResponse::Text(200, ""), false},
        {TestHttpResponse::Text(200, "blocked"), false},
        {TestHttpResponse::Json(500, R"({"error":"x"})"), false},
        {slow, false},
    };
    for (const auto& [answer, blocked] : cases) {
        server.Answer("GET", "/users/me/session-status", answer);
        EXPECT_EQ(Run(auth->IsSessionBlockedElsewhere()), blocked) << answer.status << " " << answer.body;
    }
    auto checks = server.RequestsTo("GET", "/users/me/session-status");
    ASSERT_FALSE(checks.empty());
    // The device id goes along so that the server can tell this device from another one.
    EXPECT_EQ(checks[0].query, "deviceId=" + DeviceId::Get());
    EXPECT_EQ(checks[0].Header("Authorization"), "Bearer acc-1");
}

TEST_F(AuthFaultTest, AvatarsAreCachedByAddressAndFailuresAreNot) {
    server.Answer("GET", "/img/a.jpg", TestHttpResponse::Text(200, TestPicture(4, 2), "image/jpeg"));
    const std::string base = server.Origin() + "/img/a.jpg";

    // Both addresses reduce to ?v=1, as the signature and the order of parameters are not part of
    // the key. The second call returns the very same sprite, and the server still counts one
    // download.
    auto first = Run(auth->GetAvatar(base + "?v=1&sig=aaa"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->texture()->width(), 4);
    EXPECT_EQ(first->texture()->height(), 2);
    EXPECT_EQ(first->pivot().x, 0.5f);
    EXPECT_EQ(first->pivot().y, 0.5f);
    EXPECT_EQ(Run(auth->GetAvatar(base + "?sig=bbb&v=1")), first);
    EXPECT_EQ(server.RequestsTo("GET", "/img/a.jpg").size(), 1u);
    EXPECT_NE(Run(auth->GetAvatar(base + "?v=2")), nullptr);
    EXPECT_EQ(server.RequestsTo("GET", "/img/a.jpg").size(), 2u) << "a new version is a new picture";
    // An empty address gives no picture and leaves no warning to check for.
    EXPECT_EQ(Run(auth->GetAvatar("")), nullptr);

    LogCapture log;
    const std::string missing = server.Origin() + "/img/missing.png";
    EXPECT_EQ(Run(auth->GetAvatar(missing)), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Auth] Avatar download failed: 404"));
    EXPECT_EQ(Run(auth->GetAvatar(missing)), nullptr);
    EXPECT_EQ(server.RequestsTo("GET", "/img/missing.png").size(), 2u) << "a failure is tried again";

    // The signed-in player's picture comes with the profile and goes with the session.
    SignInBySavedToken();
    // Version 9 has not been loaded before, so the picture must be downloaded now and back() below
    // is that request.
    server.Json("GET", "/users/me", 200, ProfileJson(1, 0, 0, base + "?v=9"));
    ASSERT_TRUE(Run(auth->LoadPlayerData()).has_value());
    ASSERT_NE(auth->AvatarSprite(), nullptr);
    // The picture address comes from profile data and may belong to another host, so the player's
    // token is not sent along.
    EXPECT_TRUE(server.RequestsTo("GET", "/img/a.jpg").back().Header("Authorization").empty());
    auth->SignOut();
    EXPECT_EQ(auth->AvatarSprite(), nullptr);
}

TEST_F(AuthFaultTest, DevModeSendsAccountCallsToTheDevServer) {
    // The settings are replaced after SetUp has created the manager, so the address must be looked
    // up when the call is made. The scripted server is given as the dev address alone; a call to
    // the live address would not get the 2.0.0 expected below.
    ServerConfig::OverrideAsset(nlohmann::json{
        {"devMode", true}, {"liveHttpUrl", "http://127.0.0.1:9"}, {"devHttpUrl", server.Origin()}}
                                    .dump());
    server.Json("GET", "/app-config", 200, R"({"minVersion":"2.0.0"})");
    auto config = Run(auth->FetchAppConfig());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->minVersion, "2.0.0");
}

TEST_F(AuthFaultTest, ASecondManagerRemovesItselfAndAnOperationOutlivingItsManagerEndsQuietly) {
    // Held in a Ref, which turns false once the object is gone; a plain pointer would be left
    // dangling. The step after it gives the destruction a frame to take effect.
    Ref<AuthManager> second = CreateAuthManager();
    app->Step();
    EXPECT_EQ(AuthManager::Instance, auth);
    EXPECT_FALSE(second);

    SignInBySavedToken();
    TestHttpResponse slow = TestHttpResponse::Json(200, ProfileJson(5));
    slow.delaySeconds = 0.3;
    server.Answer("GET", "/users/me", slow);
    // The request is left in flight for 0.3 seconds while the manager is destroyed. A plain Step
    // is used because Pump would hold the frames back until the answer had arrived.
    auto task = auth->LoadPlayerData();
    GameObject::Destroy(auth->gameObject());
    app->Step();
    EXPECT_EQ(AuthManager::Instance, nullptr);
    ASSERT_TRUE(Pump([&] { return task.Done(); }));
    // The operation must still finish, so that a caller waiting for it is not left hanging, but it
    // gives no profile since there is no manager to put it into.
    EXPECT_FALSE(task.Result().has_value());
}

}  // namespace
}  // namespace carrom::test

namespace carrom::test {
namespace {

TEST_F(AuthFaultTest, PasswordChangeChecksLocallyThenConfirmsThePhoneIdentityThenUpdates) {
    // Refused before any request, even with a session.
    Settings::SetString(AuthManager::EmailKey, "neo@b.example");
    // The e-mail is saved before the restore, and the session names none, so the manager ends up
    // knowing both an e-mail and a phone.
    SignInBySavedToken();
    struct Local {
        const char *current, *fresh, *message;
    } refused[] = {
        {"", "secret99", "Enter your current password"},
        {"secret1", "", "Enter a new password"},
        {"secret1", "12345", "New password must be at least 6 characters"},
        {"secret1", "secret1", "New password must be different from your current one"},
    };
    // The rows also show what is compared: an unchanged password is found on the device, without
    // asking the service.
    for (const Local& c : refused) {
        OpResult r = Run(auth->ChangePassword(c.current, c.fresh));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(server.RequestCount(), 0u);

    // The phone confirms the current password even though an e-mail is known; the update carries both.
    server.Json("POST", "/auth/v1/token", 200, Session("acc-confirm", "ref-confirm"));
    server.Json("PUT", "/auth/v1/user", 200, R"({"id":"u1"})");
    OpResult ok = Run(auth->ChangePassword("secret1", "secret99"));
    ASSERT_TRUE(ok.ok) << ok.message;
    auto confirm = server.RequestsTo("POST", "/auth/v1/token");
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_EQ(confirm[0].query, "grant_type=password");
    EXPECT_EQ(nlohmann::json::parse(confirm[0].body),
              (nlohmann::json{{"phone", "+94771234567"}, {"password", "secret1"}}));
    auto update = server.RequestsTo("PUT", "/auth/v1/user");
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(update[0].Header("Authorization"), "Bearer acc-1")
        << "the session's token, not the confirming one";
    EXPECT_EQ(update[0].Header("apikey"), AnonKey);
    EXPECT_EQ(nlohmann::json::parse(update[0].body),
              (nlohmann::json{{"password", "secret99"}, {"current_password", "secret1"}}));
    EXPECT_EQ(auth->AccessToken(), "acc-1") << "the confirming sign-in is not kept";
}

// A password change takes two requests, a sign-in that confirms the current password and then the
// update. Either can be refused, and the player should read the same plain sentence whichever of
// them found the password wrong.
TEST_F(AuthFaultTest, PasswordChangeRefusalsReadAsThePlayerShouldSeeThem) {
    SignInBySavedToken();
    struct Case {
        TestHttpResponse confirm;
        // When this is empty, the confirmation itself fails and the update must not be sent; the
        // request count below checks that.
        std::optional<TestHttpResponse> update;  // none: never sent
        const char* message;
    } cases[] = {
        {TestHttpResponse::Json(400, R"({"error":"invalid_grant","msg":"Invalid login credentials"})"),
         std::nullopt, "Your current password is incorrect"},
        {TestHttpResponse::Json(429, R"({"msg":"Request rate limit reached"})"), std::nullopt,
         "Too many attempts — please wait a minute and try again."},
        {TestHttpResponse::Json(200, Session("c", "c")),
         TestHttpResponse::Json(401, R"({"msg":"invalid JWT"})"), "Your current password is incorrect"},
        {TestHttpResponse::Json(200, Session("c", "c")),
         TestHttpResponse::Json(403, R"({"msg":"Current password is incorrect"})"),
         "Your current password is incorrect"},
        {TestHttpResponse::Json(200, Session("c", "c")),
         TestHttpResponse::Json(422, R"({"msg":"New password should be different from the old password."})"),
         "New password must be different from your current one"},
        {TestHttpResponse::Json(200, Session("c", "c")), TestHttpResponse::Json(500, R"({"msg":"db down"})"),
         "db down"},
        {TestHttpResponse::Json(200, Session("c", "c")), TestHttpResponse::Text(500, ""),
         "Couldn't change password"},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        // The confirmation uses the same path as a token refresh. The session has an hour left, so
        // no refresh gets in the way, and this answer goes to the confirmation.
        server.Answer("POST", "/auth/v1/token", c.confirm);
        if (c.update) server.Answer("PUT", "/auth/v1/user", *c.update);
        LogCapture log;
        OpResult r = Run(auth->ChangePassword("secret1", "secret99"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(server.RequestsTo("PUT", "/auth/v1/user").size(), c.update ? 1u : 0u) << c.message;
        if (c.update) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Auth] change password → "));
        }
        // Checked for the refused confirmations as well as the refused updates, since the new
        // password is part of the update body and could slip into a message about it.
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "secret99")) << "no password in a log line";
    }
    EXPECT_TRUE(auth->IsLoggedIn()) << "a refusal keeps the session";
}

TEST_F(AuthFaultTest, PasswordChangeWithoutAnIdentityStopsBeforeAnyRequest) {
    // SignInBySavedToken is not used here because its session reports a phone. This one has
    // neither phone nor e-mail, and none is saved in the settings, so there is no identity to
    // confirm the password with.
    server.Json("POST", "/auth/v1/token", 200, Session("acc-1", "ref-2", 3600, ""));
    SecureStore::Set(AuthManager::RefreshTokenKey, "ref-1");
    ASSERT_TRUE(Run(auth->TryAutoSignIn()));
    Settle();
    server.ClearRequests();
    OpResult r = Run(auth->ChangePassword("secret1", "secret99"));
    EXPECT_EQ(r.message, "Can't verify your account — please sign out and sign in again");
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(AuthFaultTest, ReferralSummaryOrTheReasonItIsMissing) {
    ServiceResult<ReferralSummary> none = Run(auth->GetReferralSummary());
    // The result itself tests as true or false, and on failure its error already holds the text
    // for the player.
    EXPECT_FALSE(none);
    EXPECT_EQ(none.error, "Not authenticated");
    EXPECT_EQ(server.RequestCount(), 0u);

    SignInBySavedToken();
    server.Json("GET", "/users/me/referrals", 200,
                R"({"referralCode":"AB12CD","friendsInvited":2,"friendsQualified":1,"coinsEarned":100,
                    "matchThreshold":3,"rewardPerReferral":100,"extra":true})");
    ServiceResult<ReferralSummary> s = Run(auth->GetReferralSummary());
    ASSERT_TRUE(s) << s.error;
    EXPECT_EQ(s->referralCode, "AB12CD");
    EXPECT_EQ(s->friendsInvited, 2);
    EXPECT_EQ(s->coinsEarned, 100);
    EXPECT_EQ(s->matchThreshold, 3);
    EXPECT_EQ(server.RequestsTo("GET", "/users/me/referrals").at(0).Header("Authorization"), "Bearer acc-1");

    // The server's own text is shown when there is one. An empty body and an unreadable success
    // both fall back to the same general sentence.
    const std::pair<TestHttpResponse, const char*> failures[] = {
        {TestHttpResponse::Json(500, R"({"error":"db down"})"), "db down"},
        {TestHttpResponse::Text(502, ""), "Couldn't load your referrals"},
        {TestHttpResponse::Text(200, "<html>"), "Couldn't load your referrals"},
    };
    for (const auto& [answer, message] : failures) {
        server.Answer("GET", "/users/me/referrals", answer);
        ServiceResult<ReferralSummary> f = Run(auth->GetReferralSummary());
        EXPECT_FALSE(f);
        EXPECT_EQ(f.error, message);
    }
}

// SetWallet receives a total and no locked amount, so the hold has to come from the profile. The
// catalogue in the second half names the hold, and there the extra read would be wasted.
TEST_F(AuthFaultTest, AWalletWithoutItsHoldReadsTheProfileAgainForIt) {
    SignInBySavedToken();
    server.Json("GET", "/users/me", 200, ProfileJson(249, 0, 2));
    ASSERT_TRUE(Run(auth->LoadPlayerData()).has_value());
    ASSERT_EQ(auth->Coins(), 249);
    // A match locks 100 of the 249: the room's wallet message names only the total.
    server.Json("GET", "/users/me", 200, ProfileJson(249, 100, 2));
    std::vector<std::pair<int, int>> events;
    auth->OnWalletChanged.Listen([&](int c, int g) { events.emplace_back(c, g); });
    auth->SetWallet(249, 2);
    // The wait is for 249 - 100 = 149. Until the profile arrives the old hold of 0 still applies
    // and Coins() shows 249.
    ASSERT_TRUE(Pump([&] { return auth->Coins() == 149; })) << "the hold comes from a fresh profile";
    EXPECT_EQ(auth->LockedCoins(), 100);
    EXPECT_EQ(events.back(), std::make_pair(149, 2));
    EXPECT_EQ(auth->Profile()->id, "u1") << "the profile keeps the player's id";

    // A catalogue names the hold itself: no profile read.
    Settle();
    server.ClearRequests();
    server.Json("GET", "/rooms", 200, R"({"wallet":{"coins":349,"gems":2,"lockedCoins":0},"rooms":[]})");
    ASSERT_TRUE(Run(auth->FetchRooms()).has_value());
    EXPECT_EQ(auth->Coins(), 349);
    // The hold named by the catalogue replaces the 100 from before, even though it is 0, so all
    // 349 coins can be spent.
    EXPECT_EQ(auth->LockedCoins(), 0);
    Settle();
    EXPECT_TRUE(server.RequestsTo("GET", "/users/me").empty());
}

}  // namespace
}  // namespace carrom::test
