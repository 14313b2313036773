/*
 * Prints wall-clock times for screen changes and marked moments. Init sets a shared flag, so the
 * static Mark stays silent unless the module is running.
 */
#include "shell/ScreenTiming.h"

#include <chrono>
#include <cstdio>

#include "platform/core/SceneManager.h"

namespace carrom {
namespace {

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Straight to standard output, unbuffered: a log line could wait behind others.
void Print(const std::string& what) {
    std::printf("[Timing] %s at %.6f\n", what.c_str(), WallSeconds());
    std::fflush(stdout);
}

}  // namespace

std::unique_ptr<ScreenTiming> ScreenTiming::Create() {
    return std::make_unique<ScreenTiming>();
}

bool ScreenTiming::Init(Application&) {
    _enabled = true;
    return true;
}

void ScreenTiming::Shutdown(Application&) {
    _enabled = false;
}

void ScreenTiming::Mark(const std::string& what) {
    if (_enabled) Print(what);
}

void ScreenTiming::Render(Application&) {
    const std::string screen = SceneManager::ActiveSceneName();
    // Only a change of name prints: going from A to B and back reports A twice, while reloading A
    // directly reports nothing.
    if (screen == _lastScreen || screen.empty()) return;
    _lastScreen = screen;
    Print(screen + " first frame presented");
}

}  // namespace carrom
