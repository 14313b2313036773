#pragma once
// ReconnectLoop: the player's own way back into a dropped match room. Attempts run back to back
// within the window, with a pause after each failure; the banner counts the window's seconds
// down. The clock, the attempt and the wait come from the caller, so the schedule is the same
// whether it runs against a server or a test's script.
#include <functional>
#include <string>

#include "platform/core/Task.h"

namespace carrom {

struct ReconnectSchedule {
    double budgetSeconds = 28;     // the whole window, from the drop
    double retryDelaySeconds = 2;  // pause after a failed attempt

    // What follows a failed attempt that ended `elapsed` seconds into the window.
    struct Next {
        bool retry = false;
        double waitSeconds = 0;  // before the next attempt
        int bannerSeconds = 0;   // the window's seconds left, rounded up
    };
    Next AfterFailure(double elapsed) const;
};

inline constexpr const char* ReconnectingText = "Connection lost — reconnecting…";
std::string ReconnectingCountdownText(int seconds);

enum class ReconnectOutcome { Reconnected, Cancelled, Expired };

struct ReconnectAttempt {
    bool ok = false;
    std::string error;  // on failure
};

struct ReconnectHooks {
    std::function<double()> elapsed;                  // seconds since the loop began
    std::function<Task<ReconnectAttempt>()> attempt;  // one try with the room's token
    std::function<Task<>(double seconds)> wait;
    std::function<bool()> cancelled;  // the player asked to leave
    std::function<void(const std::string&)> bannerText;
};

// Runs attempts until one succeeds, the window is used up or the player cancels.
Task<ReconnectOutcome> RunReconnectLoop(ReconnectSchedule schedule, ReconnectHooks hooks);

}  // namespace carrom
