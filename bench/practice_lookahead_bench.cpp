// Master's decision time: the planner plus the look-ahead's simulated candidates, on boards
// met in play (a self-played game in the private simulation, Master shooting for both sides,
// restarted from the opening whenever a side is nearly cleared). Prints the median, the 90th
// percentile and the worst decision over all of them; the budget is 30 ms on one core.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/BoardLayout.h"
#include "practice/PracticeLookaheadBot.h"
#include "practice/PracticeShotSimulator.h"

using namespace carrom;
using namespace carrom::BoardValues;

namespace {

std::vector<PieceSnapshot> Opening() {
    std::vector<PieceSnapshot> pieces;
    const auto spots = BoardLayout::OpeningFormation();
    for (int i = 0; i < static_cast<int>(spots.size()); ++i)
        pieces.push_back({"piece_" + std::to_string(i), spots[i], BoardLayout::OpeningColor(i), false});
    return pieces;
}

// The other side's view: the board turned half a turn, the colours swapped.
void Turn(std::vector<PieceSnapshot>& pieces) {
    for (auto& p : pieces) {
        p.pos = -p.pos;
        if (p.color == PieceColors::White)
            p.color = PieceColors::Black;
        else if (p.color == PieceColors::Black)
            p.color = PieceColors::White;
    }
}

int Left(const std::vector<PieceSnapshot>& pieces, std::string_view color) {
    return static_cast<int>(std::count_if(pieces.begin(), pieces.end(),
                                          [&](const auto& p) { return !p.pocketed && p.color == color; }));
}

}  // namespace

int main(int argc, char** argv) {
    const int decisions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    PracticeBotPlanner planner(0.95f, 12345u);
    const auto pockets = BoardLayout::PocketCentres();
    planner.SetBoardGeometry(CoinRadius, StrikerRadius, pockets, MaxForce, CushionInner);
    planner.SetStrikerBaseline(BaselineY);
    planner.SetSliderReach(SliderReach);
    PracticeLookaheadBot bot(planner);
    PracticeShotSimulator sim;

    std::vector<double> ms;
    std::vector<int> tried;
    std::vector<PieceSnapshot> board = Opening();
    LookaheadMatch match;
    for (int i = 0; i < decisions; ++i) {
        if (Left(board, PieceColors::White) < 2 || Left(board, PieceColors::Black) < 2) board = Opening();
        match.queen.queenPocketed = std::any_of(board.begin(), board.end(), [](const auto& p) {
            return p.pocketed && p.color == PieceColors::Red;
        });
        planner.SetSnapshot(board);
        const PlannedShot shot = bot.Plan(match);
        ms.push_back(bot.LastReport().seconds * 1000);
        tried.push_back(bot.LastReport().candidates);
        SimulatedShot played = sim.Simulate(board, shot.pos, shot.force);
        board = std::move(played.after);
        if (played.events.empty() || played.strikerFoul) Turn(board);
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
    };
    double mean = 0;
    for (int n : tried) mean += n;
    mean /= tried.size();
    std::printf("master decisions: %d   median %.2f ms   p90 %.2f ms   worst %.2f ms   budget 30 ms\n",
                decisions, at(0.5), at(0.9), sorted.back());
    std::printf("candidates simulated per decision: mean %.1f, max %d\n", mean,
                *std::max_element(tried.begin(), tried.end()));
    return sorted.back() <= 30 ? 0 : 1;
}
