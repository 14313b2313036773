// The login screen through its own controls (taps and typing on the headless app) against a
// scripted local server: the checks that refuse before any request, the resend wait, and a
// second tap while a request is out.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "account/AuthManager.h"
#include "account/LoginScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceId.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/ServerConfig.h"
#include "support/HeadlessApp.h"
#include "support/TestHttpServer.h"

namespace carrom::test {
namespace {

namespace fs = std::filesystem;
// Paths given to GameObject::Find start with this prefix, down to the panel and control names
// added by the tests. The busy overlay hangs directly under LoginCanvas, so its path is written
// out in full.
const std::string L = "LoginCanvas/Column/";

// Each test gets its own storage folder, server and app, so no saved login or request count
// carries over. The app is the last member and so the first destroyed, before the server it talks
// to.
class LoginScreen : public ::testing::Test {
protected:
    // Storage, device id and server addresses are redirected before the app exists, so the login
    // scene loaded at the end starts from an empty folder and sends its requests to the local
    // server.
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/carrom-login-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        root = dir;
        StoragePaths::SetRoot(root);
        setenv("CARROM_SECURE_STORE", "file", 1);
        SecureStore::ResetBackend();
        DeviceId::ResetCache();
        // The plain and the auth requests share one test server, so its request count covers both.
        ServerConfig::OverrideAsset(nlohmann::json{
            {"liveHttpUrl", http.Url("")},
            {"liveWsUrl", "ws://127.0.0.1:1"},
            {"liveAuthUrl", http.Url("")},
            {"liveAuthAnonKey", "key"}}.dump());
        // A sign-up the server accepts.
        http.Route("GET", "/users/phone-registered", TestHttpResponse::Json(200, R"({"registered":false})"));
        http.Route("GET", "/users/available", TestHttpResponse::Json(200, R"({"available":true})"));
        http.Route("POST", "/auth/v1/signup", TestHttpResponse::Json(200, "{}"));
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); });
        RegisterLoginScene();
        SceneManager::Register("Loading", [] { GameObject::Create("LoadingScreen"); });
        app->Load("Login");
        app->Step(2);
    }
    // The app goes first, while its server and folder still exist. Passing an error code to
    // remove_all keeps a file that cannot be deleted from throwing out of the teardown.
    void TearDown() override {
        app.reset();
        ServerConfig::ResetAsset();
        StoragePaths::SetRoot({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Frames until `done`, polling the network while a request is out.
    bool Until(const std::function<bool()>& done, double realSeconds = 20) {
        // The limit is real time on a steady clock, so seconds simulated with StepSeconds do not
        // use it up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // No frame runs while a request is out, so game time, and with it the resend wait,
            // stands still however slow the reply is. Frames go on once nothing is in flight.
            if (HttpClient::Shared().InFlight() > 0) {
                HttpClient::Shared().Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                app->Step();
            }
        }
        return true;
    }
    // The tap goes in as a pointer press at the middle of the control, so whatever lies on top
    // receives it, as with a real finger. A failed assertion here leaves only Tap, and the calling
    // test runs on.
    void Tap(const std::string& path) {
        GameObject* g = GameObject::Find(path);
        ASSERT_NE(g, nullptr) << path;
        ASSERT_TRUE(g->activeInHierarchy()) << path;
        Vector2 at = g->GetComponent<RectTransform>()->screenRect().center();
        app->PointerDown(at.x, at.y);
        app->PointerUp(at.x, at.y);
        app->Step();
    }
    // The tap gives the field the focus, and the text then goes to the app and not to the field
    // itself. Nothing is cleared first, so a field used twice must be emptied by the test.
    void TypeInto(const std::string& field, const std::string& text) {
        Tap(field + "/Input");
        app->Text(text);
        app->Step();
    }
    std::string Status() const { return GameObject::Find(L + "Status")->GetComponent<Text>()->text; }
    bool Interactable(const std::string& path) const {
        return GameObject::Find(path)->GetComponent<Button>()->IsInteractable();
    }
    // Expects the register panel to be open already, and leaves it filled in but not sent.
    void FillRegister(const std::string& phone, const std::string& user, const std::string& pw,
                      const std::string& confirm) {
        TypeInto(L + "RegisterPanel/Phone", phone);
        TypeInto(L + "RegisterPanel/Username", user);
        TypeInto(L + "RegisterPanel/Password", pw);
        TypeInto(L + "RegisterPanel/ConfirmPassword", confirm);
    }

    fs::path root;
    TestHttpServer http;
    std::unique_ptr<HeadlessApp> app;
};

TEST_F(LoginScreen, TheRegisterChecksRefuseBeforeAnyRequest) {
    // Each case breaks a single rule and keeps the other fields valid, so the message tells which
    // check refused. "short" has five characters, one below the minimum, and matches its
    // confirmation; the name of three spaces must count as missing.
    struct Case {
        const char* phone;
        const char* user;
        const char* password;
        const char* confirm;
        const char* message;
    } cases[] = {
        {"12345", "amal", "secret12", "secret12", "Enter a valid mobile number (e.g. 077 123 4567)"},
        {"0771234567", "   ", "secret12", "secret12", "Username is required"},
        {"0771234567", "amal", "short", "short", "Password must be at least 6 characters"},
        {"0771234567", "amal", "secret12", "secret13", "Passwords do not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Tap(L + "LoginPanel/Links/Register");
        FillRegister(c.phone, c.user, c.password, c.confirm);
        Tap(L + "RegisterPanel/Actions/SendCode");
        // With nothing in flight this returns at once. If a check let a request through, it waits
        // for that request to finish, so the count below sees it.
        Until([] { return HttpClient::Shared().InFlight() == 0; });
        EXPECT_EQ(Status(), c.message);
        EXPECT_EQ(http.RequestCount(), 0u);
        // The back key leaves the panel as its Back button does.
        app->Key(KeyCode::Escape);
        app->Step();
        // The next round begins with a link on this panel, so going on without it would only add
        // misleading failures.
        ASSERT_TRUE(GameObject::Find(L + "LoginPanel")->activeSelf());
        for (const char* f : {"Phone", "Username", "Password", "ConfirmPassword"})
            GameObject::Find(L + "RegisterPanel/" + f + "/Input")->GetComponent<InputField>()->SetText("");
    }
}

TEST_F(LoginScreen, TheResendWaitsAMinuteAfterEachCodeSentButNotAfterAFailure) {
    const std::string resend = L + "OtpPanel/Links/Resend";
    Tap(L + "LoginPanel/Links/Register");
    FillRegister("0771234567", "amal", "secret12", "secret12");
    Tap(L + "RegisterPanel/Actions/SendCode");
    ASSERT_TRUE(Until([&] { return Status() == "We sent a 6-digit code by SMS."; }));
    EXPECT_FALSE(Interactable(resend));
    // The steps add up to 60.2 seconds: at 59 the button must still be off, and after 1.2 more it
    // must be on. The time is simulated, so the test does not really wait a minute.
    app->StepSeconds(59);
    EXPECT_FALSE(Interactable(resend));
    app->StepSeconds(1.2);
    ASSERT_TRUE(Interactable(resend));

    // The server's own wording must not reach the player: the status line is expected to show a
    // friendlier sentence for this 429.
    http.Route("POST", "/auth/v1/resend",
               TestHttpResponse::Json(429, R"({"msg":"SMS rate limit exceeded"})"));
    Tap(resend);
    ASSERT_TRUE(Until([&] { return Status() == "Please wait a moment before requesting another code."; }));
    EXPECT_TRUE(Interactable(resend)) << "a failed resend does not restart the wait";

    http.Route("POST", "/auth/v1/resend", TestHttpResponse::Json(200, "{}"));
    Tap(resend);
    ASSERT_TRUE(Until([&] { return Status() == "A new code is on its way."; }));
    EXPECT_FALSE(Interactable(resend));
    // Half a minute into the new wait the button is still off, so the successful resend started a
    // wait of its own.
    app->StepSeconds(30);
    EXPECT_FALSE(Interactable(resend));
}

TEST_F(LoginScreen, ASecondTapWhileSigningInSendsNothingMore) {
    TestHttpResponse slow = TestHttpResponse::Json(400, R"({"error":"Invalid login credentials"})");
    // The delay keeps the first request out while the second tap is made; an immediate refusal
    // could end the sign-in before it.
    slow.delaySeconds = 0.5;
    http.Route("POST", "/auth/v1/token", slow);
    TypeInto(L + "LoginPanel/Phone", "0771234567");
    TypeInto(L + "LoginPanel/Password", "secret12");
    Tap(L + "LoginPanel/SignIn");
    // The single frame run by Tap is enough for the status and the overlay to change, well before
    // the reply.
    EXPECT_EQ(Status(), "Logging in...");
    EXPECT_TRUE(GameObject::Find("LoginCanvas/Busy")->activeSelf());
    // The busy overlay takes the tap; the handler would ignore it anyway.
    Tap(L + "LoginPanel/SignIn");
    ASSERT_TRUE(Until([&] { return Status() == "Login failed: Invalid login credentials"; }));
    // The count covers every path on the server, so it also shows that signing in asks for nothing
    // besides the token.
    EXPECT_EQ(http.RequestCount(), 1u);
    EXPECT_FALSE(GameObject::Find("LoginCanvas/Busy")->activeSelf());
}

}  // namespace
}  // namespace carrom::test
