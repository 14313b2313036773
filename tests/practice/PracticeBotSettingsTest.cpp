/*
 * Checks the skill each difficulty gives and the one-time life of a stored choice: Set stores it,
 * the first Consume takes it and resets the settings, and a second Consume yields self-play.
 */
#include <gtest/gtest.h>

#include "practice/PracticeBotSettings.h"

namespace carrom {
namespace {

TEST(PracticeBotSettingsTest, SkillForEachDifficulty) {
    // The casts 7 and -1 lie outside the named levels on either side; both must fall back to
    // Hard's 0.8.
    const std::pair<Difficulty, float> cases[] = {
        {Difficulty::Easy, 0.45f},   {Difficulty::Medium, 0.65f},        {Difficulty::Hard, 0.8f},
        {Difficulty::Expert, 0.95f}, {static_cast<Difficulty>(7), 0.8f}, {static_cast<Difficulty>(-1), 0.8f}};
    for (auto [level, skill] : cases) EXPECT_FLOAT_EQ(PracticeBotSettings::SkillFor(level), skill);
}

TEST(PracticeBotSettingsTest, ConsumeHandsOverTheChoiceOnceThenSelfPlay) {
    PracticeBotSettings::Set(true, Difficulty::Easy);
    const PracticeChoice first = PracticeBotSettings::Consume();
    EXPECT_TRUE(first.vsBot);
    EXPECT_FLOAT_EQ(first.skill, 0.45f);

    // A practice screen loaded again without a new choice plays itself.
    const PracticeChoice again = PracticeBotSettings::Consume();
    EXPECT_FALSE(again.vsBot);
    EXPECT_FLOAT_EQ(again.skill, 0.8f);
    EXPECT_EQ(PracticeBotSettings::Level, Difficulty::Hard);
}

}  // namespace
}  // namespace carrom
