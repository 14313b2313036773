// The boot screen end to end: the real "Loading" screen in a headless app, against the
// reference server on a free port (a development run with --server), driven by pointer
// presses. "Login" and "MainMenu" are stand-ins here that only mark that they opened.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "account/AuthManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceId.h"
#include "platform/device/Reachability.h"
#include "platform/device/UrlOpener.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/Settings.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/BlockingPanelUI.h"
#include "shell/ConfirmDialog.h"
#include "shell/ForceUpdatePanelUI.h"
#include "shell/LoadingScene.h"
#include "shell/LoadingUI.h"
#include "support/HeadlessApp.h"
#include "support/ReferenceServer.h"

using namespace carrom;
using namespace carrom::test;
namespace fs = std::filesystem;

namespace {

// The local server's public key in the built-in server settings.
constexpr const char* kLocalAnonKey = "carrom-local-anon-key";

class Boot : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/carrom-boot-XXXXXX";
        // mkdtemp replaces the X's in place, which is why dir is a writable array and root is
        // copied from it only afterwards.
        ASSERT_TRUE(mkdtemp(dir));
        root = dir;
        // Set before the app and any stored token exist, so both use this profile. It is a
        // subfolder, which leaves root itself free for a test's own files.
        StoragePaths::SetRoot(root / "profile");
        DeviceId::ResetCache();
        server = std::make_unique<ReferenceServer>(ServerEnv{{"ANON_KEY", kLocalAnonKey}});
        ASSERT_EQ(server->Start(), "");
        AppOptions options;
        // The server has to be running by now, since its address includes the port it was given at
        // start.
        options.serverOrigin = server->url();
        options.dev = true;
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); }, options);
        RegisterLoadingScene();
        // Stand-ins for the screens the boot hands over to.
        SceneManager::Register("Login", [] { GameObject::Create("LoginScreen"); });
        // The builder notes the game time at which the menu is built, which can be earlier than
        // the moment its scene becomes the active one.
        SceneManager::Register("MainMenu", [this] {
            GameObject::Create("MainMenuScreen");
            builtAt = Time::time;
        });
    }

    void TearDown() override {
        // The app goes first, while the server and the storage root it uses are still there.
        app.reset();
        Reachability::SetOverride(std::nullopt);
        UrlOpener::SetProgram("");
        // TearDown also runs after a failed assertion in SetUp, when there may be no server yet.
        if (server) server->Stop();
        StoragePaths::SetRoot({});
        DeviceId::ResetCache();
        std::error_code ec;
        // The error_code overload does not throw, so a failed cleanup cannot fail the test.
        fs::remove_all(root, ec);
    }

    // Frames until `done`: while a request is out only the network is polled, so the game clock
    // measures what the screen waited, however slow the server is. False after `gameSeconds`.
    bool Until(const std::function<bool()>& done, double gameSeconds) {
        const double end = Time::time + gameSeconds;
        // The game clock stands still while a request is out, so a request that never ends would
        // loop forever without this limit in real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            // Checked after done(), so a condition that comes true on the very last frame still
            // counts as met.
            if (Time::time >= end || std::chrono::steady_clock::now() > deadline) return false;
            if (HttpClient::Shared().InFlight() > 0) {
                HttpClient::Shared().Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                app->Step();
            }
        }
        return true;
    }
    void Wait(double gameSeconds) {
        // The condition is never met, so this runs until the time is up and the false result is
        // expected. The last step may overshoot by up to one frame.
        Until([] { return false; }, gameSeconds);
    }

    // Null until the scene has been built, which is why the tests step once after Load before they
    // call this.
    LoadingUI* Ui() const {
        GameObject* g = GameObject::Find("LoadingCanvas/Boot");
        return g ? g->GetComponent<LoadingUI>() : nullptr;
    }
    // Takes inactive parents into account. A missing object also gives false, so a false answer
    // does not show that the path exists.
    bool Active(const char* path) const {
        GameObject* g = GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
    void Press(const char* path) {
        GameObject* g = GameObject::Find(path);
        ASSERT_NE(g, nullptr) << path;
        // The position comes from the laid-out rectangle, so the press goes through ordinary
        // pointer input instead of calling the button's handler. A failed assertion above ends
        // only this helper, not the calling test.
        Vector2 at = g->GetComponent<RectTransform>()->screenRect().center();
        app->PointerDown(at.x, at.y);
        app->PointerUp(at.x, at.y);
        app->Step();
    }
    void Admin(const std::string& method, const std::string& path, const nlohmann::json& body) {
        ServerReply r = server->Admin(method, path, body.dump());
        ASSERT_EQ(r.status, 200) << r.body;
    }
    // An account made through the server, whose refresh token this profile then holds.
    void StoredSession(const std::string& e164, const std::string& username) {
        // The two auth calls identify themselves with this key, while creating the user needs the
        // access token that verification returns.
        const std::vector<std::pair<std::string, std::string>> key = {{"apikey", kLocalAnonKey}};
        const std::string password = "secret-" + username;
        ServerReply up = server->Request("POST", "/auth/v1/signup",
                                         nlohmann::json{{"phone", e164}, {"password", password}}.dump(), key);
        ASSERT_EQ(up.status, 200) << up.body;
        // Signing up makes the server issue a code. It is read back from the server here, as no
        // message reaches a phone.
        auto code = server->DevSmsCode(e164);
        ASSERT_TRUE(code);
        ServerReply verified =
            server->Request("POST", "/auth/v1/verify",
                            nlohmann::json{{"phone", e164}, {"token", *code}, {"type", "sms"}}.dump(), key);
        ASSERT_EQ(verified.status, 200) << verified.body;
        auto session = nlohmann::json::parse(verified.body);
        ServerReply made =
            server->Request("POST", "/users", nlohmann::json{{"username", username}}.dump(),
                            {{"Authorization", "Bearer " + session.at("access_token").get<std::string>()}});
        ASSERT_EQ(made.status, 201) << made.body;
        // Stored last, once the account has a username, so the boot finds a session with a
        // complete profile.
        ASSERT_TRUE(
            SecureStore::Set(AuthManager::RefreshTokenKey, session.at("refresh_token").get<std::string>()));
    }

    fs::path root;
    std::unique_ptr<ReferenceServer> server;
    std::unique_ptr<HeadlessApp> app;
    // Negative until the menu is built, so a comparison with a real time fails if that never
    // happened.
    double builtAt = -1;
};

TEST_F(Boot, WithoutASessionTheBarFillsThroughThreePhasesAndTheLoginScreenOpens) {
    app->Load("Loading");
    app->Step();
    LoadingUI* ui = Ui();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(GameObject::Find("LoadingCanvas/Version")->GetComponent<Text>()->text, "0.1.0");
    Wait(1);
    EXPECT_EQ(ui->state(), LoadingUI::State::Connecting);
    EXPECT_EQ(GameObject::Find("LoadingCanvas/LoadingPanel/Status")->GetComponent<Text>()->text,
              "Connecting...");
    // One second is half of the first 2 s phase, where the ease curve is at 0.5, so the bar is
    // half way through the slice 0 to 0.25. The tolerance equals about 0.05 s of game time.
    EXPECT_NEAR(ui->progress(), 0.125f, 0.01f);
    // Three phases of 2 s take 6 s, which leaves 4 s to spare.
    ASSERT_TRUE(Until([&] { return GameObject::Find("LoginScreen") != nullptr; }, 10));
    // The text stops at "minVersion=" because this test does not set the server's value.
    EXPECT_TRUE(app->log().Contains("[LoadingUI] Version check: installed=0.1.0 minVersion="));
}

TEST_F(Boot, MaintenanceHoldsTheBootUntilItIsSwitchedOffAndTheBootGoesOnWithinOneRefetch) {
    // Switched on before the scene loads, so the first answer the boot gets already reports it.
    Admin("POST", "/admin/maintenance", {{"maintenanceMode", true}, {"maintenanceMessage", "Back at six."}});
    app->Load("Loading");
    app->Step();
    LoadingUI* ui = Ui();
    ASSERT_TRUE(Until([&] { return Active("LoadingCanvas/MaintenancePanel"); }, 5));
    EXPECT_FALSE(Active("LoadingCanvas/LoadingPanel"));  // the bar and a panel are never up together
    EXPECT_EQ(GameObject::Find("LoadingCanvas/MaintenancePanel/Card/Title")->GetComponent<Text>()->text,
              "Under Maintenance");
    EXPECT_EQ(GameObject::Find("LoadingCanvas/MaintenancePanel/Card/Message")->GetComponent<Text>()->text,
              "Back at six.");
    Wait(25);  // through two re-fetches
    EXPECT_EQ(ui->state(), LoadingUI::State::Maintenance);
    EXPECT_EQ(GameObject::Find("LoginScreen"), nullptr);

    Admin("POST", "/admin/maintenance", {{"maintenanceMode", false}});
    const double off = Time::time;
    // In the worst case a fetch has just gone out when the switch is turned off, so the panel may
    // stay for one whole interval. The small extra allows for frames.
    ASSERT_TRUE(Until([&] { return !Active("LoadingCanvas/MaintenancePanel"); },
                      LoadingUI::MaintenancePollSeconds + 0.5));
    EXPECT_LE(Time::time - off, LoadingUI::MaintenancePollSeconds + 0.1);
    EXPECT_TRUE(Active("LoadingCanvas/LoadingPanel"));
    ASSERT_TRUE(Until([&] { return GameObject::Find("LoginScreen") != nullptr; }, 10));
}

TEST_F(Boot, AnOutdatedVersionGetsTheForcedUpdatePanelWithNoWayPastIt) {
    // The store page opens through the desktop's opener, here a script that notes the address.
    const fs::path opened = root / "opened.txt", opener = root / "opener.sh";
    // The stream is a temporary, so the script is written and closed by the end of this statement.
    // Streaming a path puts it in quotes, which also quotes it for the shell.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > " << opened << "\n";
    fs::permissions(opener, fs::perms::owner_all);
    UrlOpener::SetProgram(opener.string());
    // Parts compare as numbers, not as decimals: 0.1.0 is older than 0.10 because 1 is less than
    // 10.
    Admin("PUT", "/admin/app-config", {{"minVersion", "0.10"}, {"storeUrl", "https://store.example/carrom"}});

    app->Load("Loading");
    app->Step();
    ASSERT_TRUE(Until([&] { return Active("LoadingCanvas/ForceUpdatePanel"); }, 6));
    EXPECT_EQ(Ui()->state(), LoadingUI::State::ForcedUpdate);
    EXPECT_FALSE(Active("LoadingCanvas/LoadingPanel"));
    EXPECT_EQ(GameObject::Find("LoadingCanvas/ForceUpdatePanel/Card/Title")->GetComponent<Text>()->text,
              "Update Required");
    EXPECT_TRUE(app->log().Contains("installed=0.1.0 minVersion=0.10"));

    // Nothing moves on: not time, not the back key, not a press beside the card.
    Wait(30);
    app->Key(KeyCode::Escape);
    app->PointerDown(10, 10);
    app->PointerUp(10, 10);
    app->Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
    EXPECT_TRUE(Active("LoadingCanvas/ForceUpdatePanel"));
    EXPECT_EQ(GameObject::Find("LoginScreen"), nullptr);

    Press("LoadingCanvas/ForceUpdatePanel/Card/UpdateButton");
    for (int i = 0; i < 200 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(opened);
    std::string url;
    std::getline(in, url);
    EXPECT_EQ(url, "https://store.example/carrom");
    EXPECT_TRUE(Active("LoadingCanvas/ForceUpdatePanel"));  // still no way past it
}

TEST_F(Boot, WithoutANetworkThePanelWaitsUntilItReturns) {
    // The server keeps running throughout. Only the reported reachability changes, so the panel
    // cannot come from a failed request.
    Reachability::SetOverride(NetworkReachability::NotReachable);
    app->Load("Loading");
    app->Step();
    LoadingUI* ui = Ui();
    ASSERT_TRUE(Until([&] { return Active("LoadingCanvas/NoNetworkPanel"); }, 3));
    EXPECT_EQ(ui->state(), LoadingUI::State::WaitingForNetwork);
    EXPECT_FALSE(Active("LoadingCanvas/LoadingPanel"));
    EXPECT_EQ(GameObject::Find("LoadingCanvas/NoNetworkPanel/Card/Title")->GetComponent<Text>()->text,
              "No Internet Connection");
    Wait(20);
    EXPECT_TRUE(Active("LoadingCanvas/NoNetworkPanel"));
    EXPECT_FALSE(app->log().Contains("Version check"));  // nothing asked of the server meanwhile

    Reachability::SetOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    // Taken in game time at the moment the network returns, so the wait below is measured against
    // the screen's own poll interval.
    const double back = Time::time;
    ASSERT_TRUE(Until([&] { return !Active("LoadingCanvas/NoNetworkPanel"); },
                      LoadingUI::NoNetworkPollSeconds + 0.1));
    EXPECT_LE(Time::time - back, LoadingUI::NoNetworkPollSeconds + 0.05);
    EXPECT_TRUE(Active("LoadingCanvas/LoadingPanel"));
    ASSERT_TRUE(Until([&] { return GameObject::Find("LoginScreen") != nullptr; }, 10));
}

TEST_F(Boot, AStoredSessionIsRestoredAndTheMenuLoadedInTheBackgroundOpensAfterTheLastPhase) {
    // Must come before Load, as the boot decides between login and menu by the stored token.
    StoredSession("+94771200001", "boot_player");
    app->Load("Loading");
    app->Step();
    // Four phases of 2 s take 8 s, so 12 s leaves room for the scene change.
    ASSERT_TRUE(Until([&] { return GameObject::Find("MainMenuScreen") != nullptr; }, 12));
    ASSERT_NE(AuthManager::Instance, nullptr);
    ASSERT_TRUE(AuthManager::Instance->Profile().has_value());
    EXPECT_EQ(AuthManager::Instance->Profile()->username, "boot_player");
    // Held back until the last of the four 2 s phases had filled the bar.
    EXPECT_GE(builtAt, 7.95);
    EXPECT_TRUE(app->log().Contains("[LoadingUI] Boot finished; opening MainMenu"));
    // The menu's object can exist before its scene becomes the active one, so the name is waited
    // for separately.
    ASSERT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MainMenu"; }, 3));
    // A dialog that was never created passes as well as one that is closed.
    EXPECT_FALSE(ConfirmDialog::Instance && ConfirmDialog::Instance->isOpen());
}

}  // namespace
