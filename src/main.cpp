// The carrom program: parses the command line, installs the platform modules that this
// build has, registers the screens and runs the main loop.
#include <cstdio>
#include <filesystem>

#include "account/LoginScene.h"
#include "art/ArtLibrary.h"
#include "art/ArtNames.h"
#include "art/ArtSpriteSource.h"
#include "gallery/WidgetGalleryScene.h"
#include "match/MatchmakingScene.h"
#include "match/OnlineCommandLine.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/Settings.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/Presentation.h"
#include "practice/PracticeCommandLine.h"
#include "practice/PracticeScene.h"
#include "shell/LoadingScene.h"
#include "shell/MainMenuScene.h"
#include "shell/ScreenTiming.h"

using namespace carrom;

namespace {

void RegisterScreens() {
    RegisterWidgetGallery();
    RegisterPracticeScene();
    RegisterLoginScene();
    RegisterMainMenuScene();
    RegisterOnlineScreens();
    RegisterMatchmakingScene();
    RegisterLoadingScene();
}

// The options the screens read; the usage lists them and refuses any other.
void DeclareGameOptions() {
    AppOptions::DeclareGameOption(
        {"--practice", "LEVEL", "a practice match against the bot (Easy, Medium, Hard, Expert, Master)"});
    AppOptions::DeclareGameOption({"--autoplay", "", "the program plays its own turns through the striker"});
    AppOptions::DeclareGameOption(
        {"--pixels", "", "with --headless --autoplay: draw anyway (for screenshots)"});
    AppOptions::DeclareGameOption(
        {"--matches", "N", "with --autoplay: N matches, a result line each, then exit"});
    DeclareOnlineOptions();
    AppOptions::DeclareGameOption(
        {"--autoplayer", "PLAYER",
         "with --autoplay: who plays the autoplayed turns (Careful, the default; "
         "Easy, Medium, Hard, Expert, Master as the bot would; Weak: straight at the "
         "nearest coin)"});
    AppOptions::DeclareGameOption({"--timing", "", "print when each screen's first frame is presented"});
}

int UsageError(const std::string& error) {
    std::fprintf(stderr, "carrom: %s\n%s", error.c_str(), AppOptions::Usage().c_str());
    return 2;
}

// Everything this run keeps on disk goes under the profile folder: two profiles are two devices.
std::optional<std::string> UseProfile(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(dir, ec);
    if (ec || !StoragePaths::EnsureDir(root)) return "cannot use the profile folder \"" + dir + "\"";
    StoragePaths::SetRoot(root);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    DeclareGameOptions();
    AppOptions options;
    if (auto error = AppOptions::Parse(argc, argv, options)) return UsageError(*error);
    if (options.help) {
        std::fputs(AppOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (auto unknown = options.UndeclaredOption()) return UsageError("unknown option " + *unknown);
    // The boot screen's biggest pictures are drawn while the window opens.
    ArtLibrary::DrawAhead({art::BoardSmall, art::UiBackground});
    if (!options.profileDir.empty())
        if (auto error = UseProfile(options.profileDir)) return UsageError(*error);
    // The console shows what needs attention; the log file under the state folder keeps it all.
    if (!options.verbose) Log::SetConsoleLevel(LogLevel::Warning);
    Log::OpenFile(StoragePaths::LogFile());
    // Practice straight from the command line (--practice LEVEL, --autoplay, --matches N).
    PracticeLaunch practice;
    if (auto error = ParsePracticeOptions(options, practice)) {
        std::fprintf(stderr, "carrom: %s\n", error->c_str());
        return 2;
    }
    // An online match straight from the command line (--online ROOMCODE, --online-bot).
    OnlineLaunch online;
    if (auto error = ParseOnlineOptions(options, online)) return UsageError(*error);
    if (online.online && options.scene.empty()) options.scene = OnlineWaitingSceneName;
    if (practice.practice && options.scene.empty()) options.scene = PracticeSceneName;
    if (options.scene.empty()) options.scene = LoadingSceneName;  // a plain start boots the app
    Application app(options);
    // The board screen's board, the costliest picture, once the first frame is out.
    app.AfterFirstFrame([] { ArtLibrary::DrawAhead({art::Board}); });
    // Window, drawing, UI input and, with --automation, the automation driver.
    // Headless autoplay runs that only report results draw nothing (no pixels to look at) unless
    // asked to, for screenshots.
    PresentationOptions presentation;
    presentation.nullRenderer = options.headless && !options.Has("--pixels") &&
                                ((practice.autoplay && practice.matches > 0) || online.autoplay);
    InstallPresentation(app, presentation);
    // Every picture on screen comes from the art drawn at start-up.
    InstallArtSprites();
    // Sound; headless runs record plays without a device.
    app.AddModule(
        std::make_unique<AudioModule>(options.headless ? AudioModule::Kind::Null : AudioModule::Kind::Auto));
    if (options.Has("--timing")) app.AddModule(ScreenTiming::Create());  // after the renderer
    RegisterScreens();
    if (!app.Init()) return 1;

    ApplyPracticeLaunch(practice);
    ApplyOnlineLaunch(online);
    const std::string& first = options.scene;
    if (!SceneManager::IsRegistered(first)) {
        std::fprintf(stderr, "carrom: no screen named \"%s\"\n", first.c_str());
        return 2;
    }
    Engine::Get().SwitchTo(first);
    int code = app.Run();
    // Screens go while the scheduler their coroutines release into still exists.
    Engine::Get().Reset();
    Settings::Save();
    return code;
}
