// The boot screen when the stored session is in use on another device: a scripted game server
// and auth service that restore the session and then report it blocked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "account/AuthManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceId.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/ConfirmDialog.h"
#include "shell/LoadingScene.h"
#include "support/HeadlessApp.h"
#include "support/TestHttpServer.h"

using namespace carrom;
using namespace carrom::test;
namespace fs = std::filesystem;

namespace {

TEST(BootElsewhere, ABlockedSessionIsClearedAndTheDialogStaysUpOverTheLoginScreen) {
    char dir[] = "/tmp/carrom-elsewhere-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    StoragePaths::SetRoot(dir);
    DeviceId::ResetCache();
    TestHttpServer server;
    // Lower than the installed version, so the forced update panel does not stop the boot before
    // the session is looked at.
    server.Route("GET", "/app-config", TestHttpResponse::Json(200, R"({"minVersion":"0.0.1"})"));
    // The reply brings a new refresh token, so the later check for an empty key covers this one as
    // well as the one stored at the start.
    server.Route(
        "POST", "/auth/v1/token",
        TestHttpResponse::Json(200, R"({"access_token":"acc","refresh_token":"fresh","expires_in":3600,
                                                 "user":{"phone":"94771234567"}})"));
    server.Route("GET", "/users/me", TestHttpResponse::Json(200, R"({"username":"twin","level":3})"));
    server.Route("GET", "/rooms", TestHttpResponse::Json(200, R"({"rooms":[]})"));
    server.Route("GET", "/users/me/session-status", TestHttpResponse::Json(200, R"({"blocked":true})"));
    ASSERT_TRUE(SecureStore::Set(AuthManager::RefreshTokenKey, "stored"));
    {
        AppOptions options;
        options.serverOrigin = server.Url("");
        options.dev = true;
        // Lives in this inner block so that it is destroyed before the server stops and the
        // storage root is reset.
        HeadlessApp app([](Application& a) { InstallPresentation(a, {.nullRenderer = true}); }, options);
        RegisterLoadingScene();
        SceneManager::Register("Login", [] { GameObject::Create("LoginScreen"); });
        SceneManager::Register("MainMenu", [] { GameObject::Create("MainMenuScreen"); });
        app.Load("Loading");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Limited to 12 s of game time and 30 s of real time. The second limit is needed because
        // the game clock does not move while a request is being polled.
        while (!GameObject::Find("LoginScreen") && Time::time < 12 &&
               std::chrono::steady_clock::now() < deadline) {
            if (HttpClient::Shared().InFlight() > 0) {
                HttpClient::Shared().Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                app.Step();
            }
        }
        // The loop also ends when a limit is reached, so the screen has to be checked for here.
        ASSERT_NE(GameObject::Find("LoginScreen"), nullptr);
        // A few more frames let the scene change settle before the active scene and the dialog are
        // read.
        app.Step(3);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Login");
        EXPECT_EQ(GameObject::Find("MainMenuScreen"), nullptr);
        // Signed out: the stored session is gone.
        EXPECT_FALSE(SecureStore::Get(AuthManager::RefreshTokenKey));
        ASSERT_NE(AuthManager::Instance, nullptr);
        EXPECT_FALSE(AuthManager::Instance->IsLoggedIn());
        // The check named this device.
        bool asked = false;
        // Stays false if no such request was made. With several, the last one decides, and its
        // whole query has to match.
        for (auto& r : server.Requests())
            if (r.path == "/users/me/session-status") asked = r.query == "deviceId=" + DeviceId::Get();
        EXPECT_TRUE(asked);

        ConfirmDialog* dialog = ConfirmDialog::Instance;
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isOpen());
        EXPECT_EQ(dialog->titleText->text, "Signed In Elsewhere");
        EXPECT_EQ(dialog->messageText->text, "Your account is signed in on another device.");
        EXPECT_EQ(dialog->confirmLabel->text, "OK");
        // An OK-only dialog: the cancel button's own active flag is off, whatever its parents are.
        EXPECT_FALSE(dialog->cancelButton->gameObject()->activeSelf());
        Vector2 ok = dialog->confirmButton->GetComponent<RectTransform>()->screenRect().center();
        // Down and up at the same point make a click, and the step after them lets the dialog
        // react.
        app.PointerDown(ok.x, ok.y);
        app.PointerUp(ok.x, ok.y);
        app.Step();
        EXPECT_FALSE(dialog->isOpen());
    }
    server.Stop();
    StoragePaths::SetRoot({});
    DeviceId::ResetCache();
    fs::remove_all(dir);
}

}  // namespace
