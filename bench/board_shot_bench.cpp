// A straight full-power break from the centre of the baseline through the board the game plays
// on: BoardLayout's pieces, cushions, pocket triggers and striker, with their contact handlers
// (impact sounds, pocket detection), the board's sliding friction, and PhysicsManager's watch (speed cap and
// rest test after every step) until it reports the shot over. The Box2D baseline of the same shot is
// BM_ShotBox2DAlone in physics_shot_bench.
//
// BM_BoardShotSimulation steps the physics and the watch's waits only: the simulation's cost;
// ...BaselineMaterials plays it with the baseline's materials, the same shot as Box2D alone.
// BM_BoardShotEngineFrames runs whole engine frames (one physics step each), which adds the
// per-frame logic of every object on the screen; BM_BoardIdleFrames is that logic alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "board/BoardFriction.h"
#include "board/BoardLayout.h"
#include "board/PhysicsManager.h"
#include "board/StrikerController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {
namespace {

constexpr double kStep = 0.02;
constexpr int kMaxSteps = 1000;

BoardParts Fresh() {
    Engine::Get().Reset();
    BoardParts parts;
    SceneManager::Register("BenchBoard", [&parts] { parts = BoardLayout::Build(); });
    Engine::Get().SwitchTo("BenchBoard");
    for (GameObject* g : parts.pieces) parts.physics->RegisterPiece(g->GetComponent<Rigidbody2D>());
    parts.physics->RegisterStriker(parts.striker->body());
    Engine::Get().Frame(kStep);  // starts every component
    return parts;
}

// The baseline's materials (physics_shot_bench): damping 1.1, restitution 0.8 everywhere, no
// sliding friction, so the shot is the same one Box2D alone plays there.
void UseBaselineMaterials(const BoardParts& parts) {
    parts.friction->deceleration = 0;
    auto damp = [](Rigidbody2D* rb) {
        rb->SetLinearDamping(1.1f);
        rb->SetAngularDamping(1.1f);
    };
    for (GameObject* g : parts.pieces) damp(g->GetComponent<Rigidbody2D>());
    damp(parts.striker->body());
    for (const auto& child : parts.board->children())
        if (auto* c = child->GetComponent<Collider2D>()) c->SetRestitution(0.8f);
}

template <typename Step>
void ShotToRest(benchmark::State& state, Step&& step, bool baselineMaterials = false) {
    Log::SetConsoleEnabled(false);
    int steps = 0;
    float simulated = 0;
    for (auto _ : state) {
        BoardParts parts = Fresh();
        if (baselineMaterials) UseBaselineMaterials(parts);
        auto start = std::chrono::steady_clock::now();
        parts.striker->body()->AddForce({0, BoardValues::MaxForce}, ForceMode2D::Impulse);
        parts.physics->StartWatching();
        for (steps = 0; parts.physics->IsSimulating() && steps < kMaxSteps; ++steps) step();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        simulated = parts.physics->LastSimDuration();
    }
    state.counters["steps"] = steps;
    state.counters["simulated_s"] = simulated;
    Engine::Get().Reset();
}

void SimulationStep() {
    Time::inFixedStep = true;
    Time::fixedTime += kStep;
    PhysicsManager::Instance->GetComponent<BoardFriction>()->FixedUpdate();
    PhysicsWorld::Get().Step(static_cast<float>(kStep));
    Scheduler::Get().ResumeFixedWaits();
    Time::inFixedStep = false;
    Scheduler::Get().Tick(kStep);
}

void BM_BoardShotSimulation(benchmark::State& state) {
    ShotToRest(state, SimulationStep);
}
void BM_BoardShotSimulationBaselineMaterials(benchmark::State& state) {
    ShotToRest(state, SimulationStep, true);
}

void BM_BoardShotEngineFrames(benchmark::State& state) {
    ShotToRest(state, [] { Engine::Get().Frame(kStep); });
}

void BM_BoardIdleFrames(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        BoardParts parts = Fresh();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) Engine::Get().Frame(kStep);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 200);
    }
    Engine::Get().Reset();
}

// Building a board takes longer than the shot: fixed iteration counts keep the run short.
BENCHMARK(BM_BoardShotSimulation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(25);
BENCHMARK(BM_BoardShotSimulationBaselineMaterials)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(25);
BENCHMARK(BM_BoardShotEngineFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(25);
BENCHMARK(BM_BoardIdleFrames)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10)->Repetitions(5);

}  // namespace
}  // namespace carrom
