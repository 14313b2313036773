/*
 * Runs the program: starts the modules, drives the engine frame by frame and stops everything in
 * reverse order. Init hooks the modules into the engine's input and render callbacks, so each Step
 * reaches them through Engine::Frame. Input goes from PushEvent into _pending, then into _events
 * for one frame. Quit only sets a flag, which Run tests between frames.
 */
#include "platform/app/Application.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

namespace carrom {

Application* Application::Instance = nullptr;

// The sizes are read from _options, not from the moved-from parameter; this works because _options
// is declared before _width and _height.
Application::Application(AppOptions options)
    : _options(std::move(options)), _width(_options.windowWidth), _height(_options.windowHeight) {
    Instance = this;
}

Application::~Application() {
    Shutdown();
    if (Instance == this) Instance = nullptr;
}

void Application::AddModule(std::unique_ptr<AppModule> module) {
    _modules.push_back(std::move(module));
}

bool Application::Init() {
    for (auto& m : _modules) {
        // A failure leaves earlier modules started. Shutdown later visits every module, so a
        // module's Shutdown must cope with an Init that failed or never ran.
        if (!m->Init(*this)) {
            Log::Error("[App] {} failed to start", m->Name());
            return false;
        }
    }
    Engine& engine = Engine::Get();
    engine.onInput = [this] {
        for (auto& m : _modules) m->PollEvents(*this);
        // Events pushed while the handlers below run land in _pending and wait for the next frame,
        // so _events does not grow under the loop.
        _events.insert(_events.end(), std::make_move_iterator(_pending.begin()),
                       std::make_move_iterator(_pending.end()));
        _pending.clear();
        for (auto& e : _events) {
            if (e.type == InputEventType::Quit) Quit();
            if (e.type == InputEventType::FocusGained) Engine::Get().BroadcastFocus(true);
            if (e.type == InputEventType::FocusLost) Engine::Get().BroadcastFocus(false);
        }
        if (onInputEvents) onInputEvents(_events);
        _events.clear();
    };
    engine.onRender = [this] {
        for (auto& m : _modules) m->Render(*this);
    };
    _initialized = true;
    return true;
}

void Application::Step(double dt) {
    Engine::Get().Frame(dt);
    if (_firstFrameDone) return;
    _firstFrameDone = true;
    // The list is emptied first and the flag is already set, so work that registers more work runs
    // it at once instead of changing the list being walked.
    for (auto& work : std::exchange(_afterFirstFrame, {})) work();
}

void Application::AfterFirstFrame(std::function<void()> work) {
    if (_firstFrameDone) {
        work();
        return;
    }
    _afterFirstFrame.push_back(std::move(work));
}

void Application::Quit(int exitCode) {
    _quit = true;
    _exitCode = exitCode;
}

int Application::Run() {
    using Clock = std::chrono::steady_clock;
    if (!_initialized && !Init()) return 1;
    const bool virtualTime = _options.virtualTime;
    auto last = Clock::now();
    while (!_quit) {
        const double targetFrame = 1.0 / std::max(1, _options.targetFrameRate);
        double dt = _options.frameTime;
        if (!virtualTime) {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // The first frame has no earlier one to measure, so it gets the nominal length, 1/60 s
            // at 60 frames per second.
            if (Engine::Get().frameCount() == 0) dt = targetFrame;
        }
        auto frameStart = Clock::now();
        Step(dt);
        // Passing _exitCode keeps a code that was set earlier; the default argument would reset it
        // to 0.
        if (_options.seconds > 0 && Time::time >= _options.seconds) Quit(_exitCode);
        if (!virtualTime) {
            // Frame-rate cap: sleep off what is left of this frame.
            auto spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
            if (spent < targetFrame)
                std::this_thread::sleep_for(std::chrono::duration<double>(targetFrame - spent));
        }
    }
    Engine::Get().BroadcastQuit();
    Shutdown();
    return _exitCode;
}

void Application::Shutdown() {
    // Run and the destructor both call this, so the second call must do nothing.
    if (_shutdown) return;
    _shutdown = true;
    for (auto it = _modules.rbegin(); it != _modules.rend(); ++it) (*it)->Shutdown(*this);
    Engine& engine = Engine::Get();
    // Both callbacks capture this and must not stay in the engine after the application is gone.
    engine.onInput = nullptr;
    engine.onRender = nullptr;
}

}  // namespace carrom
