/*
 * Chooses the bot's shot by simulating the planner's best distinct candidates and scoring what
 * each leaves behind. Plan asks the planner for candidates, drops near-duplicates, simulates the
 * rest within the time budget and has the planner finish the winner. Value puts each simulated
 * result through the same rules as a real shot, then adds coins, queen and the next shooter's
 * prospects. The planner must already hold the current board, because both the candidates and the
 * simulated pieces come from it.
 */
#include "practice/PracticeLookaheadBot.h"

#include <algorithm>
#include <cmath>

namespace carrom {
namespace {

// A decided match has to outweigh what coins can add up to: nine own coins are worth only 900.
constexpr float kWin = 10000;
constexpr float kFoul = 300;
constexpr float kOwnCoin = 100;
constexpr float kOpponentCoin = 70;
constexpr float kQueenCovered = 220;
constexpr float kQueenHeld = 60;  // pocketed, cover still to come on the extra turn
constexpr float kExtraTurn = 40;
constexpr float kFollowUp = 35;          // times the best pot quality left for the next shooter
constexpr float kPlannerWeight = 0.05f;  // the planner's own score breaks near-ties

// Near-identical candidates would spend simulations on almost the same outcome. For unit
// directions a dot product of 0.9995 is an angle of about 1.8 degrees.
bool SameShot(const Cand& a, const Cand& b) {
    return a.targetId == b.targetId && a.pocketIdx == b.pocketIdx && a.pot == b.pot &&
           std::fabs(a.pos.x - b.pos.x) < 0.1f && Vector2::Dot(a.dir, b.dir) > 0.9995f &&
           std::fabs(a.impulse - b.impulse) < 1;
}

}  // namespace

PracticeLookaheadBot::PracticeLookaheadBot(PracticeBotPlanner& planner) : _planner(planner) {}

float PracticeLookaheadBot::Value(const LookaheadMatch& m, const SimulatedShot& shot) const {
    const std::string black(PieceColors::Black), white(PieceColors::White);
    ShotContext ctx;
    ctx.events = shot.events;
    ctx.strikerFoul = shot.strikerFoul;
    ctx.shooterColor = ctx.shooterSid = black;
    ctx.queenPendingCover = m.queen.queenPendingCover;
    ctx.queenPocketedBy = m.queen.queenPocketedBy;
    ctx.queenAlreadyCovered = m.queen.queenPocketed;
    ctx.totalWhite = m.totalWhite;
    ctx.totalBlack = m.totalBlack;
    ctx.alreadyPocketedWhite = m.pocketedWhite;
    ctx.alreadyPocketedBlack = m.pocketedBlack;
    const ShotDecision d = PracticeCarromRules::ResolveShot(ctx);
    // A decided match returns at once, so coins pocketed on the way to a loss cannot soften it.
    if (d.winnerSid) return *d.winnerSid == black ? kWin : -kWin;
    if (d.playerLoses) return -kWin;

    float value = 0;
    for (const PocketEvent& e : shot.events) {
        if (e.color == black) value += kOwnCoin;
        if (e.color == white) value -= kOpponentCoin;
    }
    // Coins pocketed in a foul shot still count above; the penalty is taken from that sum. One own
    // coin with a foul gives 100 - 300 = -200 before the follow-up term.
    if (d.foul) value -= kFoul;
    if (d.queenCoveredNow) value += kQueenCovered;
    if (d.queenPendingAfter && d.queenPocketedByAfter == black) value += kQueenHeld;

    // Who plays next, and how easy a pot the board leaves them.
    std::vector<Vector2> own, theirs;
    for (const PieceSnapshot& p : shot.after) {
        if (p.pocketed) continue;
        if (p.color == black) own.push_back(p.pos);
        // Negating both coordinates turns the board by half a circle, so White's chances can be
        // measured with the same baseline and pockets as Black's.
        if (p.color == white) theirs.push_back(-p.pos);  // seen from the other baseline
    }
    const auto& pockets = _planner.Pockets();
    auto best = [&](const std::vector<Vector2>& coins) {
        return PracticeBotPlanner::BestPotQuality(coins, _planner.strikerBaseline(), pockets,
                                                  _planner.sliderReach(), _planner.ContactOffset(),
                                                  _planner.boardHalf());
    };
    if (!d.turnEnds)
        value += kExtraTurn + kFollowUp * best(own);
    else
        value -= kFollowUp * best(theirs);
    return value;
}

PlannedShot PracticeLookaheadBot::Plan(const LookaheadMatch& match) {
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    _report = {};
    const PlannedShot planned = _planner.Plan(match.queen);
    const std::vector<Cand>& cands = _planner.LastCandidates();  // best first
    // The picks point into the planner's own candidate list, so the planner must not plan again
    // until Finish has used the chosen one.
    std::vector<const Cand*> picks;
    for (const Cand& c : cands) {
        if (static_cast<int>(picks.size()) >= MaxCandidates) break;
        if (std::none_of(picks.begin(), picks.end(), [&](const Cand* p) { return SameShot(*p, c); }))
            picks.push_back(&c);
    }
    if (picks.empty()) {
        _report.seconds = elapsed();
        return planned;  // the planner's fallback: nothing scored to compare
    }

    const std::vector<PieceSnapshot>& board = _planner.Snapshot();
    const Cand* chosen = nullptr;
    float bestValue = 0;
    // The time check expects the next simulation to cost an average share of the time spent so
    // far, planning included. After 4 candidates and 21 ms it expects 21 * 1.25 = 26.25 ms, which
    // is over the 25 ms budget, so the loop stops.
    for (const Cand* c : picks) {
        // Always try the first; the rest while the budget lasts, judging by the slowest so far.
        if (chosen && elapsed() * (1 + 1.0 / std::max(1, _report.candidates)) > BudgetSeconds) break;
        const Vector2 force =
            PracticeBotPlanner::FinalForce(c->dir, c->impulse, 1, _planner.MaxImpulse(), 0.5, 0.5);
        const SimulatedShot shot = _sim.Simulate(board, {c->pos.x, _planner.strikerBaseline()}, force);
        const float value = Value(match, shot) + kPlannerWeight * c->score;
        ++_report.candidates;
        // The strict comparison keeps the earlier candidate on a tie, which is the one the planner
        // ranked higher.
        if (!chosen || value > bestValue) chosen = c, bestValue = value;
    }
    _report.simulated = true;
    _report.value = bestValue;
    const PlannedShot shot = _planner.Finish(*chosen);
    _report.seconds = elapsed();
    return shot;
}

}  // namespace carrom
