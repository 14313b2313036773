/*
 * Retries a dropped room connection until an attempt succeeds, the window closes or the player
 * cancels. RunReconnectLoop drives the caller's hooks and asks AfterFailure how long to pause.
 */
#include "match/ReconnectLoop.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace carrom {

// With a 28 s window and a 2 s delay, a failure at 26.5 s leaves 1.5 s: the banner shows 2 and the
// wait is cut to 1.5.
ReconnectSchedule::Next ReconnectSchedule::AfterFailure(double elapsed) const {
    Next next;
    double remaining = budgetSeconds - elapsed;
    if (remaining <= 0) return next;
    next.retry = true;
    next.bannerSeconds = static_cast<int>(std::ceil(remaining));
    next.waitSeconds = std::min(remaining, retryDelaySeconds);
    return next;
}

std::string ReconnectingCountdownText(int seconds) {
    return fmt::format("Connection lost — reconnecting… ({}s)", seconds);
}

Task<ReconnectOutcome> RunReconnectLoop(ReconnectSchedule schedule, ReconnectHooks hooks) {
    while (hooks.elapsed() < schedule.budgetSeconds && !hooks.cancelled()) {
        ReconnectAttempt result = co_await hooks.attempt();
        if (result.ok) co_return ReconnectOutcome::Reconnected;
        double elapsed = hooks.elapsed();
        Log::Warning(
            "{}", fmt::format("[Net] Reconnect attempt failed ({:.1f}s elapsed): {}", elapsed, result.error));
        ReconnectSchedule::Next next = schedule.AfterFailure(elapsed);
        // Cancelling is checked again because the attempt itself takes time.
        if (!next.retry || hooks.cancelled()) break;
        hooks.bannerText(ReconnectingCountdownText(next.bannerSeconds));
        co_await hooks.wait(next.waitSeconds);
    }
    // A cancel wins over an expired window.
    co_return hooks.cancelled() ? ReconnectOutcome::Cancelled : ReconnectOutcome::Expired;
}

}  // namespace carrom
