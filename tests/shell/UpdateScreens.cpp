// carrom_update_screens: shows the update screen through its states against a local server
// and a recording Android bridge, and writes a screenshot of each, for people to look at.
//
//   xvfb-run -a -s "-screen 0 540x960x24" build/debug/tests/shell/carrom_update_screens /tmp/out
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "art/ArtNames.h"
#include "art/ArtSpriteSource.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/media/Sha256.h"
#include "platform/render/RenderModule.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/UIFactory.h"
#include "shell/RecordingAndroidBridge.h"
#include "shell/UpdatePanelUI.h"
#include "support/TestHttpServer.h"

using namespace carrom;

namespace {

constexpr std::size_t PackageBytes = 20 * 1024 * 1024;

// A byte depends on its position in the whole body and on nothing else, so the server and the
// digest below can ask for pieces of different sizes and still see the same package. The
// multiplication is done before the shift.
void Generate(std::size_t offset, char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((offset + i) * 2654435761u >> 13);
}

std::string DigestOfGenerated() {
    Sha256 h;
    std::string piece;
    // Hashes the body a megabyte at a time, so the 20 MB are not held in memory together. The last
    // piece is cut to what remains, and the position moves on by the size actually produced.
    for (std::size_t at = 0; at < PackageBytes; at += piece.size()) {
        piece.resize(std::min<std::size_t>(1 << 20, PackageBytes - at));
        Generate(at, piece.data(), piece.size());
        h.Update(piece);
    }
    return h.FinishHex();
}

struct Run {
    Application& app;
    // Runs frames until the condition holds, and returns false if the time runs out first. Each
    // frame advances the app by 1/60 s and sleeps about as long, which keeps the app's clock near
    // the real time the server's delays run on. A condition that is always false makes this a
    // plain wait.
    bool Frames(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            app.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return true;
    }
    void Shot(const std::string& file) {
        bool written = false;
        app.GetModule<RenderModule>()->RequestScreenshot(file, [&](const OpResult& r) {
            written = true;
            std::printf("%s %s\n", r.ok ? "wrote" : "failed", r.ok ? file.c_str() : r.message.c_str());
        });
        // The picture is written during later frames, so they must keep running until the callback
        // has reported.
        Frames([&] { return written; }, 5);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "/tmp";
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "carrom-update-screens";
    std::filesystem::remove_all(root);
    // Set before the app is created, so that what it stores goes into the scratch folder emptied
    // above.
    StoragePaths::SetRoot(root);

    TestHttpServer server;
    TestHttpResponse slow;  // about 1 MB a second
    slow.generatedBodyBytes = PackageBytes;
    slow.generateBody = Generate;
    slow.chunkBytes = 16 * 1024;
    slow.chunkDelaySeconds = 0.015;
    server.Route("GET", "/carrom.apk", slow);
    TestHttpResponse cut = slow;
    // At the same pace as the full transfer, the connection drops a little over half a second in,
    // far short of the 20 MB announced.
    cut.dropAfterBodyBytes = 600 * 1024;
    server.Route("GET", "/cut.apk", cut);

    AppOptions options;
    // Without a display the program runs headless instead of trying to open a window.
    options.headless = std::getenv("DISPLAY") == nullptr;
    Application app(options);
    InstallPresentation(app);
    InstallArtSprites();
    if (!app.Init()) return 1;
    // The bridge belongs to AndroidBridge, and this pointer is good until the bridge is removed at
    // the end.
    auto* android = test::RecordingAndroidBridge::Install();

    // The boot screen's background behind the update screen.
    GameObject* canvas = UIFactory::CreateCanvas("LoadingCanvas")->gameObject();
    Image* background =
        UIFactory::CreateImage(canvas, "Background", ArtSprites::Get(art::UiBackground), {1080, 1920});
    background->GetComponent<RectTransform>()->Stretch();
    UpdatePanelUI* panel = BuildUpdatePanel(canvas);
    Run run{app};

    AppConfigDto config;
    config.apkUrl = server.Url("/carrom.apk");
    config.apkSizeBytes = PackageBytes;
    config.apkSha256 = DigestOfGenerated();
    panel->Show(config);
    // Past 3 MB, about three seconds in, the panel has a speed to estimate from and a visibly
    // filled bar.
    run.Frames([&] { return panel->updater()->BytesDownloaded() > 3 * 1024 * 1024; }, 30);
    run.Frames([] { return false; }, 1.1);  // one estimate refresh after that
    run.Shot((out / "update-downloading.png").string());

    // A transfer the server cuts short, shown before its retry.
    panel->updater()->CancelDownload();
    // The result of the wait is not looked at, so after five seconds the run goes on to the next
    // state either way.
    run.Frames([&] { return panel->updater()->CurrentState() == ApkUpdater::State::Failed; }, 5);
    config.apkUrl = server.Url("/cut.apk");
    panel->Show(config);
    run.Frames([&] { return panel->updater()->CurrentState() == ApkUpdater::State::Failed; }, 30);
    run.Shot((out / "update-failed.png").string());

    // A package that does not match its digest (the longest failure text).
    config.apkUrl = server.Url("/carrom.apk");
    config.apkSha256 = std::string(64, '0');
    // A wrong digest shows up once the whole body has arrived. This route sends it without delays,
    // as the slow one would take about twenty seconds.
    server.Route("GET", "/carrom.apk", [](const TestHttpRequest&) {
        TestHttpResponse fast;
        fast.generatedBodyBytes = PackageBytes;
        fast.generateBody = Generate;
        return fast;
    });
    run.Frames([] { return false; }, 0.2);
    panel->Show(config);
    run.Frames([&] { return panel->updater()->CurrentState() == ApkUpdater::State::Failed; }, 30);
    run.Shot((out / "update-mismatch.png").string());

    // Android 8 without the install permission: the settings page was opened.
    android->sdk = 26;
    android->mayInstall = false;
    // The right digest is restored, so the package passes its check and the panel gets as far as
    // asking for the permission.
    config.apkSha256 = DigestOfGenerated();
    run.Frames([] { return false; }, 0.2);
    panel->Show(config);
    run.Frames([&] { return panel->AwaitingInstallPermission(); }, 30);
    run.Shot((out / "update-permission.png").string());

    // The bridge goes first and the scratch folder last, after the app and the engine that may
    // still use its files have been shut down.
    AndroidBridge::Set(nullptr);
    app.Shutdown();
    Engine::Get().Reset();
    StoragePaths::SetRoot({});
    std::filesystem::remove_all(root);
    return 0;
}
