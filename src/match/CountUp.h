#pragma once
// The arithmetic of the screens' reward count-ups and shown levels.
#include <cmath>

namespace carrom::count_up {

// Ease in and out from 0 to 1.
inline float EaseInOut(float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// Nearest integer, halves to even (the default rounding mode).
inline int RoundEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace carrom::count_up
