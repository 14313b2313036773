// One software-rendered frame of the board screen mid-match at 540x960: a practice match against
// the Medium bot, autoplayed for a few seconds so the pieces are spread and the HUD is up, then
// frames drawn and presented through the SDL backend (offscreen driver, software renderer) with
// no game logic in between. Budget: 2.5 ms per frame on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "art/ArtSpriteSource.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/Presentation.h"
#include "practice/PracticeCommandLine.h"
#include "practice/PracticeScene.h"

namespace carrom {
namespace {

void BM_BoardScreenSoftwareFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::SetConsoleLevel(LogLevel::Warning);
    AppOptions options;
    options.headless = true;
    options.windowWidth = 540;
    options.windowHeight = 960;
    Application app(options);
    InstallPresentation(app);
    InstallArtSprites();
    RegisterPracticeScene();
    if (!app.Init()) {
        state.SkipWithError("the application did not start");
        return;
    }
    PracticeLaunch launch;
    launch.practice = launch.vsBot = launch.autoplay = true;
    launch.level = 1;
    ApplyPracticeLaunch(launch);
    Engine::Get().SwitchTo(PracticeSceneName);
    for (int i = 0; i < 60 * 8; ++i) app.Step(1.0 / 60.0);
    auto* render = app.GetModule<RenderModule>();
    // RENDER_BENCH_SCREENSHOT=FILE writes the measured frame, to compare renderers by eye.
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT")) {
        for (int i = 0; i < 3; ++i) render->Render(app);
        render->RequestScreenshot(shot, {});
        render->Render(app);
    }
    for (auto _ : state) render->Render(app);
    app.Shutdown();
    Engine::Get().Reset();
}
BENCHMARK(BM_BoardScreenSoftwareFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace carrom
