#pragma once
// PracticeAutoplay: the program plays practice matches by itself, for demonstrations and
// headless runs. It plans White's shots (and Black's in self-play) with the bot planner seen
// from the mover's side, then plays them the way a person does: dragging the slider's knob and
// pressing, pulling and releasing the striker through the pointer routing. After each match it
// prints one line and plays again (the same opponent), or stops the program after `matches`.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "practice/PracticeBotPlanner.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticeLookaheadBot.h"

namespace carrom {

class PracticeMatchManager;
class StrikerController;

// Who plays the autoplayed turns: a careful player, the bot's planner at a level, or a weak
// player that drives straight at the nearest own coin with no pocket in mind.
enum class AutoplayStyle { Careful, Easy, Medium, Hard, Expert, Master, Weak };
std::optional<AutoplayStyle> ParseAutoplayStyle(const std::string& name);

class PracticeAutoplay : public Component {
public:
    bool vsBot = false;
    Difficulty level = Difficulty::Hard;
    int matches = 0;  // 0: keep playing
    AutoplayStyle style = AutoplayStyle::Careful;
    float skill = 0.85f;         // of the careful planner behind the autoplayed shots
    float thinkSeconds = 0.45f;  // game time before each shot
    float gestureSeconds = 0.35f;
    static constexpr double ResultSeconds = 2.5;  // game time the result panel stays up
    // Where the result lines go (standard output by default).
    std::function<void(const std::string&)> report;

    // A persistent autoplayer that survives the practice screen's reloads.
    static PracticeAutoplay* Install(bool vsBot, Difficulty level, int matches);

    int MatchesPlayed() const { return _played; }
    // The line for a finished match.
    static std::string ResultLine(int number, const PracticeMatchManager& match);

    void Update() override;

private:
    bool MyTurn(const PracticeMatchManager& m) const;
    Task<> PlayShot();
    Task<> NextMatch(bool last);
    PlannedShot Plan(const PracticeMatchManager& m, bool mirrored);
    PlannedShot WeakShot(const BotQueenContext& queen) const;
    float PlannerSkill() const;
    void ConfigurePlanner(const StrikerController& striker);

    std::unique_ptr<PracticeBotPlanner> _planner;
    std::unique_ptr<PracticeLookaheadBot> _lookahead;  // the Master style
    Ref<PracticeMatchManager> _match;                  // the match being played
    Ref<PracticeMatchManager> _reported;
    bool _busy = false;
    int _played = 0;
};

}  // namespace carrom
