// The practice bot's plan on a full board, as a bot turn runs it: a fresh snapshot, then the plan.
#include <benchmark/benchmark.h>

#include "practice/BoardFixtures.h"
#include "practice/PracticeBotPlanner.h"

namespace carrom {
namespace {

void PlanOnBoard(benchmark::State& state, const std::vector<PieceSnapshot>& pieces) {
    PracticeBotPlanner planner(0.8f, 42u);
    fixtures::ConfigureBoard(planner);
    size_t candidates = 0;
    for (auto _ : state) {
        planner.SetSnapshot(pieces);
        PlannedShot shot = planner.Plan({});
        benchmark::DoNotOptimize(shot);
        candidates = planner.LastCandidates().size();
    }
    state.counters["candidates"] = static_cast<double>(candidates);
}

void BM_BotPlanOpeningBoard(benchmark::State& state) {
    PlanOnBoard(state, fixtures::OpeningLayout());
}

// 19 pieces spread over the board: more open lines, so more candidates survive.
void BM_BotPlanScatteredBoard(benchmark::State& state) {
    std::mt19937 rng(11);
    std::vector<PieceSnapshot> pieces;
    while (pieces.size() < 19) pieces = fixtures::RandomBoard(rng);
    PlanOnBoard(state, pieces);
}

BENCHMARK(BM_BotPlanOpeningBoard)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BotPlanScatteredBoard)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace carrom
