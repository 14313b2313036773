// Frames of the screens around a match once shown, counting heap allocations per frame: the
// matchmaking screen's search (status dots, avatar slot machine, turning ring), the game-over
// panel's reward count-up, and the board screen in a room's theme: logic only (null renderer);
// and the game-over panel's frame drawn by the software renderer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "art/ArtSpriteSource.h"
#include "cosmetics/RoomThemes.h"
#include "match/GameManager.h"
#include "match/MainScene.h"
#include "match/MatchmakingScene.h"
#include "match/NetManager.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Presentation.h"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace carrom {
namespace {

constexpr double kFrame = 1.0 / 60.0;

AppOptions Headless() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::SetConsoleLevel(LogLevel::Error);
    AppOptions options;
    options.headless = true;
    options.windowWidth = 540;
    options.windowHeight = 960;
    return options;
}

// Steps `warm` frames, then measures one frame per iteration.
void Measure(benchmark::State& state, Application& app, int warm) {
    for (int i = 0; i < warm; ++i) app.Step(kFrame);
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        app.Step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames));
}

void BM_MatchmakingSearchFrame(benchmark::State& state) {
    Application app(Headless());
    InstallPresentation(app, {.nullRenderer = true});
    InstallArtSprites();
    RegisterMatchmakingScene();
    if (!app.Init()) return state.SkipWithError("the application did not start");
    Engine::Get().SwitchTo(MatchmakingSceneName);
    Measure(state, app, 120);
    app.Shutdown();
    Engine::Get().Reset();
}
BENCHMARK(BM_MatchmakingSearchFrame)->MinTime(1.0);

void BoardFrames(benchmark::State& state, bool countUp) {
    Application app(Headless());
    InstallPresentation(app, {.nullRenderer = true});
    InstallArtSprites();
    RegisterMainScene();
    if (!app.Init()) return state.SkipWithError("the application did not start");
    NetManager::Ensure();
    if (!countUp) SelectedRoomTheme::Set(RoomThemeFor("GOLD"));
    Engine::Get().SwitchTo(MainSceneName);
    for (int i = 0; i < 10; ++i) app.Step(kFrame);
    if (countUp) {
        GameManager* gm = GameManager::Instance;
        if (!gm) return state.SkipWithError("no game manager");
        gm->rewardCountUpSeconds = 120;  // still counting, a new amount each frame, when measured
        gm->OnNetworkGameOver("me", "me", 99999, false, false);
    }
    Measure(state, app, 60 * 4);

    SelectedRoomTheme::Set(nullptr);
    app.Shutdown();
    Engine::Get().Reset();
}

void BM_GameOverCountUpFrame(benchmark::State& state) {
    BoardFrames(state, true);
}
BENCHMARK(BM_GameOverCountUpFrame)->MinTime(1.0);

void BM_ThemedBoardFrame(benchmark::State& state) {
    BoardFrames(state, false);
}
BENCHMARK(BM_ThemedBoardFrame)->MinTime(1.0);

// The game-over panel as the software renderer draws it (headless runs, the end-to-end tests'
// screenshots), the count-up running: time per frame with the drawing.
void BM_GameOverPanelSoftwareFrame(benchmark::State& state) {
    Application app(Headless());
    InstallPresentation(app);
    InstallArtSprites();
    RegisterMainScene();
    if (!app.Init()) return state.SkipWithError("the application did not start");
    NetManager::Ensure();
    Engine::Get().SwitchTo(MainSceneName);
    for (int i = 0; i < 10; ++i) app.Step(kFrame);
    GameManager* gm = GameManager::Instance;
    if (!gm) return state.SkipWithError("no game manager");
    gm->rewardCountUpSeconds = 120;
    gm->OnNetworkGameOver("me", "me", 99999, false, false);
    Measure(state, app, 60 * 4);
    app.Shutdown();
    Engine::Get().Reset();
}
BENCHMARK(BM_GameOverPanelSoftwareFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace carrom
