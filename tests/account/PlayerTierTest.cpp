/*
 * Checks the name and colour PlayerTier::For gives a rating, on both sides of each boundary, so a
 * limit moved by one point fails.
 */
#include "account/PlayerTier.h"

#include <gtest/gtest.h>

namespace carrom {
namespace {

TEST(PlayerTier, RatingBoundariesPickTheTier) {
    struct Case {
        std::int32_t elo;
        const char* name;
        Color color;
    };
    // Lower limits are inclusive: 1900 is Legend and 1899 is Master. Below 1000 there is no
    // further limit, so 0 and even -50 are Beginner.
    const Case cases[] = {
        {2500, "Legend", {1.0f, 0.75f, 0.15f, 1}},    {1900, "Legend", {1.0f, 0.75f, 0.15f, 1}},
        {1899, "Master", {0.8f, 0.55f, 1.0f, 1}},     {1600, "Master", {0.8f, 0.55f, 1.0f, 1}},
        {1599, "Expert", {0.3f, 0.65f, 1.0f, 1}},     {1300, "Expert", {0.3f, 0.65f, 1.0f, 1}},
        {1299, "Advanced", {0.35f, 0.85f, 0.45f, 1}}, {1000, "Advanced", {0.35f, 0.85f, 0.45f, 1}},
        {999, "Beginner", {0.75f, 0.75f, 0.75f, 1}},  {0, "Beginner", {0.75f, 0.75f, 0.75f, 1}},
        {-50, "Beginner", {0.75f, 0.75f, 0.75f, 1}},
    };
    for (const auto& c : cases) {
        PlayerTierInfo tier = PlayerTier::For(c.elo);
        EXPECT_EQ(tier.Name, c.name) << c.elo;
        EXPECT_EQ(tier.Color, c.color) << c.elo;
    }
}

}  // namespace
}  // namespace carrom
