/*
 * Counts a duration down in unscaled time and rewrites the text each frame until it reaches zero
 * or Stop is called.
 */
#include "social/ChallengeCountdown.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace carrom {

std::string ChallengeCountdown::Format(double remaining) {
    if (remaining <= 0) return "0s";
    // Rounds up, so 23.2 gives "24s"; the tiny subtraction keeps a rounding error just above 23
    // from showing as "24s".
    return std::to_string(static_cast<long long>(std::ceil(remaining - 1e-9))) + "s";
}

void ChallengeCountdown::Begin(int expiresInMs) {
    _remaining = expiresInMs / 1000.0;
    // Without a text there is nothing to count for; Show clears the flag again when the duration
    // is zero or negative.
    _running = static_cast<bool>(text);
    Show();
}

void ChallengeCountdown::Stop() {
    _running = false;
    if (text) text->text = "";
}

void ChallengeCountdown::Show() {
    if (text) text->text = Format(_remaining);
    if (_remaining <= 0) _running = false;
}

void ChallengeCountdown::Update() {
    if (!_running) return;
    _remaining -= Time::unscaledDeltaTime;
    Show();
}

}  // namespace carrom
