// AuthManager against the reference server: registration with an SMS code, sign-out and
// password sign-in, restoring the session after a restart, refresh near expiry, an
// interrupted registration finished later, the password reset, rooms and wallet, the app
// configuration and the session check.
#include <gtest/gtest.h>

#include "account/AccountTestApp.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "support/ReferenceServer.h"

namespace carrom::test {
namespace {

// Every test runs a real client against its own ReferenceServer object. The tests drive the client
// through Run and Pump, and use the server object for what a client cannot do: reading a texted
// code, making a rival account or changing server data.
class AuthServerTest : public AccountTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        // The registration test asks for a second code straight after the first, so the wait
        // between messages is set to zero.
        ServerEnv env = {{"SMS_MIN_INTERVAL_SECONDS", "0"}};
        // The extra entries are copied here, so a derived fixture has to fill extraEnv before it
        // calls this SetUp; later changes do not reach the server.
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        server = std::make_unique<ReferenceServer>(env);
        const std::string problem = server->Start();
        // A fatal failure here leaves SetUp at once with auth still null. GoogleTest then skips
        // the test body but still runs TearDown.
        ASSERT_EQ(problem, "") << problem;
        // The address and key are read from the started server, and the manager is created last so
        // that it begins with both in place.
        UseServer(server->url(), server->anonKey());
        auth = CreateAuthManager();
    }

    void TearDown() override {
        // TearDown also runs when SetUp ended early, so the server may not exist yet.
        if (server) server->Stop();
        AccountTestApp::TearDown();
    }

    // The code the server texted to `e164`; fails the test when there is none.
    std::string SmsCode(const std::string& e164) {
        // ASSERT macros need a void function, so a missing code is recorded with EXPECT and an
        // empty string is returned; the test carries on and usually fails again at the verify
        // step.
        auto code = server->DevSmsCode(e164);
        EXPECT_TRUE(code.has_value()) << "no SMS code for " << e164;
        return code.value_or("");
    }

    // A complete account made straight through the server, bypassing the client.
    void RegisterDirectly(const std::string& e164, const std::string& password, const std::string& username) {
        // Three requests make the account: sign-up, verification with the texted code, then the
        // profile. The first two identify themselves with the anon key, the last with the new
        // user's access token.
        const std::vector<std::pair<std::string, std::string>> key = {{"apikey", server->anonKey()}};
        ServerReply up = server->Request("POST", "/auth/v1/signup",
                                         nlohmann::json{{"phone", e164}, {"password", password}}.dump(), key);
        // A failed ASSERT returns only from this helper. The calling test continues, so a broken
        // setup shows up as this failure followed by others.
        ASSERT_EQ(up.status, 200) << up.body;
        ServerReply verified = server->Request(
            "POST", "/auth/v1/verify",
            nlohmann::json{{"phone", e164}, {"token", SmsCode(e164)}, {"type", "sms"}}.dump(), key);
        ASSERT_EQ(verified.status, 200) << verified.body;
        const std::string token = nlohmann::json::parse(verified.body).at("access_token");
        // Verification alone gives a session without a username. This request creates the profile,
        // and it answers 201 rather than 200.
        ServerReply made = server->Request("POST", "/users", nlohmann::json{{"username", username}}.dump(),
                                           {{"Authorization", "Bearer " + token}});
        ASSERT_EQ(made.status, 201) << made.body;
    }

    // Neither the captured log nor the plain settings file may hold any of `secrets`.
    void ExpectNoSecretsLeaked(const std::vector<std::string>& secrets) {
        const std::string settings = ReadFile(StoragePaths::SettingsFile());
        for (const auto& secret : secrets) {
            // An empty string is found at position 0 of any text, so it would be reported as a
            // leak; it also means that the caller failed to obtain the value it wanted checked.
            ASSERT_FALSE(secret.empty());
            EXPECT_EQ(settings.find(secret), std::string::npos) << "a secret is in the settings file";
            for (const auto& line : app->log().Lines())
                EXPECT_EQ(line.text.find(secret), std::string::npos)
                    << "a secret is in the log: " << line.text;
        }
    }

    // Additional server environment entries, empty unless a derived fixture sets them before
    // AuthServerTest::SetUp.
    ServerEnv extraEnv;
    std::unique_ptr<ReferenceServer> server;
    // Null until SetUp has finished. The fixture never deletes it, and tests pass it to
    // RestartClient and go on using it afterwards.
    AuthManager* auth = nullptr;
};

TEST_F(AuthServerTest, RegistrationSignInAndRestoreAfterARestart) {
    const std::string password = "first-pass-91";
    OpResult up = Run(auth->SignUpWithPhone("077 100 0001", password, "river_1", std::nullopt));
    ASSERT_TRUE(up.ok) << up.message;
    EXPECT_EQ(auth->PendingPhoneDisplay(), "077 100 0001");

    // The wrong code must differ from the real one, so 111111 is used in the rare case that the
    // server texted 000000.
    const std::string wrongCode = SmsCode("+94771000001") == "000000" ? "111111" : "000000";
    OpResult wrong = Run(auth->VerifyPhoneOtp(wrongCode));
    EXPECT_EQ(wrong.message, "That code is incorrect or has expired. Request a new one.");
    OpResult resent = Run(auth->ResendPhoneOtp());
    ASSERT_TRUE(resent.ok) << resent.message;

    // The code is read again after the resend, and the added spaces check that the client trims
    // what the player typed.
    OpResult verified = Run(auth->VerifyPhoneOtp(" " + SmsCode("+94771000001") + " "));
    ASSERT_TRUE(verified.ok) << verified.message;
    ASSERT_TRUE(auth->Profile().has_value());
    EXPECT_EQ(auth->Profile()->username, "river_1");
    EXPECT_EQ(auth->Coins(), 500);
    // The number typed as 077 100 0001 is held in international form: the leading 0 gives way to
    // +94.
    EXPECT_EQ(auth->Phone(), "+94771000001");
    EXPECT_EQ(auth->PendingPhoneDisplay(), "");
    EXPECT_FALSE(Settings::HasKey(AuthManager::PendingUsernameKey));
    const std::string firstAccess = auth->AccessToken();
    const std::string firstRefresh = SecureStore::Get(AuthManager::RefreshTokenKey).value_or("");
    EXPECT_FALSE(firstRefresh.empty());
    // Rooms may arrive after verification has returned. Waiting here matters because the check
    // after SignOut expects the cache to be filled already.
    ASSERT_TRUE(Pump([&] { return auth->CachedRooms().has_value(); }));

    auth->SignOut();
    EXPECT_FALSE(auth->IsLoggedIn());
    EXPECT_FALSE(SecureStore::Get(AuthManager::RefreshTokenKey).has_value());
    EXPECT_TRUE(auth->CachedRooms().has_value());

    EXPECT_EQ(Run(auth->SignInWithPhone("0771000001", "not-the-password")).message,
              "Invalid login credentials");
    // This is the third spelling of the same number in this test; all of them must lead to the
    // same account.
    OpResult in = Run(auth->SignInWithPhone("+94 77 100 0001", password));
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(auth->Profile()->username, "river_1");
    const std::string secondAccess = auth->AccessToken();
    // Work started by the sign-in is allowed to finish before the client is replaced.
    Pump([] { return Scheduler::Get().FreeTasks() == 0; });

    RestartClient(auth);
    EXPECT_FALSE(auth->IsLoggedIn());
    // After the restart no password is given, so the session can only come from what the client
    // stored. The profile is then loaded by a separate call.
    ASSERT_TRUE(Run(auth->TryAutoSignIn()));
    EXPECT_EQ(auth->Phone(), "+94771000001");
    auto profile = Run(auth->LoadPlayerData());
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->username, "river_1");
    Pump([] { return Scheduler::Get().FreeTasks() == 0; });

    ExpectNoSecretsLeaked({password, firstAccess, firstRefresh, secondAccess, auth->AccessToken(),
                           SecureStore::Get(AuthManager::RefreshTokenKey).value_or("?"), server->anonKey()});
}

TEST_F(AuthServerTest, InterruptedRegistrationIsFinishedAfterARestart) {
    // Both numbers pass the name check; the other player takes the name before this code is entered.
    ASSERT_TRUE(
        Run(auth->SignUpWithPhone("0771000002", "secret-22", "shared_name", std::string("nobody1"))).ok);
    // Sign-up checks the name without reserving it, which leaves a gap until the code is entered.
    // This registration takes the name in that gap.
    RegisterDirectly("+94771000003", "secret-33", "shared_name");

    // Verification has two parts here: the phone is confirmed and a session opens, then creating
    // the profile fails on the name. The result is therefore not ok although the player is logged
    // in.
    OpResult verified = Run(auth->VerifyPhoneOtp(SmsCode("+94771000002")));
    EXPECT_FALSE(verified.ok);
    EXPECT_EQ(verified.message, "Username taken");
    EXPECT_EQ(auth->InterruptedUsername(), "shared_name");
    EXPECT_TRUE(auth->IsLoggedIn()) << "the verified session stays";
    // The referral given as nobody1 is stored in upper case and kept, so it outlives the failed
    // attempt.
    EXPECT_EQ(Settings::GetString(AuthManager::PendingReferralKey), "NOBODY1");

    RestartClient(auth);
    OpResult in = Run(auth->SignInWithPhone("0771000002", "secret-22"));
    // The password is right but the account has no profile, so sign-in reports a marker instead of
    // an error text. The next check keeps this case apart from a server failure.
    EXPECT_EQ(in.message, AuthManager::NeedsProfileMarker);
    EXPECT_FALSE(auth->LastProfileLoadWasServerError());
    EXPECT_EQ(auth->InterruptedUsername(), "shared_name");
    EXPECT_TRUE(auth->IsLoggedIn());

    // A refused name must leave the session and the unfinished registration usable, since the next
    // call retries with another name.
    EXPECT_EQ(Run(auth->CompleteInterruptedRegistration("shared_name")).message, "Username taken");
    OpResult done = Run(auth->CompleteInterruptedRegistration("second_name"));
    ASSERT_TRUE(done.ok) << done.message;
    EXPECT_EQ(auth->Profile()->username, "second_name");
    EXPECT_EQ(auth->InterruptedUsername(), "");
    EXPECT_FALSE(Settings::HasKey(AuthManager::PendingUsernameKey));
    ASSERT_TRUE(Pump([&] { return auth->CachedRooms().has_value(); }));
}

TEST_F(AuthServerTest, PasswordResetWithAnSmsCode) {
    RegisterDirectly("+94771000004", "old-secret-4", "resetter");
    EXPECT_EQ(Run(auth->RequestPhonePasswordReset("0771999999")).message, "Signups not allowed for otp");

    ASSERT_TRUE(Run(auth->RequestPhonePasswordReset("077 100 0004")).ok);
    EXPECT_EQ(Run(auth->VerifyPhoneResetOtp(std::string("12"))).message,
              "That code is incorrect or has expired. Request a new one.");
    // The wrong code before this did not end the reset, so the right one still works.
    OpResult verified = Run(auth->VerifyPhoneResetOtp(SmsCode("+94771000004")));
    ASSERT_TRUE(verified.ok) << verified.message;
    EXPECT_TRUE(auth->IsLoggedIn());
    // A successful verification uses up the pending reset, so a further code is refused while the
    // session stays open for the password change.
    EXPECT_EQ(Run(auth->VerifyPhoneResetOtp(std::string("123456"))).message,
              "No reset in progress — please start again");

    EXPECT_EQ(Run(auth->ChangePasswordNoReauth("old-secret-4")).message,
              "New password should be different from the old password.");
    ASSERT_TRUE(Run(auth->ChangePasswordNoReauth("new-secret-4")).ok);
    auth->SignOut();
    EXPECT_EQ(Run(auth->SignInWithPhone("0771000004", "old-secret-4")).message, "Invalid login credentials");
    OpResult in = Run(auth->SignInWithPhone("0771000004", "new-secret-4"));
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(auth->Profile()->username, "resetter");
    ExpectNoSecretsLeaked({"old-secret-4", "new-secret-4"});
}

TEST_F(AuthServerTest, RoomsWalletAppConfigurationAndSessionStatus) {
    EXPECT_FALSE(Run(auth->IsSessionBlockedElsewhere())) << "without a session";
    auto config = Run(auth->FetchAppConfig());
    ASSERT_TRUE(config.has_value()) << "the configuration needs no session";
    EXPECT_FALSE(config->maintenanceMode);

    RegisterDirectly("+94771000005", "secret-55", "wallet_guy");
    ASSERT_TRUE(Run(auth->SignInWithPhone("0771000005", "secret-55")).ok);
    std::vector<std::pair<int, int>> wallet;
    // The listener is added after sign-in, so the list holds only wallet changes from this point
    // on.
    auth->OnWalletChanged.Listen([&](int c, int g) { wallet.emplace_back(c, g); });

    ServerReply credit = server->Admin("POST", "/admin/users/wallet_guy/credit", R"({"coins":250,"gems":3})");
    ASSERT_EQ(credit.status, 200) << credit.body;
    auto rooms = Run(auth->FetchRooms());
    ASSERT_TRUE(rooms.has_value());
    // The credit was made on the server, and fetching the rooms brings the new balance along: 500
    // starting coins plus 250 gives 750.
    EXPECT_EQ(auth->Coins(), 750);
    EXPECT_EQ(auth->Gems(), 3);
    EXPECT_EQ(wallet.back(), std::make_pair(750, 3));
    for (const char* code : {"FREE", "BRONZE", "SILVER", "GOLD", "POINTS", "GEMS"})
        EXPECT_NE(rooms->Find(code), nullptr) << code;
    EXPECT_EQ(rooms->Find("SILVER")->minElo, 1100);
    EXPECT_EQ(rooms->Find("GOLD")->minElo, 1300);
    EXPECT_EQ(rooms->Find("POINTS")->gameMode, "POINTS");
    EXPECT_EQ(rooms->Find("POINTS")->targetScore, 120);
    EXPECT_EQ(rooms->Find("GEMS")->currency, "GEMS");
    EXPECT_FALSE(rooms->Find("FREE")->paid);
    EXPECT_EQ(auth->CachedRooms()->rooms.size(), rooms->rooms.size());

    ServerReply set =
        server->Admin("PUT", "/admin/app-config",
                      R"({"minVersion":"1.2.0","maintenanceMode":true,"maintenanceMessage":"Back at six"})");
    ASSERT_EQ(set.status, 200) << set.body;
    // The second fetch must show the new values, so an answer remembered from the first one would
    // fail here.
    config = Run(auth->FetchAppConfig());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->minVersion, "1.2.0");
    EXPECT_TRUE(config->maintenanceMode);
    EXPECT_EQ(config->maintenanceMessage, "Back at six");

    EXPECT_FALSE(Run(auth->IsSessionBlockedElsewhere())) << "no other device holds the account";
    // Answers that were read are no failures.
    EXPECT_FALSE(app->log().Contains("FetchAppConfig failed"));
    // A result of false does not by itself show that the server answered, so the log is checked
    // for a failed request as well.
    EXPECT_FALSE(app->log().Contains("IsSessionBlockedElsewhere failed"));
}

class AuthShortTokenTest : public AuthServerTest {
protected:
    void SetUp() override {
        // A lifetime of 120 seconds is below the 300-second margin, so a token is due for refresh
        // from the moment it is issued.
        extraEnv = {{"ACCESS_TOKEN_TTL_SECONDS", "120"}};  // always inside the 5-minute refresh margin
        AuthServerTest::SetUp();
    }
};

TEST_F(AuthShortTokenTest, TokenNearExpiryIsRefreshedBeforeUse) {
    RegisterDirectly("+94771000006", "secret-66", "short_token");
    ASSERT_TRUE(Run(auth->SignInWithPhone("0771000006", "secret-66")).ok);
    // Background work from the sign-in must end before the refresh token is read; otherwise a
    // refresh made there could be mistaken for the one GetToken makes.
    Pump([] { return Scheduler::Get().FreeTasks() == 0; });
    const std::string refreshBefore = SecureStore::Get(AuthManager::RefreshTokenKey).value_or("");

    const std::string token = Run(auth->GetToken());
    EXPECT_FALSE(token.empty());
    // Access tokens minted in the same second can be identical; the rotated refresh token shows the refresh.
    EXPECT_NE(SecureStore::Get(AuthManager::RefreshTokenKey).value_or(""), refreshBefore);
    EXPECT_FALSE(app->log().Contains("[Auth] Refresh failed"));
    auto profile = Run(auth->LoadPlayerData());
    ASSERT_TRUE(profile.has_value()) << "the refreshed token is accepted";
    EXPECT_EQ(profile->username, "short_token");
}

}  // namespace
}  // namespace carrom::test
