#pragma once
// OnlineAutoplay: with --autoplay the program plays the local player's online turns itself.
// Each shot is planned by the practice planner seen from the local player's side and played the
// way a person does: sliding the knob, then pressing, pulling and releasing the striker through
// the pointer routing. When the match finishes it prints one result line and ends the program.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace carrom {

class GameStateManager;
class PracticeBotPlanner;
class StrikerController;
struct CarromState;
struct PlannedShot;

class OnlineAutoplay : public Component {
public:
    float skill = 0.85f;
    float thinkSeconds = 0.45f;  // game time before each shot
    float gestureSeconds = 0.35f;
    std::function<void(const std::string&)> report;  // standard output by default
    bool quitAtEnd = true;  // false: the game-over panel takes over once the result is out

    static OnlineAutoplay* Install();
    // "online match: result=won|lost|voided mode=CLASSIC|POINTS shots=S"
    static std::string ResultLine(const CarromState& state, const std::string& mySessionId, int shots);

    bool Reported() const { return _reported; }
    void Update() override;

private:
    bool MyTurn(const GameStateManager& gsm) const;
    Task<> PlayShot();
    Task<> Finish(std::string line);
    PlannedShot Plan(const GameStateManager& gsm, const CarromState& state, const StrikerController& striker);
    void ConfigurePlanner(const StrikerController& striker);

    std::unique_ptr<PracticeBotPlanner> _planner;
    Ref<GameStateManager> _gsm;
    bool _busy = false;
    bool _reported = false;
    int _strikes = 0;
};

}  // namespace carrom
