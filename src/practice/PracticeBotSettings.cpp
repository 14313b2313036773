#include "practice/PracticeBotSettings.h"

namespace carrom {

void PracticeBotSettings::Set(bool vsBot, Difficulty level) {
    VsBot = vsBot;
    Level = level;
}

PracticeChoice PracticeBotSettings::Consume() {
    PracticeChoice choice{VsBot, SkillFor(Level), Level};
    VsBot = false;
    Level = Difficulty::Hard;
    return choice;
}

std::string_view PracticeBotSettings::NameOf(Difficulty level) {
    switch (level) {
        case Difficulty::Easy:
            return "Easy";
        case Difficulty::Medium:
            return "Medium";
        case Difficulty::Hard:
            return "Hard";
        case Difficulty::Expert:
            return "Expert";
        case Difficulty::Master:
            return "Master";
    }
    return "Hard";
}

float PracticeBotSettings::SkillFor(Difficulty level) {
    switch (level) {
        case Difficulty::Easy:
            return 0.45f;
        case Difficulty::Medium:
            return 0.65f;
        case Difficulty::Hard:
            return 0.8f;
        case Difficulty::Expert:
        case Difficulty::Master:  // Expert's hand; the look-ahead is what makes it stronger
            return 0.95f;
    }
    return 0.8f;  // any other value, e.g. an out-of-range dropdown index cast to the enum
}

}  // namespace carrom
