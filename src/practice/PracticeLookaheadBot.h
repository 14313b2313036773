#pragma once
// PracticeLookaheadBot: the Master level. It takes the planner's best candidates, plays each
// on a private copy of the board (PracticeShotSimulator), judges the outcome with the practice
// rules and picks the one that scores best, within a time budget per decision. Like the
// planner it sees the board as Black shooting from the top baseline.
#include <chrono>
#include <cstdint>
#include <vector>

#include "practice/PracticeBotPlanner.h"
#include "practice/PracticeCarromRules.h"
#include "practice/PracticeShotSimulator.h"

namespace carrom {

// The match as the rules need it, before the shot (Black shoots).
struct LookaheadMatch {
    BotQueenContext queen;
    int totalWhite = 9, totalBlack = 9;
    int pocketedWhite = 0, pocketedBlack = 0;
};

// What one decision did, for the log line and the benchmark.
struct LookaheadReport {
    int candidates = 0;      // simulated
    double seconds = 0;      // wall time of the decision, planning included
    float value = 0;         // the chosen outcome's value
    bool simulated = false;  // false: the planner's own choice was kept (nothing to simulate)
};

class PracticeLookaheadBot {
public:
    static constexpr int MaxCandidates = 10;
    static constexpr double BudgetSeconds = 0.025;  // under the 30 ms allowed, with room for the plan

    // The planner must outlive the bot and be configured (geometry, snapshot) before each Plan.
    explicit PracticeLookaheadBot(PracticeBotPlanner& planner);

    PlannedShot Plan(const LookaheadMatch& match);
    const LookaheadReport& LastReport() const { return _report; }

    // The value of a simulated outcome for the shooter: the rules' ruling first (a win, a loss,
    // a foul, coins and the queen), then how well the board is left for whoever plays next.
    float Value(const LookaheadMatch& match, const SimulatedShot& shot) const;

private:
    PracticeBotPlanner& _planner;
    PracticeShotSimulator _sim;
    LookaheadReport _report;
};

}  // namespace carrom
