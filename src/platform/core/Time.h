#pragma once
// Time: the game clock (scaled), the unscaled real-time clock and the physics step.
#include <cstdint>

namespace carrom {

struct Time {
    static inline double deltaTime = 0;          // seconds; the fixed step inside FixedUpdate
    static inline double unscaledDeltaTime = 0;  // seconds of real time this frame
    static inline double time = 0;               // game-clock seconds since start
    static inline double unscaledTime = 0;
    static inline double realtimeSinceStartup = 0;
    static inline double fixedDeltaTime = 0.02;  // physics step, seconds
    static inline double fixedTime = 0;
    static inline double timeScale = 1.0;
    static inline double maximumDeltaTime = 1.0 / 3.0;
    static inline std::uint64_t frameCount = 0;
    static inline bool inFixedStep = false;

    static void Reset() {
        deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = fixedTime = 0;
        fixedDeltaTime = 0.02;
        timeScale = 1.0;
        frameCount = 0;
        inFixedStep = false;
    }
};

}  // namespace carrom
