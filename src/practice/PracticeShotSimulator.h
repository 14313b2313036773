#pragma once
// PracticeShotSimulator: plays one shot to rest in a private physics world built like the
// board (cushions, pockets, piece and striker bodies with their materials, damping and sliding
// friction), from a board snapshot. The scene's own world is never touched.
#include <span>
#include <string>
#include <vector>

#include "board/BoardVocabulary.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsSandbox.h"
#include "practice/PracticeBotPlanner.h"

namespace carrom {

struct SimulatedShot {
    std::vector<PocketEvent> events;  // pieces pocketed, in pocket order
    bool strikerFoul = false;
    std::vector<PieceSnapshot> after;  // the snapshot at rest (pocketed ones flagged)
    float seconds = 0;                 // simulated time until rest
};

class PracticeShotSimulator {
public:
    PracticeShotSimulator();

    SimulatedShot Simulate(std::span<const PieceSnapshot> pieces, Vector2 strikerAt, Vector2 impulse);

private:
    void BuildTable();
    PhysicsSandbox _world;
};

}  // namespace carrom
