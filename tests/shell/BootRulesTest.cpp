// The boot screen's pure rules: the progress slices and the 95 % hold, and version comparison.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "shell/LoadingUI.h"
#include "shell/VersionUtil.h"

using namespace carrom;

namespace {

TEST(BootRules, PhaseSlicesFollowTheDurations) {
    struct Case {
        float d[4];
        std::vector<std::pair<float, float>> slices;
    } cases[] = {
        {{2, 2, 2, 2}, {{0, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.75f}, {0.75f, 1}}},
        {{1, 3, 0, 4},
         {{0, 1 / 8.01f}, {1 / 8.01f, 4 / 8.01f}, {4 / 8.01f, 4.01f / 8.01f}, {4.01f / 8.01f, 1}}},
        {{0, 0, 0, 0}, {{0, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.75f}, {0.75f, 1}}},  // each raised to 0.01 s
    };
    for (auto& c : cases) {
        LoadingUI ui;
        ui.connectingDuration = c.d[0];
        ui.checkingUpdateDuration = c.d[1];
        ui.loadingProfileDuration = c.d[2];
        ui.loadingMenuDuration = c.d[3];
        for (int i = 0; i < 4; ++i) {
            auto [start, end] = ui.PhaseRange(i);
            EXPECT_NEAR(start, c.slices[i].first, 1e-5f) << "phase " << i;
            EXPECT_NEAR(end, c.slices[i].second, 1e-5f) << "phase " << i;
        }
    }
}

TEST(BootRules, TheBarEasesThroughItsSliceAndHoldsAt95PercentWhileWorkRuns) {
    const auto curve = LoadingUI::SmoothStep;
    struct Case {
        float elapsed, duration;
        bool running;
        float bar;  // in the slice [0.25, 0.5]
    } cases[] = {
        {0, 2, false, 0.25f},
        {1, 2, false, 0.375f},                      // half time: half way on the ease-in-out
        {2, 2, false, 0.5f},                        // full time: the slice's end
        {5, 2, false, 0.5f},                        // never past it
        {1.5f, 2, true, 0.25f + 0.25f * 0.84375f},  // below the hold, running work does not matter
        {1.8f, 2, true, 0.25f + 0.25f * 0.95f},     // held
        {9.0f, 2, true, 0.25f + 0.25f * 0.95f},     // still held
        {0.005f, 0, false, 0.375f},                 // a 0 s phase lasts 0.01 s
    };
    for (auto& c : cases)
        EXPECT_NEAR(LoadingUI::PhaseProgress(0.25f, 0.5f, c.elapsed, c.duration, c.running, curve), c.bar,
                    1e-5f)
            << c.elapsed << " s of " << c.duration;
    // The hold begins where the curve crosses 0.95: about 1.73 s into a 2 s phase.
    const float hold = 0.25f + 0.25f * 0.95f;
    EXPECT_LT(LoadingUI::PhaseProgress(0.25f, 0.5f, 1.72f, 2, true, curve), hold);
    EXPECT_FLOAT_EQ(LoadingUI::PhaseProgress(0.25f, 0.5f, 1.74f, 2, true, curve), hold);
}

TEST(BootRules, VersionPartsAndComparison) {
    using P = std::vector<std::int32_t>;
    struct Parts {
        std::optional<std::string> v;
        P parts;
    } parts[] = {
        {std::nullopt, {}},        {"", {}},
        {"1.2.3-beta", {1, 2, 3}}, {"1.x", {1, 0}},
        {"1..2", {1, 0, 2}},       {"v2.7", {0, 7}},
        {"007.010", {7, 10}},      {"1.99999999999", {1, INT_MAX}},  // beyond 32 bits: bounded
    };
    for (auto& c : parts) EXPECT_EQ(VersionUtil::ParseParts(c.v), c.parts) << c.v.value_or("(none)");

    struct Older {
        std::optional<std::string> current, minimum;
        bool older;
    } cases[] = {
        {"1.4", "1.4.0", false},
        {"1.4.9", "1.10", true},
        {"1.10", "1.9", false},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"0.1.0", "0.1.1", true},
        {"2.0", "10.0", true},
        {"1.0.0", "", false},
        {"1.0.0", std::nullopt, false},
        {"", "0.0.1", true},
        {"1.2.3-beta", "1.2.3", false},
        // Huge parts compare exactly, neither overflowing nor tying.
        {"1.99999999998", "1.99999999999", true},
        {"1.99999999999", "1.99999999998", false},
        {"1.00000000000000000000002", "1.3", true},
        {"99999999999999999999", "1", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(VersionUtil::IsOlderThan(c.current, c.minimum), c.older)
            << c.current.value_or("(none)") << " vs " << c.minimum.value_or("(none)");
}

}  // namespace
