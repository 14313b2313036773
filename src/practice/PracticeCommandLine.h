#pragma once
// The practice screen's command line, until the boot and home screens exist:
//   --practice LEVEL  a match against the bot (Easy, Medium, Hard, Expert, Master)
//   --autoplay        the program plays both colours itself (White through the pointer)
//   --matches N       with --autoplay: N matches, one result line each, then exit
//   --autoplayer P    with --autoplay: Careful (default), a bot level, or Weak
#include <optional>
#include <string>

#include "practice/PracticeAutoplay.h"

namespace carrom {

struct AppOptions;

struct PracticeLaunch {
    bool practice = false;  // open the practice screen first
    bool vsBot = false;
    int level = 2;  // Difficulty
    bool autoplay = false;
    int matches = 0;
    AutoplayStyle autoplayer = AutoplayStyle::Careful;
};

// Reads the options; an error text for a bad value.
std::optional<std::string> ParsePracticeOptions(const AppOptions& options, PracticeLaunch& out);
// Hands the choice to the practice screen and starts the autoplayer when asked.
void ApplyPracticeLaunch(const PracticeLaunch& launch);

}  // namespace carrom
