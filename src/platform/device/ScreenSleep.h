#pragma once
// ScreenSleep: whether the display may dim and sleep while the app runs (the desktop's
// screensaver). The system's own policy applies until the app asks otherwise.
namespace carrom {

class ScreenSleep {
public:
    // true: the screen never sleeps while the app is in front; false: the system decides.
    static void SetNeverSleep(bool never);
    static bool NeverSleep();
};

}  // namespace carrom
