/*
 * Turns the practice options of the command line into a PracticeLaunch, then applies that choice
 * to the bot settings and the autoplayer. Parsing stops at the first bad value and returns its
 * error text, so fields read before it may already be filled; an empty result means success.
 */
#include "practice/PracticeCommandLine.h"

#include <cstdlib>

#include "platform/app/AppOptions.h"
#include "practice/PracticeAutoplay.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticeScene.h"

namespace carrom {

std::optional<std::string> ParsePracticeOptions(const AppOptions& options, PracticeLaunch& out) {
    out.practice = options.scene == PracticeSceneName;
    if (options.Has("--practice")) {
        auto value = options.Get("--practice");
        int level = -1;
        // The loop leaves level at -1 for a missing value or an unknown name, and both end in the
        // same error text.
        for (int i = 0; i < kDifficultyCount && value; ++i)
            if (*value == PracticeBotSettings::NameOf(static_cast<Difficulty>(i))) level = i;
        if (level < 0) return "--practice needs a level: Easy, Medium, Hard, Expert or Master";
        out.practice = out.vsBot = true;
        out.level = level;
    }
    out.autoplay = options.Has("--autoplay");
    if (options.Has("--matches")) {
        auto value = options.Get("--matches");
        char* end = nullptr;
        long n = value ? std::strtol(value->c_str(), &end, 10) : 0;
        // A missing value must be tested first, since end is still null then. "12x" stops at the x
        // and is refused; an empty value parses as 0 and fails the lower bound.
        if (!value || *end != '\0' || n < 1 || n > 100000) return "--matches needs a positive whole number";
        out.matches = static_cast<int>(n);
    }
    if (options.Has("--autoplayer")) {
        auto value = options.Get("--autoplayer");
        auto style = value ? ParseAutoplayStyle(*value) : std::nullopt;
        if (!style) return "--autoplayer needs Careful, Easy, Medium, Hard, Expert, Master or Weak";
        out.autoplayer = *style;
    }
    return std::nullopt;
}

void ApplyPracticeLaunch(const PracticeLaunch& launch) {
    if (!launch.practice) return;
    auto level = static_cast<Difficulty>(launch.level);
    PracticeBotSettings::Set(launch.vsBot, level);
    if (launch.autoplay)
        PracticeAutoplay::Install(launch.vsBot, level, launch.matches)->style = launch.autoplayer;
}

}  // namespace carrom
