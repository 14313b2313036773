#pragma once
// Application: owns the platform modules and runs the main loop in the engine's frame order.
#include <functional>
#include <memory>
#include <vector>

#include "platform/app/AppModule.h"
#include "platform/app/AppOptions.h"
#include "platform/app/InputEvent.h"

namespace carrom {

class Application {
public:
    static Application* Instance;

    explicit Application(AppOptions options);
    ~Application();

    const AppOptions& options() const { return _options; }
    void AddModule(std::unique_ptr<AppModule> module);
    template <typename T>
    T* GetModule() const {
        for (auto& m : _modules)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }

    // Starts the modules; false if one cannot start.
    bool Init();
    // Runs until Quit (or --seconds of game time); returns the exit code.
    int Run();
    // One frame of dt seconds (tests and the run loop).
    void Step(double dt);
    void Quit(int exitCode = 0);
    bool quitRequested() const { return _quit; }
    int exitCode() const { return _exitCode; }
    void Shutdown();

    // Runs `work` once the first frame is on screen (at once if it already is): what that frame
    // does not show waits for it.
    void AfterFirstFrame(std::function<void()> work);

    // Input queued for this frame; consumed by the UI's pointer routing.
    std::vector<InputEvent>& Events() { return _events; }
    void PushEvent(InputEvent e) { _pending.push_back(std::move(e)); }
    // Called after the modules polled the OS, with this frame's events.
    std::function<void(std::vector<InputEvent>&)> onInputEvents;

    // Frame-rate cap of the run loop, frames per second (vertical sync stays off).
    void SetTargetFrameRate(int fps) { _options.targetFrameRate = fps > 0 ? fps : 1; }
    int targetFrameRate() const { return _options.targetFrameRate; }

    int windowWidth() const { return _width; }
    int windowHeight() const { return _height; }
    void SetWindowSize(int w, int h) {
        _width = w;
        _height = h;
    }

private:
    AppOptions _options;
    std::vector<std::unique_ptr<AppModule>> _modules;
    std::vector<InputEvent> _events;
    std::vector<InputEvent> _pending;
    int _width, _height;
    bool _quit = false;
    bool _initialized = false;
    bool _shutdown = false;
    bool _firstFrameDone = false;
    std::vector<std::function<void()>> _afterFirstFrame;
    int _exitCode = 0;
};

}  // namespace carrom
