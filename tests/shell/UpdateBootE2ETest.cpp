// The forced update end to end: the real "Loading" screen against the reference server,
// whose app configuration announces a package served by a local HTTP server, on a recording
// Android (or on this desktop, which is not one). Driven by pointer presses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/device/DeviceId.h"
#include "platform/device/UrlOpener.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/LoadingScene.h"
#include "shell/UpdaterFixture.h"
#include "support/ReferenceServer.h"

namespace carrom::test {
namespace {

namespace fs = std::filesystem;

// Two servers take part: the reference server answers the app's own requests, and the fixture's
// HTTP server hands out the package. Requests counted on the latter are therefore downloads and
// not configuration calls.
class UpdateBootE2ETest : public UpdaterFixture {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        // AndroidBridge owns the installed bridge, so the fixture's raw pointer is cleared along
        // with it. A test that wants Android installs a new one before the boot.
        AndroidBridge::Set(nullptr);  // each test picks its platform
        android = nullptr;
        DeviceId::ResetCache();
        refServer = std::make_unique<ReferenceServer>(ServerEnv{{"ANON_KEY", "carrom-local-anon-key"}});
        // Start answers with an error text, and an empty one means the server is up. Its address
        // is read for the app's options after that.
        ASSERT_EQ(refServer->Start(), "");
        AppOptions options;
        options.serverOrigin = refServer->url();
        options.dev = true;
        app.reset();  // the fixture's own app goes first: it resets the engine on its way out
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); }, options);
        RegisterLoadingScene();
        // These stand in for the real screens with one named object each, which is enough to tell
        // whether the boot went past Loading.
        SceneManager::Register("Login", [] { GameObject::Create("LoginScreen"); });
        SceneManager::Register("MainMenu", [] { GameObject::Create("MainMenuScreen"); });
        ServePackage(Package());
    }
    void TearDown() override {
        UrlOpener::SetProgram("");
        // The app goes before the server it talks to is stopped.
        app.reset();
        if (refServer) refServer->Stop();
        DeviceId::ResetCache();
        UpdaterFixture::TearDown();
    }

    // An empty address announces an update without a package, though the size and digest are still
    // sent. The assertion leaves this helper and not the calling test, which carries on after a
    // failure.
    void AnnounceUpdate(const std::string& apkUrl) {
        const nlohmann::json config = {{"minVersion", "0.10"},
                                       {"storeUrl", "https://store.example/carrom"},
                                       {"apkUrl", apkUrl},
                                       {"apkSizeBytes", package.size()},
                                       {"apkSha256", digest}};
        ServerReply r = refServer->Admin("PUT", "/admin/app-config", config.dump());
        ASSERT_EQ(r.status, 200) << r.body;
    }
    // The store page opens through the desktop's opener, here a script that notes the address.
    fs::path RecordStoreOpens() {
        const fs::path opened = root / "opened.txt", opener = root / "opener.sh";
        // Streaming a path writes it in double quotes, so the redirect in the script also works
        // when the folder has spaces in its name. The temporary stream closes at the end of the
        // statement, so the script is complete before it is made executable.
        std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > " << opened << "\n";
        fs::permissions(opener, fs::perms::owner_all);
        UrlOpener::SetProgram(opener.string());
        return opened;
    }
    std::string FirstLine(const fs::path& file) {
        // The opener runs as a separate process, and its shell creates the file before echo has
        // written to it, so existing is not enough. If nothing arrives in time the result is an
        // empty line, which fails the caller's comparison.
        PumpUntil([&] { return fs::exists(file) && fs::file_size(file) > 0; }, 5);
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
    bool Active(const char* path) const {
        GameObject* g = GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
    // A missing object gives a text naming its path, so a failed comparison says which object was
    // not there.
    std::string TextAt(const char* path) const {
        GameObject* g = GameObject::Find(path);
        return g ? g->GetComponent<Text>()->text : "<missing " + std::string(path) + ">";
    }
    // The press goes in as pointer events at the middle of the object's rectangle on the screen,
    // so it takes the same way through the UI as a finger does instead of calling the button's
    // handler.
    void Press(const char* path) {
        GameObject* g = GameObject::Find(path);
        ASSERT_NE(g, nullptr) << path;
        Vector2 at = g->GetComponent<RectTransform>()->screenRect().center();
        app->PointerDown(at.x, at.y);
        app->PointerUp(at.x, at.y);
        app->Step();
    }
    void BootToTheForcedUpdate() {
        app->Load("Loading");
        app->Step();
        // The panel appears once the server's configuration has arrived, which takes an unknown
        // number of frames.
        ASSERT_TRUE(PumpUntil([&] { return Active("LoadingCanvas/ForceUpdatePanel"); }));
        EXPECT_EQ(TextAt("LoadingCanvas/ForceUpdatePanel/Card/Title"), "Update Required");
    }

    std::unique_ptr<ReferenceServer> refServer;
};

TEST_F(UpdateBootE2ETest, OnAndroidTheUpdateButtonDownloadsVerifiesAndStartsTheInstaller) {
    android = RecordingAndroidBridge::Install();
    AnnounceUpdate(PackageUrl());
    BootToTheForcedUpdate();
    EXPECT_FALSE(Active("LoadingCanvas/UpdatePanel"));

    Press("LoadingCanvas/ForceUpdatePanel/Card/UpdateButton");
    EXPECT_FALSE(Active("LoadingCanvas/ForceUpdatePanel"));
    EXPECT_TRUE(Active("LoadingCanvas/UpdatePanel"));
    // The download and the check run on over many frames. The wait must succeed before the first
    // intent is read below.
    ASSERT_TRUE(PumpUntil([&] { return !android->started.empty(); }));
    EXPECT_EQ(android->started[0].action, "android.intent.action.VIEW");
    EXPECT_EQ(android->started[0].type, "application/vnd.android.package-archive");
    EXPECT_EQ(TextAt("LoadingCanvas/UpdatePanel/Card/Status"), "Installing…");
    // The file is compared byte for byte with what was served, and the single request shows that
    // it came in one download.
    EXPECT_EQ(ReadFile(PackageFile()), package);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");  // the boot goes no further
    EXPECT_EQ(GameObject::Find("LoginScreen"), nullptr);
}

TEST_F(UpdateBootE2ETest, WithoutAnAndroidOrWithoutAPackageTheButtonOpensTheStorePage) {
    struct Case {
        const char* name;
        bool android;
        bool announcesPackage;
    };
    // The order matters: the bridge installed for the second case stays in place, so the desktop
    // case has to come first. Each case lacks one of the two things an install needs, an Android
    // or a package address.
    for (const Case c : {Case{"this desktop", false, true}, Case{"Android, no package", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.android) android = RecordingAndroidBridge::Install();
        const fs::path opened = RecordStoreOpens();
        // This drops the address noted by the previous case, which would otherwise satisfy the
        // wait before the new press had any effect.
        fs::remove(opened);
        AnnounceUpdate(c.announcesPackage ? PackageUrl() : "");
        BootToTheForcedUpdate();
        Press("LoadingCanvas/ForceUpdatePanel/Card/UpdateButton");
        EXPECT_EQ(FirstLine(opened), "https://store.example/carrom");
        EXPECT_TRUE(Active("LoadingCanvas/ForceUpdatePanel"));
        EXPECT_FALSE(Active("LoadingCanvas/UpdatePanel"));
        EXPECT_EQ(server.RequestCount(), 0u);
        // The desktop case leaves this pointer null.
        if (android) {
            EXPECT_TRUE(android->started.empty());
        }
    }
}

}  // namespace
}  // namespace carrom::test
