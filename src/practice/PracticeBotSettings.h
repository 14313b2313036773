#pragma once
// PracticeBotSettings: carries the home screen's choice of opponent and difficulty to the practice screen.

#include <string_view>

namespace carrom {

enum class Difficulty { Easy = 0, Medium = 1, Hard = 2, Expert = 3, Master = 4 };
inline constexpr int kDifficultyCount = 5;

// What a practice screen takes when it starts.
struct PracticeChoice {
    bool vsBot = false;
    float skill = 0.8f;  // 0..1, the bot planner's skill
    Difficulty level = Difficulty::Hard;
};

class PracticeBotSettings {
public:
    static inline bool VsBot = false;
    static inline Difficulty Level = Difficulty::Hard;

    static void Set(bool vsBot, Difficulty level);
    // Returns the choice and resets to self-play, so a screen loaded again without a new choice plays itself.
    static PracticeChoice Consume();
    static float SkillFor(Difficulty level);
    static std::string_view NameOf(Difficulty level);  // "Easy" .. "Master"
};

}  // namespace carrom
