#pragma once
// HeadlessApp: the test fixture that runs the application without a window: load a screen,
// step frames at a fixed frame time, inject pointer and key events, find objects by path
// and read the captured log.
#include <functional>
#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace carrom::test {

class HeadlessApp {
public:
    // `install` adds the modules a test needs (UI routing, audio, ...) before Init.
    explicit HeadlessApp(std::function<void(Application&)> install = {}, AppOptions options = {});
    ~HeadlessApp();

    Application& app() { return *_app; }
    LogCapture& log() { return _log; }

    void Load(const std::string& screen);
    void Step(int frames = 1);
    void StepSeconds(double seconds);
    // Steps until the predicate holds; false if `maxSeconds` of game time pass first.
    bool StepUntil(const std::function<bool()>& predicate, double maxSeconds);

    GameObject* Find(const std::string& path) const { return GameObject::Find(path); }

    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);
    void Key(KeyCode key);
    void Text(const std::string& text);

    double frameTime = 1.0 / 60.0;

private:
    LogCapture _log;
    std::unique_ptr<Application> _app;
};

}  // namespace carrom::test
