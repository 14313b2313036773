#pragma once
// The fixture of the striker-shop and account-panel end-to-end tests: a reference server on a
// free port, players made straight through its API, the program signed in through the login
// screen and driven by object path; screenshots go to $CARROM_SHOTS when it is set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/AppProcess.h"
#include "support/ReferenceServer.h"

namespace carrom::test {

class AccountE2E : public ::testing::Test {
protected:
    using json = nlohmann::json;
    static constexpr const char* LocalAnonKey = "carrom-local-anon-key";
    static inline const std::string L = "LoginCanvas/Column/";
    static inline const std::string H = "MainMenuCanvas/";
    static inline const std::string Dialog = "ConfirmDialog/Dialog/Panel/";

    virtual ServerEnv ExtraEnv() const { return {}; }

    void SetUp() override {
        namespace fs = std::filesystem;
        // Short: the automation socket's path must fit a Unix socket address.
        static int run = 0;
        dir = fs::path(testing::TempDir()) /
              ("carrom_acc_" + std::to_string(::getpid()) + "_" + std::to_string(++run));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ServerEnv env{{"ANON_KEY", LocalAnonKey}, {"SMS_MIN_INTERVAL_SECONDS", "0"}};
        for (auto& kv : ExtraEnv()) env.push_back(kv);
        server = std::make_unique<ReferenceServer>(env);
        const std::string problem = server->Start();
        ASSERT_EQ(problem, "") << problem;
    }
    void TearDown() override {
        apps.clear();
        if (server) server->Stop();
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }

    AppProcess& Launch(const std::string& profile) {
        apps.push_back(std::make_unique<AppProcess>(dir / profile, server->url()));
        AppProcess& app = *apps.back();
        EXPECT_TRUE(app.Start()) << app.problem();
        return app;
    }

    // Signed up, verified and with a game profile; returns the access token.
    std::string RegisterDirectly(const std::string& e164, const std::string& password,
                                 const std::string& username, const std::string& referral = {}) {
        const std::vector<std::pair<std::string, std::string>> key = {{"apikey", LocalAnonKey}};
        ServerReply up = server->Request("POST", "/auth/v1/signup",
                                         json{{"phone", e164}, {"password", password}}.dump(), key);
        EXPECT_EQ(up.status, 200) << up.body;
        ServerReply verified = server->Request(
            "POST", "/auth/v1/verify",
            json{{"phone", e164}, {"token", server->DevSmsCode(e164).value_or("")}, {"type", "sms"}}.dump(),
            key);
        EXPECT_EQ(verified.status, 200) << verified.body;
        json session = json::parse(verified.body, nullptr, false);
        const std::string token = session.is_object() ? session.value("access_token", "") : "";
        json made{{"username", username}};
        if (!referral.empty()) made["referralCode"] = referral;
        ServerReply r =
            server->Request("POST", "/users", made.dump(), {{"Authorization", "Bearer " + token}});
        EXPECT_EQ(r.status, 201) << r.body;
        return token;
    }

    json Me(const std::string& token) {
        ServerReply r = server->Request("GET", "/users/me", {}, {{"Authorization", "Bearer " + token}});
        return json::parse(r.body, nullptr, false);
    }

    // Through the login screen to the home screen.
    static void SignInToHome(AppProcess& app, const std::string& phone, const std::string& password,
                             const std::string& username) {
        ASSERT_TRUE(Ok(app.WaitActive(L + "LoginPanel/SignIn", 60))) << app.Log();
        ASSERT_TRUE(Ok(app.SetText(L + "LoginPanel/Phone/Input", "")));
        ASSERT_TRUE(Ok(app.Type(L + "LoginPanel/Phone/Input", phone)));
        ASSERT_TRUE(Ok(app.SetText(L + "LoginPanel/Password/Input", "")));
        ASSERT_TRUE(Ok(app.Type(L + "LoginPanel/Password/Input", password)));
        ASSERT_TRUE(Ok(app.Click(L + "LoginPanel/SignIn")));
        json w = app.WaitText(H + "Header/Profile/Username", username, 60);
        ASSERT_TRUE(Ok(w)) << w.dump() << "\n" << app.Log();
    }

    // A picture for looking at, when CARROM_SHOTS names a folder.
    static void Shot(AppProcess& app, const std::string& name) {
        const char* shots = std::getenv("CARROM_SHOTS");
        if (!shots || !*shots) return;
        EXPECT_TRUE(Ok(app.Screenshot(std::string(shots) + "/" + name + ".png")));
    }

    std::filesystem::path dir;
    std::unique_ptr<ReferenceServer> server;
    std::vector<std::unique_ptr<AppProcess>> apps;
};

}  // namespace carrom::test
