#pragma once
// ScreenTiming: with --timing, prints when each screen's first frame was presented and when
// marked moments happened, as wall-clock seconds, so a script can time start-up and screen
// changes of a real run (the process start taken by the script that launched it).
//
//   [Timing] Loading first frame presented at 1766587345.123456
//   [Timing] boot finished at 1766587353.456789
#include <memory>
#include <string>

#include "platform/app/AppModule.h"

namespace carrom {

class ScreenTiming : public AppModule {
public:
    // Added after the render module, so its Render runs once the frame is presented.
    static std::unique_ptr<ScreenTiming> Create();
    static bool Enabled() { return _enabled; }
    // Prints a marked moment when timing is on.
    static void Mark(const std::string& what);

    const char* Name() const override { return "timing"; }
    bool Init(Application& app) override;
    void Render(Application& app) override;
    void Shutdown(Application& app) override;

private:
    static inline bool _enabled = false;
    std::string _lastScreen;
};

}  // namespace carrom
