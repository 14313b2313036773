/*
 * Runs an Application with no window and on virtual time, so frames advance only when a test steps
 * them. The constructor resets the shared Engine, installs the art sprites, builds the application
 * and then initialises it; the destructor shuts it down before resetting the Engine again, so one
 * fixture's state does not reach the next. Input methods only queue events through PushEvent; they
 * step no frame themselves.
 */
#include "support/HeadlessApp.h"

#include "art/ArtSpriteSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace carrom::test {

HeadlessApp::HeadlessApp(std::function<void(Application&)> install, AppOptions options) {
    Engine::Get().Reset();
    options.headless = true;
    options.virtualTime = true;
    // Screens get their pictures from the art, as in the program.
    InstallArtSprites();
    _app = std::make_unique<Application>(options);
    if (install) install(*_app);
    _app->Init();
}

HeadlessApp::~HeadlessApp() {
    _app->Shutdown();
    Engine::Get().Reset();
}

void HeadlessApp::Load(const std::string& screen) {
    Engine::Get().SwitchTo(screen);
}

void HeadlessApp::Step(int frames) {
    for (int i = 0; i < frames; ++i) _app->Step(frameTime);
}

void HeadlessApp::StepSeconds(double seconds) {
    // The 1e-9 slack keeps rounding in the accumulated clock from costing one extra frame.
    double end = Time::time + seconds;
    while (Time::time < end - 1e-9) _app->Step(frameTime);
}

bool HeadlessApp::StepUntil(const std::function<bool()>& predicate, double maxSeconds) {
    double end = Time::time + maxSeconds;
    // The predicate is tested before the first step and again after the last, so a condition that
    // already holds costs no frame.
    while (!predicate()) {
        if (Time::time >= end) return false;
        _app->Step(frameTime);
    }
    return true;
}

namespace {
InputEvent Pointer(InputEventType type, float x, float y) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}
}  // namespace

void HeadlessApp::PointerDown(float x, float y) {
    _app->PushEvent(Pointer(InputEventType::PointerDown, x, y));
}
void HeadlessApp::PointerMove(float x, float y) {
    _app->PushEvent(Pointer(InputEventType::PointerMove, x, y));
}
void HeadlessApp::PointerUp(float x, float y) {
    _app->PushEvent(Pointer(InputEventType::PointerUp, x, y));
}
void HeadlessApp::Key(KeyCode key) {
    InputEvent e;
    e.type = InputEventType::Key;
    e.key = key;
    _app->PushEvent(e);
}
void HeadlessApp::Text(const std::string& text) {
    _app->PushEvent({InputEventType::Text, 0, 0, KeyCode::None, text});
}

}  // namespace carrom::test
