/*
 * Checks PracticeCarromRules::ResolveShot first on single shots and then over sequences. Single
 * shots come from a JSON table; each row becomes a ShotContext and an expected ShotDecision that
 * must match as a whole. For sequences, a small match feeds the queen state and turn of one
 * decision into the next context. Both routes build contexts through the same helper, which starts
 * from nine coins a side.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "practice/PracticeCarromRules.h"

namespace carrom {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ShotDecision's
// namespace; a failed comparison then names the fields.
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
    // The number advances for coins alone, so {W, Q, B} gets 1, piece_0 and 2.
    for (const char* c : colors) events.push_back({std::string(c) == Q ? "piece_0" : PieceId(n++), c});
    return events;
}

// A shot by `shooter` on a 9 + 9 board with nothing pocketed before; `tweak` sets the rest.
ShotContext Shot(const char* shooter, std::vector<PocketEvent> events,
                 const std::function<void(ShotContext&)>& tweak = {}) {
    // The colour doubles as the player's sid, so winners and queen holders compare directly with
    // "white" and "black".
    ShotContext ctx{.events = std::move(events), .shooterColor = shooter, .shooterSid = shooter};
    ctx.totalWhite = ctx.totalBlack = 9;
    if (tweak) tweak(ctx);
    return ctx;
}

// One case of the shot-rule table both referees are tested against (tests/data/shot-rules.json).
struct TableCase {
    std::string name;
    ShotContext ctx;
    ShotDecision expected;
};

std::vector<TableCase> LoadSharedCases() {
    // Without CARROM_SOURCE_ROOT the path is relative to the working directory, so the tests must
    // then run from the source root. If the file cannot be opened, the parse throws and the test
    // fails.
    const char* root = std::getenv("CARROM_SOURCE_ROOT");
    std::ifstream in(std::filesystem::path(root ? root : ".") / "tests/data/shot-rules.json");
    const nlohmann::json table = nlohmann::json::parse(in);
    std::vector<TableCase> out;
    for (const auto& c : table.at("cases")) {
        if (c.value("only", "practice") != "practice") continue;  // a rule of the server alone
        const auto& s = c.at("shot");
        const std::string shooter = s.at("shooter");
        std::vector<const char*> colors;
        for (const auto& e : s.value("events", nlohmann::json::array()))
            colors.push_back(e == "white" ? W : e == "black" ? B : Q);
        ShotContext ctx = Shot(shooter == "white" ? W : B, {});
        int n = 1;
        // Comparing pointers with Q works because colors holds just the constants W, B and Q, not
        // copies of their text.
        for (const char* color : colors) ctx.events.push_back({color == Q ? "piece_0" : PieceId(n++), color});
        // A field left out of a row takes the default given here, so a row names just what differs
        // from a plain first shot.
        ctx.strikerFoul = s.value("strikerFoul", false);
        ctx.queenPendingCover = s.value("queenPendingCover", false);
        ctx.queenPocketedBy = s.value("queenPocketedBy", "");
        ctx.queenAlreadyCovered = s.value("queenAlreadyCovered", false);
        ctx.totalWhite = s.value("totalWhite", 9);
        ctx.totalBlack = s.value("totalBlack", 9);
        ctx.alreadyPocketedWhite = s.value("pocketedWhite", 0);
        ctx.alreadyPocketedBlack = s.value("pocketedBlack", 0);
        // Where practice legitimately decides otherwise, the case carries practice's own expectation.
        const auto& d = c.contains("practice") ? c.at("practice") : c.at("decision");
        ShotDecision e;
        // turnEnds is the one flag that defaults to true: a row that grants an extra turn has to
        // say false.
        e.turnEnds = d.value("turnEnds", true);
        e.queenCoveredNow = d.value("queenCoveredNow", false);
        e.queenReturnsToCenter = d.value("queenReturnsToCenter", false);
        e.queenPendingAfter = d.value("queenPendingAfter", false);
        e.queenPocketedByAfter = d.value("queenPocketedByAfter", "");
        e.foul = d.value("foul", false);
        e.returnOwnCoin = d.value("returnOwnCoin", false);
        // A null winner counts as no winner, like a missing one; converting null to a string would
        // throw.
        if (d.contains("winner") && !d.at("winner").is_null())
            e.winnerSid = d.at("winner").get<std::string>();
        e.playerLoses = d.value("shooterLoses", false);
        // The reason has no default, so a row without one throws instead of being compared with an
        // empty text.
        e.reason = d.at("reason");
        out.push_back({c.at("name"), std::move(ctx), std::move(e)});
    }
    return out;
}

TEST(PracticeRulesTable, ResolvesEveryShotOfTheSharedTable) {
    const std::vector<TableCase> cases = LoadSharedCases();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PracticeCarromRules::ResolveShot(c.ctx), c.expected);
    }
}

// Carries decisions from shot to shot the way a practice match does, to follow the queen's life.
struct MiniMatch {
    std::string current = W;
    bool pending = false, covered = false;
    std::string holder;
    std::vector<std::string> reasons;
    int queenReturns = 0;

    void Play(std::vector<PocketEvent> events, bool foul = false) {
        // Pocketed counts are not carried over, so coins from earlier shots never add up to a
        // cleared colour; just the queen and the turn are followed.
        ShotContext ctx = Shot(current.c_str(), std::move(events));
        ctx.strikerFoul = foul;
        ctx.queenPendingCover = pending;
        ctx.queenPocketedBy = holder;
        ctx.queenAlreadyCovered = covered;
        const ShotDecision d = PracticeCarromRules::ResolveShot(ctx);
        // covered is set and never cleared, while pending and holder are overwritten by each
        // decision, which is how a returned queen loses its holder.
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

// Pocket order within a shot matters: {W, Q} leaves the queen waiting for a cover, while {Q, B} by
// Black covers it at once. In opponent_cannot_cover White shoots twice: the red earns an extra
// turn, then the black coin ends the turn and returns the queen, so the third shot is Black's.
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
