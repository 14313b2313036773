#pragma once
// The social managers' tests start from a signed-in player on the account test app:
//
//   ScriptedSignInTest  against a scripted server; SignIn(profile) restores a session from a
//                       saved refresh token, the token and profile answers scripted.
//   ServerSignInTest    against the reference server; Register makes accounts through its API,
//                       SignIn(account) signs in by phone and password as the login screen does.
//
// Both give `auth` and StepUntil (frames and the network until a condition holds, real time).
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "account/AccountTestApp.h"
#include "account/ScriptedServer.h"
#include "e2e/Accounts.h"
#include "platform/core/Scheduler.h"
#include "support/ReferenceServer.h"

namespace carrom::test {

class SocialTestApp : public AccountTestApp {
protected:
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

    AuthManager* auth = nullptr;
};

class ScriptedSignInTest : public SocialTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        UseServer(server.Origin(), "social-test-anon-key");
        auth = CreateAuthManager();
        server.Json("GET", "/rooms", 200, R"({"rooms":[]})");
    }

    // The session restored as at start, with `profile` as the server's /users/me; the requests
    // of the sign-in are forgotten.
    void SignIn(const std::string& profile = R"({"id":"me","username":"neo"})") {
        server.Json("POST", "/auth/v1/token", 200,
                    R"({"access_token":"acc-1","refresh_token":"ref-2","expires_in":3600,"user":{}})");
        server.Json("GET", "/users/me", 200, profile);
        SecureStore::Set(AuthManager::RefreshTokenKey, "ref-1");
        ASSERT_TRUE(Run(auth->TryAutoSignIn()));
        Pump([] { return Scheduler::Get().FreeTasks() == 0 && HttpRequestsInFlight() == 0; });
        server.ClearRequests();
    }

    ScriptedServer server;
};

class ServerSignInTest : public SocialTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        ASSERT_EQ(server.Start(), "");
        UseServer(server.url(), server.anonKey());
        auth = CreateAuthManager();
    }

    Account Register(const std::string& username, const std::string& e164 = {}) {
        return RegisterAccount(server, username, e164);
    }

    void SignIn(const Account& a) {
        OpResult r = Run(auth->SignInWithPhone(a.phone, a.password));
        ASSERT_TRUE(r.ok) << r.message;
    }

    ReferenceServer server;
};

}  // namespace carrom::test
