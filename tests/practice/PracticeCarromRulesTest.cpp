#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "practice/PracticeCarromRules.h"

namespace carrom {

void PrintTo(const ShotDecision& d, std::ostream* os) {
    *os << "{turnEnds=" << d.turnEnds << " coveredNow=" << d.queenCoveredNow
        << " returnsToCenter=" << d.queenReturnsToCenter << " pendingAfter=" << d.queenPendingAfter
        << " byAfter='" << d.queenPocketedByAfter << "' foul=" << d.foul
        << " returnOwnCoin=" << d.returnOwnCoin
        << " winner=" << (d.winnerSid ? "'" + *d.winnerSid + "'" : "none") << " loses=" << d.playerLoses
        << " reason=" << d.reason << "}";
}

namespace {

const char* const W = "white";
const char* const B = "black";
const char* const Q = "red";

// Events in pocket order; identifiers are only labels here.
std::vector<PocketEvent> Pocketed(std::initializer_list<const char*> colors) {
    std::vector<PocketEvent> events;
    int n = 1;
    for (const char* c : colors) events.push_back({std::string(c) == Q ? "piece_0" : PieceId(n++), c});
    return events;
}

// A shot by `shooter` on a 9 + 9 board with nothing pocketed before; `tweak` sets the rest.
ShotContext Shot(const char* shooter, std::vector<PocketEvent> events,
                 const std::function<void(ShotContext&)>& tweak = {}) {
    ShotContext ctx{.events = std::move(events), .shooterColor = shooter, .shooterSid = shooter};
    ctx.totalWhite = ctx.totalBlack = 9;
    if (tweak) tweak(ctx);
    return ctx;
}

auto PendingFor(const char* holder) {
    return [holder](ShotContext& c) {
        c.queenPendingCover = true;
        c.queenPocketedBy = holder;
    };
}
auto CoveredBy(const char* holder, int ownBefore = 0) {
    return [holder, ownBefore](ShotContext& c) {
        c.queenAlreadyCovered = true;
        c.queenPocketedBy = holder;
        c.alreadyPocketedWhite = ownBefore;
    };
}
auto Foul(std::function<void(ShotContext&)> more = {}) {
    return [more](ShotContext& c) {
        c.strikerFoul = true;
        if (more) more(c);
    };
}
auto Before(int white, int black) {
    return [white, black](ShotContext& c) {
        c.alreadyPocketedWhite = white;
        c.alreadyPocketedBlack = black;
    };
}
template <typename... F>
auto All(F... fs) {
    return [=](ShotContext& c) { (fs(c), ...); };
}

struct RuleCase {
    const char* name;
    ShotContext ctx;
    ShotDecision expected;
};
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// Decisions that only differ from the defaults where the rule says so.
ShotDecision Extra(bool coveredNow, bool pendingAfter, const char* byAfter) {
    return {.turnEnds = false,
            .queenCoveredNow = coveredNow,
            .queenPendingAfter = pendingAfter,
            .queenPocketedByAfter = byAfter,
            .reason = "extra_turn"};
}
ShotDecision TurnEnds(bool queenBack = false, const char* byAfter = "") {
    return {.queenReturnsToCenter = queenBack, .queenPocketedByAfter = byAfter, .reason = "turn_ends"};
}
ShotDecision StrikerFoul(bool queenBack, const char* byAfter, bool pendingAfter = false) {
    return {.queenReturnsToCenter = queenBack,
            .queenPendingAfter = pendingAfter,
            .queenPocketedByAfter = byAfter,
            .foul = true,
            .returnOwnCoin = true,
            .reason = "striker_foul"};
}
ShotDecision Wins(const char* reason, bool coveredNow, const char* byAfter, const char* winner = W) {
    return {.queenCoveredNow = coveredNow,
            .queenPocketedByAfter = byAfter,
            .winnerSid = winner,
            .reason = reason};
}
ShotDecision Loses(const char* reason, const char* byAfter = "") {
    return {.queenPocketedByAfter = byAfter, .playerLoses = true, .reason = reason};
}

const RuleCase kCases[] = {
    // The queen and its cover.
    {"queen_then_own_covers_now", Shot(W, Pocketed({Q, W})), Extra(true, false, W)},
    {"own_then_queen_leaves_it_pending", Shot(W, Pocketed({W, Q})), Extra(false, true, W)},
    {"queen_alone_keeps_the_turn", Shot(W, Pocketed({Q})), Extra(false, true, W)},
    {"queen_and_opp_coin_keeps_the_turn", Shot(W, Pocketed({B, Q})), Extra(false, true, W)},
    {"pending_queen_covered_next_shot", Shot(W, Pocketed({W}), PendingFor(W)), Extra(true, false, W)},
    {"pending_queen_covered_after_opp_coin", Shot(W, Pocketed({B, W}), PendingFor(W)), Extra(true, false, W)},
    {"pending_queen_returns_on_empty_shot", Shot(W, {}, PendingFor(W)), TurnEnds(true)},
    {"pending_queen_returns_on_opp_coin_only", Shot(W, Pocketed({B}), PendingFor(W)), TurnEnds(true)},
    {"black_covers_its_pending_queen", Shot(B, Pocketed({B}), PendingFor(B)), Extra(true, false, B)},
    {"queen_covered_earlier_stays_with_holder", Shot(W, Pocketed({W}), CoveredBy(B)), Extra(false, false, B)},

    // Turns without the queen.
    {"opp_coin_only_ends_the_turn", Shot(W, Pocketed({B})), TurnEnds()},
    {"nothing_pocketed_ends_the_turn", Shot(W, {}), TurnEnds()},
    {"black_pockets_black", Shot(B, Pocketed({B})), Extra(false, false, "")},
    {"black_pockets_white", Shot(B, Pocketed({W})), TurnEnds()},
    {"zero_totals_never_clear",
     Shot(W, Pocketed({W, B}), [](ShotContext& c) { c.totalWhite = c.totalBlack = 0; }),
     Extra(false, false, "")},

    // Striker fouls, with and without a coin to give back, and the queen in play.
    {"foul_with_queen_and_own_coin", Shot(W, Pocketed({Q, W}), Foul()), StrikerFoul(true, "")},
    {"foul_with_nothing_pocketed_yet", Shot(W, {}, Foul()), StrikerFoul(false, "")},
    {"foul_with_coins_pocketed_before", Shot(W, {}, Foul(Before(3, 2))), StrikerFoul(false, "")},
    {"foul_returns_a_pending_queen", Shot(W, Pocketed({W}), Foul(PendingFor(W))), StrikerFoul(true, "")},
    {"foul_leaves_a_covered_queen", Shot(W, Pocketed({W}), Foul(CoveredBy(B))), StrikerFoul(false, B)},
    {"foul_on_the_last_own_coin_is_no_win", Shot(W, Pocketed({W}), Foul(CoveredBy(W, 8))),
     StrikerFoul(false, W)},

    // Clearing a colour.
    {"last_own_coin_with_queen_covered_wins", Shot(W, Pocketed({W}), CoveredBy(W, 8)), Wins("win", false, W)},
    {"queen_then_last_own_coin_wins", Shot(W, Pocketed({Q, W}), Before(8, 0)), Wins("win", true, "")},
    {"pending_queen_covered_by_last_coin_wins", Shot(W, Pocketed({W}), All(PendingFor(W), Before(8, 0))),
     Wins("win", true, W)},
    {"black_clears_with_queen_covered", Shot(B, Pocketed({B}), All(CoveredBy(B), Before(0, 8))),
     Wins("win", false, B, B)},
    {"last_own_coin_with_queen_on_board_loses", Shot(W, Pocketed({W}), Before(8, 0)),
     Loses("lose_cleared_without_queen")},
    {"last_own_coin_before_the_queen_loses", Shot(W, Pocketed({W, Q}), Before(8, 0)),
     Loses("lose_cleared_without_queen")},
    {"both_cleared_own_first_with_queen", Shot(W, Pocketed({W, B}), All(CoveredBy(W), Before(8, 8))),
     Wins("win_both_cleared_own_first", false, W)},
    {"both_cleared_covering_in_the_same_shot", Shot(W, Pocketed({Q, W, B}), Before(8, 8)),
     Wins("win_both_cleared_own_first", true, "")},
    {"both_cleared_opp_first", Shot(W, Pocketed({B, W}), All(CoveredBy(W), Before(8, 8))),
     Loses("lose_both_cleared_opp_first", W)},
    {"both_cleared_own_first_without_queen", Shot(W, Pocketed({W, B}), Before(8, 8)),
     Loses("lose_both_cleared_queen_unsatisfied")},
    {"both_cleared_with_a_pending_queen_lost", Shot(W, Pocketed({B, W}), All(PendingFor(W), Before(8, 8))),
     Loses("lose_both_cleared_opp_first", W)},
    {"clearing_the_opponent_loses", Shot(W, Pocketed({W, B}), Before(2, 8)), Loses("lose_opponent_cleared")},
    {"clearing_the_opponent_loses_even_on_a_foul", Shot(W, Pocketed({B}), Foul(Before(0, 8))),
     Loses("lose_opponent_cleared")},
    {"black_clearing_white_loses", Shot(B, Pocketed({W}), Before(8, 0)), Loses("lose_opponent_cleared")},
};

class PracticeRulesTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PracticeRulesTable, ResolvesTheShot) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(PracticeCarromRules::ResolveShot(c.ctx), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Shots, PracticeRulesTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Carries decisions from shot to shot the way a practice match does, to follow the queen's life.
struct MiniMatch {
    std::string current = W;
    bool pending = false, covered = false;
    std::string holder;
    std::vector<std::string> reasons;
    int queenReturns = 0;

    void Play(std::vector<PocketEvent> events, bool foul = false) {
        ShotContext ctx = Shot(current.c_str(), std::move(events));
        ctx.strikerFoul = foul;
        ctx.queenPendingCover = pending;
        ctx.queenPocketedBy = holder;
        ctx.queenAlreadyCovered = covered;
        const ShotDecision d = PracticeCarromRules::ResolveShot(ctx);
        if (d.queenCoveredNow) covered = true;
        pending = d.queenPendingAfter;
        holder = d.queenPocketedByAfter;
        queenReturns += d.queenReturnsToCenter;
        reasons.push_back(d.reason);
        if (d.turnEnds) current = current == W ? B : W;
    }
};

struct QueenLifeCase {
    const char* name;
    std::vector<std::pair<std::vector<PocketEvent>, bool>> shots;  // events, striker foul
    bool pending, covered;
    const char* holder;
    int queenReturns;
    std::vector<std::string> reasons;
};
void PrintTo(const QueenLifeCase& c, std::ostream* os) {
    *os << c.name;
}

class QueenLifeTable : public ::testing::TestWithParam<QueenLifeCase> {};

TEST_P(QueenLifeTable, FollowsTheQueenAcrossShots) {
    const QueenLifeCase& c = GetParam();
    MiniMatch m;
    for (const auto& [events, foul] : c.shots) m.Play(events, foul);
    EXPECT_EQ(m.reasons, c.reasons);
    EXPECT_EQ(m.pending, c.pending);
    EXPECT_EQ(m.covered, c.covered);
    EXPECT_EQ(m.holder, c.holder);
    EXPECT_EQ(m.queenReturns, c.queenReturns);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, QueenLifeTable,
    ::testing::Values(
        QueenLifeCase{"covered_in_the_next_shot",
                      {{Pocketed({W, Q}), false}, {Pocketed({W}), false}},
                      false,
                      true,
                      W,
                      0,
                      {"extra_turn", "extra_turn"}},
        QueenLifeCase{"not_covered_returns",
                      {{Pocketed({W, Q}), false}, {{}, false}},
                      false,
                      false,
                      "",
                      1,
                      {"extra_turn", "turn_ends"}},
        // The opponent's coin cannot cover White's queen: it is back on the board before Black shoots.
        QueenLifeCase{"opponent_cannot_cover",
                      {{Pocketed({Q}), false}, {Pocketed({B}), false}, {Pocketed({B}), false}},
                      false,
                      false,
                      "",
                      1,
                      {"extra_turn", "turn_ends", "extra_turn"}},
        QueenLifeCase{"foul_while_pending_returns_it",
                      {{Pocketed({Q}), false}, {Pocketed({W}), true}},
                      false,
                      false,
                      "",
                      1,
                      {"extra_turn", "striker_foul"}},
        QueenLifeCase{"pocketed_again_by_black_after_return",
                      {{Pocketed({Q}), false}, {{}, false}, {Pocketed({Q, B}), false}},
                      false,
                      true,
                      B,
                      1,
                      {"extra_turn", "turn_ends", "extra_turn"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace carrom
