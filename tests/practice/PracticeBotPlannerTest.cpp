/*
 * Tests the shot planner layer by layer: the board model it is configured with, the geometric risk
 * and quality measures, the conversion of a shot into a final force, and whole plans. A planner is
 * given the board's measurements first, then a snapshot of pieces, then Plan, after which
 * LastChoice and LastCandidates expose what it considered. Randomness is injected, as a seed or as
 * scripted draws, so that a test can pin the candidate picked and the noise on aim and power. Many
 * expectations compare neighbouring inputs rather than fixed values, with exact numbers kept for
 * limits and cutoffs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <tuple>

#include "practice/BoardFixtures.h"
#include "practice/PracticeBotPlanner.h"

namespace carrom {
namespace {

using namespace fixtures;

constexpr float kEps = 1e-4f;

// Draws handed out in order (the last one repeats), counting how many the planner took.
struct ScriptedDraws {
    // Needs at least one value, since the index is held at the last one. With {0, 0.5} the draws
    // are 0, 0.5, 0.5 and so on.
    std::vector<double> values;
    // Shared rather than a plain int, because the planner holds the callable made by Source and
    // the test still has to see the count it raises.
    std::shared_ptr<int> taken = std::make_shared<int>(0);
    PracticeBotPlanner::RandomSource Source() const {
        return [values = values, taken = taken]() {
            const size_t i = std::min<size_t>(static_cast<size_t>((*taken)++), values.size() - 1);
            return values[i];
        };
    }
};

PracticeBotPlanner BoardPlanner(float skill, PracticeBotPlanner::RandomSource random) {
    PracticeBotPlanner planner(skill, std::move(random));
    ConfigureBoard(planner);
    return planner;
}
// The fixed default seed keeps tests that pass none repeatable.
PracticeBotPlanner BoardPlanner(float skill, uint32_t seed = 7) {
    PracticeBotPlanner planner(skill, seed);
    ConfigureBoard(planner);
    return planner;
}

const BotQueenContext kQueenGone{.queenPocketed = true};
const BotQueenContext kQueenOnBoard{};

// ---------------------------------------------------------------------------------------------------
// Board model

TEST(PlannerBoardModelTest, PocketsDerivedFromBoardHalfUnlessFourAreSupplied) {
    // Pockets sit at 0.87 of the board's half-size when they are derived: 6.13 * 0.87 = 5.3331 for
    // a new planner and 4 * 0.87 = 3.48 after the measurement below.
    PracticeBotPlanner planner(0.8f, 1u);
    const float p = 5.3331f;
    const std::vector<Vector2> derived{{-p, -p}, {p, -p}, {-p, p}, {p, p}};
    ASSERT_EQ(planner.Pockets().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(planner.Pockets()[i].x, derived[i].x, kEps);
        EXPECT_NEAR(planner.Pockets()[i].y, derived[i].y, kEps);
    }

    const std::vector<Vector2> three{{1, 1}, {2, 2}, {3, 3}};
    // Three pockets are too few and are dropped, but the half-size passed in the same call is
    // still taken.
    planner.SetBoardGeometry(std::nullopt, std::nullopt, three, std::nullopt, 4.0f);
    EXPECT_NEAR(planner.Pockets()[3].x, 3.48f, kEps);  // still derived, now from the measured half-size

    const std::vector<Vector2> five{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    planner.SetBoardGeometry(std::nullopt, std::nullopt, five, std::nullopt, std::nullopt);
    EXPECT_EQ(planner.Pockets(), five);
}

struct SetupCase {
    const char* name;
    // Run on a new planner; the four numbers are then compared with its getters.
    std::function<void(PracticeBotPlanner&)> steps;
    float baseline, boardHalf, reach, coinMaxAbs;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.name;
}

// Coin 1 sets the largest coordinate on the board, so `extent` is what coinMaxAbs should report as
// long as it is at least 1, the reach of coin 2.
std::vector<PieceSnapshot> CoinsUpTo(float extent, bool pocketed = false) {
    return {Piece(1, PieceColors::Black, {extent, 0}, pocketed),
            Piece(2, PieceColors::White, {-1, -1}, pocketed)};
}

class PlannerSetupTable : public ::testing::TestWithParam<SetupCase> {};

TEST_P(PlannerSetupTable, BoardExtentBaselineAndReach) {
    PracticeBotPlanner planner(0.8f, 1u);
    GetParam().steps(planner);
    EXPECT_NEAR(planner.strikerBaseline(), GetParam().baseline, kEps);
    EXPECT_NEAR(planner.boardHalf(), GetParam().boardHalf, kEps);
    EXPECT_NEAR(planner.sliderReach(), GetParam().reach, kEps);
    EXPECT_NEAR(planner.coinMaxAbs(), GetParam().coinMaxAbs, kEps);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Until a size is measured, the half-sizes expected after a snapshot follow one rule: the larger
// of the baseline and the farthest coin plus 0.5. So 4.2 gives 4.7 over a baseline of 4.5, while
// 3.0 gives 3.5 and yields to 4.5. With no snapshot the half-size stays at 6.13.
INSTANTIATE_TEST_SUITE_P(
    Setup, PlannerSetupTable,
    ::testing::Values(
        SetupCase{"defaults", [](auto&) {}, 4.056f, 6.13f, 3.1f, 0},
        SetupCase{"baseline_then_far_coins",
                  [](auto& p) {
                      p.SetStrikerBaseline(4.5f);
                      p.SetSnapshot(CoinsUpTo(4.2f));
                  },
                  4.5f, 4.7f, 3.1f, 4.2f},
        SetupCase{"coins_then_baseline_beyond_them",
                  [](auto& p) {
                      p.SetSnapshot(CoinsUpTo(3.0f));
                      p.SetStrikerBaseline(4.5f);
                  },
                  4.5f, 4.5f, 3.1f, 3.0f},
        SetupCase{"measured_half_size_wins",
                  [](auto& p) {
                      p.SetSnapshot(CoinsUpTo(4.2f));
                      p.SetBoardGeometry(std::nullopt, std::nullopt, {}, std::nullopt, 5.5f);
                      p.SetStrikerBaseline(4.8f);
                      // Coins out at 5.2 would imply 5.7, but a measured 5.5 is not overruled.
                      p.SetSnapshot(CoinsUpTo(5.2f));
                  },
                  4.8f, 5.5f, 3.1f, 5.2f},
        SetupCase{"pocketed_and_non_finite_positions_ignored",
                  [](auto& p) {
                      // Coordinates are judged one by one: piece 2 has no valid x, yet its y of
                      // 2.0 becomes the extent. 2.0 + 0.5 is below the baseline, so the half-size
                      // is 4.056.
                      p.SetSnapshot({Piece(1, PieceColors::Black, {5, 5}, true),
                                     Piece(2, PieceColors::White, {kNaN, 2.0f}),
                                     Piece(3, PieceColors::White, {kInf, 1.0f})});
                  },
                  4.056f, 4.056f, 3.1f, 2.0f},
        SetupCase{"empty_board_keeps_the_last_extent",
                  [](auto& p) {
                      // The second snapshot has pocketed coins alone, which say nothing about the
                      // board, so 4.2 and 4.7 remain.
                      p.SetSnapshot(CoinsUpTo(4.2f));
                      p.SetSnapshot(CoinsUpTo(1.0f, true));
                  },
                  4.056f, 4.7f, 3.1f, 4.2f},
        SetupCase{"bad_baselines_ignored",
                  [](auto& p) {
                      for (float m : {0.5f, -3.0f, kNaN, kInf}) p.SetStrikerBaseline(m);
                  },
                  4.056f, 6.13f, 3.1f, 0},
        SetupCase{"reach_keeps_a_margin", [](auto& p) { p.SetSliderReach(3.0f); }, 4.056f, 6.13f, 2.95f, 0},
        SetupCase{"reach_never_below_half", [](auto& p) { p.SetSliderReach(0.52f); }, 4.056f, 6.13f, 0.5f, 0},
        SetupCase{"bad_reaches_ignored",
                  [](auto& p) {
                      // The cutoff of 0.5 itself is refused, whereas 0.52 in the case above is
                      // accepted, loses the 0.05 margin and is then raised to 0.5.
                      for (float r : {0.4f, 0.5f, kNaN, kInf}) p.SetSliderReach(r);
                  },
                  4.056f, 6.13f, 3.1f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlannerBoardModelTest, MeasuredValuesKeptOnlyWhenPositive) {
    PracticeBotPlanner planner(0.8f, 1u);
    planner.SetBoardGeometry(0.0f, -1.0f, {}, 0.0f, -2.0f);
    EXPECT_FLOAT_EQ(planner.boardHalf(), 6.13f);
    EXPECT_FLOAT_EQ(planner.CoinRadius(), 0.31f);
    EXPECT_FLOAT_EQ(planner.MaxImpulse(), 40);
    EXPECT_FLOAT_EQ(planner.ContactOffset(), 0.76f);

    // The contact offset changes only once both radii are measured.
    planner.SetBoardGeometry(0.3f, std::nullopt, {}, 30.0f, std::nullopt);
    // The new coin radius already moves the wall edge, but the offset is a sum of two radii and
    // waits for the striker's: 0.3 + 0.5 = 0.8 after the next geometry call.
    EXPECT_FLOAT_EQ(planner.ContactOffset(), 0.76f);
    EXPECT_FLOAT_EQ(planner.WallEdge(), 6.13f - 0.3f);
    EXPECT_FLOAT_EQ(planner.MaxImpulse(), 30);
    planner.SetBoardGeometry(std::nullopt, 0.5f, {}, std::nullopt, std::nullopt);
    EXPECT_FLOAT_EQ(planner.ContactOffset(), 0.8f);
}

// ---------------------------------------------------------------------------------------------------
// Shot geometry

// A piece 0.75 behind the launch line blocks launch points within about 0.123 of its x only.
PieceSnapshot LaunchBlocker(int n, float x, float baseline) {
    // At a contact distance of 0.76, a piece 0.75 away along y blocks x within sqrt(0.76² -
    // 0.75²), about 0.123. The search steps 0.248 at a time, so one blocker takes out one launch
    // point and leaves its neighbours free.
    return Piece(n, PieceColors::White, {x, baseline + 0.75f});
}

struct LaunchCase {
    const char* name;
    std::vector<float> blockedX;
    float desired, reach;
    std::optional<float> expected;
};
void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

class ClearLaunchTable : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(ClearLaunchTable, SearchesOutwardInsideTheSlider) {
    const LaunchCase& c = GetParam();
    const float baseline = 3.0f;
    std::vector<PieceSnapshot> pieces;
    for (float x : c.blockedX)
        pieces.push_back(LaunchBlocker(static_cast<int>(pieces.size()) + 1, x, baseline));
    PracticeBotPlanner planner(0.8f, 1u);
    planner.SetSnapshot(pieces);
    const auto x = planner.ClearLaunchX(c.desired, baseline, c.reach);
    // Both must hold a value or neither, which makes the dereferences below valid.
    ASSERT_EQ(x.has_value(), c.expected.has_value());
    if (x) {
        EXPECT_NEAR(*x, *c.expected, kEps);
    }
}

// The search tries the desired x, then 0.248 to the minus side, the same to the plus side, then
// 0.496 out, and so on: from 1.0 that is 0.752, 1.248, 0.504. From -0.5 with a reach of 0.5, the
// fourth step on the plus side is 0.492, the last point inside the slider before the search gives
// up.
INSTANTIATE_TEST_SUITE_P(
    Launch, ClearLaunchTable,
    ::testing::Values(
        LaunchCase{"free_point_kept", {}, 1.0f, 2.95f, 1.0f},
        LaunchCase{"free_point_clamped_to_the_slider", {}, 3.5f, 2.95f, 2.95f},
        LaunchCase{"minus_side_first", {1.0f}, 1.0f, 2.95f, 0.752f},
        LaunchCase{"then_plus_side", {1.0f, 0.752f}, 1.0f, 2.95f, 1.248f},
        LaunchCase{"then_the_next_step_out", {1.0f, 0.752f, 1.248f}, 1.0f, 2.95f, 0.504f},
        // 3.148 and 3.396 are free but beyond the slider: never tried.
        LaunchCase{"points_past_the_slider_skipped", {2.9f, 2.652f}, 2.9f, 2.95f, 2.404f},
        // From one end the search reaches the other: a steps up to twice the reach.
        LaunchCase{"from_the_far_edge", {-0.5f, -0.252f, -0.004f, 0.244f}, -0.5f, 0.5f, 0.492f},
        LaunchCase{
            "whole_slider_blocked", {-0.5f, -0.252f, -0.004f, 0.244f, 0.492f}, -0.5f, 0.5f, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A piece on the launch line itself blocks the full 0.76 to either side, wider than the 0.6 the
// slider may travel. The two LaunchBlocked checks sit just inside and just outside that distance.
TEST(PlannerGeometryTest, FullyBlockedBaselineHasNoLaunch) {
    PracticeBotPlanner planner(0.8f, 1u);
    planner.SetSnapshot({Piece(1, PieceColors::Black, {0, 3.0f})});  // blocks |x| < 0.76
    EXPECT_EQ(planner.ClearLaunchX(0.2f, 3.0f, 0.6f), std::nullopt);
    EXPECT_TRUE(planner.LaunchBlocked(0.75f, 3.0f));
    EXPECT_FALSE(planner.LaunchBlocked(0.77f, 3.0f));
}

struct PathCase {
    const char* name;
    PieceSnapshot piece;
    // Identifier of a piece left out of the check, such as the shot's own target; empty leaves
    // none out.
    std::string_view ignored;
    bool blocked;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PathBlockedTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathBlockedTable, OnlyPiecesStrictlyBetweenTheEndsAndInsideTheClearanceBlock) {
    PracticeBotPlanner planner(0.8f, 1u);
    planner.SetSnapshot({GetParam().piece});
    // The path runs straight down from the middle, so a piece's x is its distance from the line:
    // 0.6 is inside the clearance of 0.6205, 0.63 is outside.
    EXPECT_EQ(planner.PathBlocked({0, 0}, {0, -4}, 0.6205f, GetParam().ignored), GetParam().blocked);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathBlockedTable,
    ::testing::Values(PathCase{"on_the_path", Piece(1, "white", {0, -2}), "", true},
                      PathCase{"inside_the_clearance", Piece(1, "white", {0.6f, -2}), "", true},
                      PathCase{"outside_the_clearance", Piece(1, "white", {0.63f, -2}), "", false},
                      PathCase{"at_the_start", Piece(1, "white", {0, 0}), "", false},
                      PathCase{"at_the_end", Piece(1, "white", {0, -4}), "", false},
                      PathCase{"behind_the_start", Piece(1, "white", {0, 1}), "", false},
                      PathCase{"ignored_target", Piece(1, "white", {0, -2}), "piece_1", false},
                      PathCase{"pocketed", Piece(1, "white", {0, -2}, true), "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Past the contact a striker runs on 8 coin radii at full power; within 1.225 of a pocket centre
// that run-on risks a foul.
constexpr float kFullRunOn = 2.48f;
constexpr float kFoulRadius = 1.225f;

TEST(PlannerGeometryTest, StrikerFoulRiskGrowsAsTheRunOnEndsNearerAPocket) {
    PracticeBotPlanner planner = BoardPlanner(1);
    const Vector2 pocket{kPocket, -kPocket}, down{0, -1};
    // The striker's run-on ends `beyond` short of the pocket centre.
    auto risk = [&](float beyond) {
        // Impulses are given on a scale where 40 is full power, even though this board's max force
        // is 30; FinalForce does the conversion.
        return planner.StrikerFoulRisk(pocket + Vector2{0, kFullRunOn + beyond}, down, 40.0f);
    };
    EXPECT_NEAR(risk(0), 1, kEps) << "a run-on that ends on the pocket centre";
    float nearer = risk(0);
    // Walks outward from the pocket and asks for a strict fall at each step, so a flat stretch or
    // a bump fails without tying the test to a formula.
    for (float beyond = 0.1f; beyond < kFoulRadius; beyond += 0.1f) {
        SCOPED_TRACE(beyond);
        EXPECT_LT(risk(beyond), nearer);
        EXPECT_GT(risk(beyond), 0);
        nearer = risk(beyond);
    }
    EXPECT_GT(risk(kFoulRadius - 0.01f), 0);
    EXPECT_EQ(risk(kFoulRadius + 0.01f), 0);
    EXPECT_EQ(planner.StrikerFoulRisk({0, 0}, down, 40.0f), 0) << "mid-board, far from every pocket";
}

TEST(PlannerGeometryTest, AStrongerStrikeRunsOnFurther) {
    PracticeBotPlanner planner = BoardPlanner(1);
    const Vector2 pocket{kPocket, -kPocket}, down{0, -1};
    // Only a full-power striker reaches the pocket centre from here.
    const Vector2 contact = pocket + Vector2{0, kFullRunOn};
    // Starts below zero because the weakest strike is expected to score exactly 0, which must
    // still count as a rise.
    float weaker = -1;
    for (float impulse : {12.0f, 20.0f, 30.0f, 40.0f}) {
        SCOPED_TRACE(impulse);
        const float risk = planner.StrikerFoulRisk(contact, down, impulse);
        EXPECT_GT(risk, weaker);
        weaker = risk;
    }
    // At 12 the run-on is 1.178, ending 1.302 short of the pocket centre and so outside the 1.225
    // radius.
    EXPECT_EQ(planner.StrikerFoulRisk(contact, down, 12.0f), 0);
    EXPECT_NEAR(planner.StrikerFoulRisk(contact, down, 80.0f), 1, kEps) << "no run-on past full power";

    // Below 30 % of full power the striker still runs on as far as at 30 % (12 of 40), which here
    // ends on the pocket centre.
    const Vector2 short30 = pocket + Vector2{0, 1.178f};
    for (float impulse : {0.0f, 5.0f, 12.0f})
        EXPECT_NEAR(planner.StrikerFoulRisk(short30, down, impulse), 1, kEps);

    // An unknown impulse counts as 60 % of full power.
    for (Vector2 c : {contact, short30, pocket + Vector2{0, 2.0f}})
        EXPECT_NEAR(planner.StrikerFoulRisk(c, down, std::nullopt), planner.StrikerFoulRisk(c, down, 24.0f),
                    kEps);
}

TEST(PlannerGeometryTest, WallPinRiskRisesAsACoinDrivenIntoACushionNearsIt) {
    PracticeBotPlanner planner = BoardPlanner(1);
    // On this board the edge is 4.15 - 0.31 = 3.84 and the margin 1.4 * 0.31 = 0.434, so the risk
    // runs from 1 at x = 3.84 down to 0 at about 3.41.
    const float edge = planner.WallEdge();  // the farthest a coin centre gets from the middle
    const float margin = 1.4f * kCoinR;     // nearer than this to a cushion, a coin can be pinned
    auto risk = [&](float gap, Vector2 dir) { return planner.WallPinRisk({edge - gap, 0}, dir); };
    const Vector2 into{1, 0};
    EXPECT_NEAR(risk(0, into), 1, kEps);
    float nearer = risk(0, into);
    for (float gap = 0.05f; gap < margin; gap += 0.05f) {
        SCOPED_TRACE(gap);
        EXPECT_LT(risk(gap, into), nearer);
        EXPECT_GT(risk(gap, into), 0);
        nearer = risk(gap, into);
    }
    EXPECT_GT(risk(margin - 0.01f, into), 0);
    EXPECT_EQ(risk(margin + 0.01f, into), 0);
    EXPECT_NEAR(risk(-0.1f, into), 1, kEps) << "past the edge: capped";

    // Only the travel into the cushion counts.
    EXPECT_LT(risk(0.2f, {0.6f, 0.8f}), risk(0.2f, into));
    // This direction has 0.6 of its length towards the cushion, so it carries less risk than a
    // head-on push, but not none.
    EXPECT_GT(risk(0.2f, {0.6f, 0.8f}), 0);
    EXPECT_EQ(risk(0.2f, {0, 1}), 0) << "along the cushion";
    EXPECT_EQ(risk(0.2f, {-1, 0}), 0) << "away from it";
    EXPECT_EQ(planner.WallPinRisk({0, 0}, into), 0);

    // Every cushion alike: the same coin and travel turned by quarter turns.
    const Vector2 coin{edge - 0.2f, 0.5f}, dir = Vector2{0.8f, -0.6f};
    // (x, y) becomes (-y, x), a quarter turn counter-clockwise: the coin by the right cushion
    // moves to the top one, then the left and the bottom. Its 0.5 along the cushion keeps it far
    // from the neighbouring ones, so a single cushion accounts for the risk.
    auto turn = [](Vector2 v, int quarters) {
        for (int i = 0; i < quarters; ++i) v = {-v.y, v.x};
        return v;
    };
    for (int q = 1; q < 4; ++q)
        EXPECT_NEAR(planner.WallPinRisk(turn(coin, q), turn(dir, q)), planner.WallPinRisk(coin, dir), kEps)
            << q;

    for (Vector2 side : {Vector2{1, 0}, Vector2{0, -1}}) {
        // Swapping the components of `side` gives a vector along the cushion, so the coin is also
        // slid 0.5 sideways without changing its gap.
        EXPECT_TRUE(planner.CoinAgainstWall(side * (edge - margin + 0.01f) + Vector2{side.y, side.x} * 0.5f));
        EXPECT_FALSE(
            planner.CoinAgainstWall(side * (edge - margin - 0.01f) + Vector2{side.y, side.x} * 0.5f));
    }
}

TEST(PlannerGeometryTest, OpponentCoinsNearTheStrikersLineAreRiskierTheNearerTheyLie) {
    const Vector2 from{0, kBaseline}, down{0, -1};
    constexpr float width = 1.52f;  // two contact offsets either side of the striker's line
    // A new planner per reading keeps the boards independent of each other.
    auto risk = [&](std::vector<PieceSnapshot> pieces, Vector2 origin) {
        PracticeBotPlanner planner = BoardPlanner(1);
        planner.SetSnapshot(std::move(pieces));
        return planner.OpponentCollateralRisk(origin, down, "white");
    };
    auto whiteAt = [&](Vector2 at, Vector2 origin) { return risk({Piece(1, "white", at)}, origin); };

    // Mid-board, far from the pockets: nearer the line is riskier, and a coin on it counts 0.35.
    EXPECT_NEAR(whiteAt({0, -1}, from), 0.35f, kEps);
    float nearer = whiteAt({0, -1}, from);
    for (float off = 0.2f; off < width; off += 0.2f) {
        SCOPED_TRACE(off);
        EXPECT_LT(whiteAt({off, -1}, from), nearer);
        EXPECT_GT(whiteAt({off, -1}, from), 0);
        nearer = whiteAt({off, -1}, from);
    }
    EXPECT_GT(whiteAt({width - 0.01f, -1}, from), 0);
    EXPECT_EQ(whiteAt({width + 0.01f, -1}, from), 0);

    // On a line down the side of the board: the nearer the coin to a pocket, the riskier.
    const Vector2 side{kPocket, kBaseline};
    // At y = -1.5 the coin is 2.33 from the corner pocket and gets the flat 0.35; from -2.0 on,
    // the pocket's nearness takes over and the risk climbs step by step.
    float farther = whiteAt({kPocket, -1.5f}, side);
    EXPECT_NEAR(farther, 0.35f, kEps) << "still far enough for the floor";
    for (float y : {-2.0f, -2.5f, -3.0f, -3.5f}) {
        SCOPED_TRACE(y);
        EXPECT_GT(whiteAt({kPocket, y}, side), farther);
        farther = whiteAt({kPocket, y}, side);
    }

    // The line's reach: ahead of the striker, 2.2 board half-sizes long.
    EXPECT_EQ(whiteAt({0, 3.5f}, from), 0) << "behind the striker";
    // The line ends at 3.05 - 2.2 * 4.15 = -6.08. That is outside the cushions, but the check is
    // made on positions alone, so the cutoff can still be probed.
    EXPECT_GT(whiteAt({0, kBaseline - 2.2f * kBoardHalf + 0.05f}, from), 0);
    EXPECT_EQ(whiteAt({0, kBaseline - 2.2f * kBoardHalf - 0.05f}, from), 0);
    EXPECT_EQ(risk({Piece(1, "black", {0, -3})}, from), 0) << "only the opponent's coins";
    EXPECT_EQ(risk({Piece(1, "white", {0, -3}, true)}, from), 0) << "pocketed";

    // The worst coin decides; risks do not add up.
    const Vector2 a{kPocket - 0.76f, -1}, b{kPocket - 0.2f, -3.2f}, corner{kPocket, kBaseline};
    // If one of the two were 0, the sum and the maximum would be equal and the next check could
    // not tell them apart.
    ASSERT_GT(std::min(whiteAt(a, corner), whiteAt(b, corner)), 0);
    EXPECT_NEAR(risk({Piece(1, "white", a), Piece(2, "white", b)}, corner),
                std::max(whiteAt(a, corner), whiteAt(b, corner)), kEps);
}

TEST(PlannerGeometryTest, PotQualityFavoursStraightPotsNearThePocket) {
    const std::vector<Vector2> pocket{{0, -4}};
    const float baseline = 3, reach = 3, half = 4;
    const float nearScale = 0.6f * half;  // 30 % of the board's width
    // Calls the static function directly, with one pocket straight ahead at (0, -4) and a launch
    // line at y = 3; r is how far the slider reaches to either side.
    auto quality = [&](std::vector<Vector2> coins, float r = 3) {
        return PracticeBotPlanner::BestPotQuality(coins, baseline, pocket, r, 0.76f, half);
    };
    // Straight down the line: best on the pocket's lip, falling with the distance to half at the
    // near scale and staying there.
    float nearer = quality({{0, -3.9f}});
    EXPECT_GT(nearer, 0.95f);
    EXPECT_LE(nearer, 1);
    for (float d = 0.3f; d < nearScale; d += 0.3f) {
        SCOPED_TRACE(d);
        EXPECT_LT(quality({{0, -4 + d}}), nearer);
        EXPECT_GT(quality({{0, -4 + d}}), 0.5f);
        nearer = quality({{0, -4 + d}});
    }
    EXPECT_GT(quality({{0, -4 + nearScale - 0.05f}}), 0.5f);
    EXPECT_NEAR(quality({{0, -4 + nearScale + 0.05f}}), 0.5f, kEps);
    EXPECT_NEAR(quality({{0, 1}}), 0.5f, kEps);

    // A cut is worse than a straight pot from as far, and worse still with less of the slider.
    const Vector2 cut{2, -2};
    const float cutDistance = Vector2::Distance(cut, pocket[0]);
    // The straight pot is placed at the cut's own distance, sqrt(8) or about 2.83, so the angle is
    // what separates the two.
    EXPECT_LT(quality({cut}), quality({{0, -4 + cutDistance}}));
    // The line from the pocket through this coin meets y = 3 at x = 7, out of reach in both cases;
    // a slider limited to 1 has to launch even farther from it.
    EXPECT_LT(quality({cut}, 1), quality({cut}));
    EXPECT_GT(quality({cut}, 1), 0);

    EXPECT_EQ(quality({{0, 3.5f}}), 0) << "behind the baseline: no forward shot reaches it";
    EXPECT_EQ(quality({}), 0);
    EXPECT_EQ(quality({{0, 3.5f}, {0, 1}, cut, {0, -2}}), quality({{0, -2}})) << "the best one counts";
}

TEST(PlannerGeometryTest, LookaheadRewardsTheBestFollowUpAmongTheOtherOwnCoins) {
    PracticeBotPlanner planner = BoardPlanner(1);
    const Vector2 nearPocket{-3, -3}, midBoard{1, 0};
    // The white and the pocketed coin lie right by the bottom-right pocket, so they would be
    // tempting follow-ups if they were not left out.
    planner.SetSnapshot({Piece(1, "black", nearPocket), Piece(2, "black", midBoard),
                         Piece(3, "white", {3.2f, -3.2f}), Piece(4, "black", {3.3f, -3.3f}, true)});
    const auto pockets = BoardPockets();
    auto quality = [&](Vector2 coin) {
        return PracticeBotPlanner::BestPotQuality(std::vector<Vector2>{coin}, kBaseline, pockets, 2.65f,
                                                  0.76f, kBoardHalf);
    };
    // The two coins must rate differently, or the checks could not tell which one was left out as
    // the target.
    ASSERT_GT(quality(nearPocket), quality(midBoard));
    // White and pocketed coins are no follow-up for the bot; the shot's own target is gone by then.
    EXPECT_NEAR(planner.LookaheadAdjustment("piece_1", 1), 10 * quality(midBoard), kEps);
    // The second argument scales the reward: 1 gives ten times the follow-up's quality, 0.5 five
    // times, and a negative value gives nothing.
    EXPECT_NEAR(planner.LookaheadAdjustment("piece_2", 0.5f), 5 * quality(nearPocket), kEps);
    EXPECT_EQ(planner.LookaheadAdjustment("piece_2", -0.3f), 0);
}

// ---------------------------------------------------------------------------------------------------
// Final force: noise, limits and the forward-component floor

float AngleOf(Vector2 v) {
    // Radians from the +x axis. Differences are taken between nearby directions pointing down the
    // board, around -pi/2, so the jump at plus or minus pi does not come up.
    return std::atan2(v.y, v.x);
}

TEST(PlannerForceTest, TheForceStaysBetweenTheFloorAndTheCapWithAForwardPartAtAnyInput) {
    for (float maxImpulse : {30.0f, 40.0f})
        for (float skill : {0.0f, 0.45f, 1.0f})
            for (float impulse : {-5.0f, 0.0f, 5.0f, 12.0f, 27.4f, 40.0f, 80.0f, 1e6f})
                for (int degrees = 7; degrees < 360; degrees += 15)  // never level: that is the next test
                    for (double a : {0.0, 0.5, 1 - 1e-9})
                        for (double b : {0.0, 0.5, 1 - 1e-9}) {
                            const float rad = degrees * 3.14159265f / 180;
                            const Vector2 dir{std::cos(rad), std::sin(rad)};
                            const Vector2 f =
                                PracticeBotPlanner::FinalForce(dir, impulse, skill, maxImpulse, a, b);
                            SCOPED_TRACE(testing::Message()
                                         << "max " << maxImpulse << " skill " << skill << " impulse "
                                         << impulse << " at " << degrees << " a " << a << " b " << b);
                            const float len = f.magnitude();
                            ASSERT_TRUE(std::isfinite(len));
                            EXPECT_LE(len, maxImpulse + 1e-3f);
                            // 9.6 is the floor for both max forces, so it is not scaled with them.
                            EXPECT_GE(len, 9.6f - 1e-3f);
                            EXPECT_GE(std::fabs(f.y), 0.3f * len - 1e-3f) << "crawls along the baseline";
                            // At skill 0 the aim can stray by more than 0.18 rad, about 10
                            // degrees, while the flattest direction here is 7 degrees off level,
                            // so the noise alone could carry a shot over the line.
                            EXPECT_EQ(f.y > 0, dir.y > 0) << "turned back across the baseline";
                        }
}

// A max force of 30 against the nominal 40 gives the factor 0.75. Even the weakest shot in the
// loop, 16, becomes 12, which is above the 9.6 floor, so the ratio stays undisturbed.
TEST(PlannerForceTest, TheMeasuredMaxForceScalesEveryShot) {
    const Vector2 steep = Vector2{0.3f, -1}.normalized();
    for (float impulse : {16.0f, 20.0f, 33.0f}) {
        const Vector2 full = PracticeBotPlanner::FinalForce(steep, impulse, 1, 40, 0.5, 0.5);
        const Vector2 scaled = PracticeBotPlanner::FinalForce(steep, impulse, 1, 30, 0.5, 0.5);
        EXPECT_NEAR(scaled.x, 0.75f * full.x, 1e-3f) << impulse;
        EXPECT_NEAR(scaled.y, 0.75f * full.y, 1e-3f) << impulse;
        EXPECT_NEAR(AngleOf(full), AngleOf(steep), 1e-4f) << "no noise at full skill";
    }
    EXPECT_NEAR(PracticeBotPlanner::FinalForce({0, -1}, 40, 1, 30, 0.5, 0.5).magnitude(), 30, 1e-3f);
    // 12 scaled to 9 is lifted to the floor.
    EXPECT_NEAR(PracticeBotPlanner::FinalForce({0, -1}, 12, 1, 30, 0.5, 0.5).magnitude(), 9.6f, 1e-3f);
}

TEST(PlannerForceTest, AFlatShotIsLiftedToAForwardPartOfThirtyPercentKeepingItsSide) {
    const struct {
        const char* name;
        Vector2 dir;
        float sideSign, forwardSign;
    } cases[] = {
        {"forward and flat", {1, -0.1f}, 1, -1},
        {"level counts as forward", {-1, 0}, -1, -1},
        {"backward and flat", {-1, 0.2f}, -1, 1},
    };
    for (const auto& c : cases) {
        // Lifting keeps the length: at 40 the forward part becomes 12 and the sideways part
        // sqrt(1600 - 144), about 38.2, on the side it already had.
        const Vector2 f = PracticeBotPlanner::FinalForce(c.dir.normalized(), 40, 1, 40, 0.5, 0.5);
        EXPECT_NEAR(f.magnitude(), 40, 1e-3f) << c.name;
        EXPECT_NEAR(f.y, c.forwardSign * 12, 1e-3f) << c.name;
        EXPECT_GT(f.x * c.sideSign, 0) << c.name;
    }
}

TEST(PlannerForceTest, NoiseShrinksWithSkillAndVanishesAtFullSkill) {
    const Vector2 dir = Vector2{0.2f, -1}.normalized();
    const float impulse = 24;
    // Returns the largest turn away from the noise-free shot and the smallest and largest power
    // ratio to it. At 24 the power swings between 18 and 30, clear of the 9.6 floor and the cap of
    // 40, so clamping does not distort the ratios.
    auto spread = [&](float skill) {
        float aim = 0, lowPower = 1e9f, highPower = 0;
        const Vector2 calm = PracticeBotPlanner::FinalForce(dir, impulse, skill, 40, 0.5, 0.5);
        // The middle draw means no noise and the two ends its full swing, with the upper end just
        // under 1 because draws stay below 1.
        for (double a : {0.0, 0.25, 0.5, 0.75, 1 - 1e-9})
            for (double b : {0.0, 0.25, 0.5, 0.75, 1 - 1e-9}) {
                const Vector2 f = PracticeBotPlanner::FinalForce(dir, impulse, skill, 40, a, b);
                aim = std::max(aim, std::fabs(AngleOf(f) - AngleOf(calm)));
                lowPower = std::min(lowPower, f.magnitude() / calm.magnitude());
                highPower = std::max(highPower, f.magnitude() / calm.magnitude());
            }
        return std::tuple{aim, lowPower, highPower};
    };
    // Skill 0: the aim strays up to 0.18 rad either way, plus the casual player's error below
    // CASUAL_SKILL, and the power up to 25 %.
    auto [aim0, low0, high0] = spread(0);
    EXPECT_NEAR(aim0, 0.18f + PracticeBotPlanner::CASUAL_AIM_ERROR, 1e-3f);
    EXPECT_NEAR(std::get<0>(spread(PracticeBotPlanner::CASUAL_SKILL)), 0.09f, 1e-3f)
        << "no casual error from there";
    EXPECT_NEAR(low0, 0.75f, 1e-3f);
    EXPECT_NEAR(high0, 1.25f, 1e-3f);
    float wider = aim0;
    for (float skill : {0.45f, 0.8f}) {
        auto [aim, low, high] = spread(skill);
        EXPECT_LT(aim, wider) << skill;
        EXPECT_GT(low, low0) << skill;
        EXPECT_LT(high, high0) << skill;
        wider = aim;
    }
    auto [aim1, low1, high1] = spread(1);
    EXPECT_NEAR(aim1, 0, 1e-5f);
    EXPECT_NEAR(low1, 1, 1e-5f);
    EXPECT_NEAR(high1, 1, 1e-5f);
}

// ---------------------------------------------------------------------------------------------------
// Planning

TEST(PlannerPlanTest, PotsAnOpenCoinIntoItsNearPocket) {
    // A draw of 0 takes the best candidate. The same 0 is then served for aim and power, which
    // changes nothing at skill 1, where the noise vanishes.
    ScriptedDraws draws{{0}};
    PracticeBotPlanner planner = BoardPlanner(1, draws.Source());
    planner.SetSnapshot({Piece(1, "black", {-3, -3}), Piece(2, "white", {2.5f, 1.0f})});
    const PlannedShot shot = planner.Plan(kQueenGone);

    EXPECT_EQ(planner.LastChoice().targetId, "piece_1");
    EXPECT_TRUE(planner.LastChoice().pot);
    EXPECT_EQ(planner.LastChoice().pocketIdx, 0);
    ASSERT_FALSE(planner.LastCandidates().empty());
    // Candidates are listed best first, so the front one is the choice when the first draw is 0.
    const Cand& top = planner.LastCandidates().front();
    EXPECT_FLOAT_EQ(planner.LastChoice().score, top.score);
    // Full skill: launched along the chosen line, at the board's max force scale.
    EXPECT_FLOAT_EQ(shot.pos.y, kBaseline);
    EXPECT_NEAR(shot.pos.x, top.pos.x, kEps);
    EXPECT_NEAR(shot.force.x, top.dir.x * top.impulse * 0.75f, 1e-3f);
    EXPECT_NEAR(shot.force.y, top.dir.y * top.impulse * 0.75f, 1e-3f);
    EXPECT_LT(shot.force.y, 0);
}

TEST(PlannerPlanTest, EmptyBoardShootsDownTheCentreLine) {
    ScriptedDraws draws{{0.5}};
    // No board is configured here, so 4.056 is the default baseline, and with the default max
    // force of 40 the 12 arrives unscaled.
    PracticeBotPlanner defaults(1, draws.Source());
    defaults.SetSnapshot({});
    PlannedShot shot = defaults.Plan(kQueenGone);
    EXPECT_EQ(shot.pos, (Vector2{0, 4.056f}));
    EXPECT_NEAR(shot.force.x, 0, kEps);
    EXPECT_NEAR(shot.force.y, -12, kEps);
    EXPECT_EQ(defaults.LastChoice().targetId, "");
    EXPECT_EQ(defaults.LastChoice().pocketIdx, -1);
    EXPECT_EQ(*draws.taken, 2);  // aim and power only: there was nothing to choose from

    // With a 30 max force the 12 becomes 9, lifted to the 9.6 floor.
    PracticeBotPlanner board = BoardPlanner(1);
    board.SetSnapshot({Piece(1, "black", {0, 0}, true)});
    shot = board.Plan(kQueenGone);
    EXPECT_NEAR(shot.force.y, -9.6f, kEps);
    EXPECT_EQ(shot.pos, (Vector2{0, kBaseline}));
}

TEST(PlannerPlanTest, ChoiceTakesThreeDrawsInOrder) {
    // Draw 1 picks the candidate, draw 2 turns the aim, draw 3 sets the power.
    struct Outcome {
        // Outcome holds copies, because the planner and its candidate list are gone once the
        // lambda returns.
        PlannedShot shot;
        BotChoice choice;
        Cand top;
        int draws;
    };
    auto plan = [](std::vector<double> values) {
        ScriptedDraws draws{std::move(values)};
        PracticeBotPlanner planner = BoardPlanner(0, draws.Source());
        planner.SetSnapshot(OpeningLayout());
        const PlannedShot shot = planner.Plan(kQueenOnBoard);
        return Outcome{shot, planner.LastChoice(), planner.LastCandidates().front(), *draws.taken};
    };
    // calm is the reference; each of the others changes one draw, so a difference in the force
    // comes from that draw.
    const Outcome calm = plan({0, 0.5, 0.5}), left = plan({0, 0, 0.5}), right = plan({0, 1 - 1e-9, 0.5}),
                  hard = plan({0, 0.5, 1 - 1e-9});
    for (const Outcome* o : {&calm, &left, &right, &hard}) {
        EXPECT_EQ(o->draws, 3);
        EXPECT_EQ(o->choice.targetId, o->top.targetId) << "the first draw at 0 takes the best candidate";
        EXPECT_EQ(o->shot.pos, calm.shot.pos);
    }
    // FinalForce lifts flat shots to a 30 % forward part, which would overwrite part of the turn;
    // the extra 0.5 leaves room for it.
    ASSERT_GT(std::fabs(calm.shot.force.y), 0.3f * calm.shot.force.magnitude() + 0.5f)
        << "the forward floor would hide the noise";
    EXPECT_NEAR(AngleOf(calm.shot.force), AngleOf(calm.top.dir), 1e-4f) << "middle draws add no noise";
    const float turnedLeft = AngleOf(left.shot.force) - AngleOf(calm.shot.force);
    const float turnedRight = AngleOf(right.shot.force) - AngleOf(calm.shot.force);
    EXPECT_LT(turnedLeft, 0);
    EXPECT_NEAR(turnedRight, -turnedLeft, 1e-3f);
    EXPECT_NEAR(left.shot.force.magnitude(), calm.shot.force.magnitude(), 1e-3f)
        << "the aim draw leaves the power";
    EXPECT_GT(hard.shot.force.magnitude(), calm.shot.force.magnitude());
    EXPECT_NEAR(AngleOf(hard.shot.force), AngleOf(calm.shot.force), 1e-4f) << "the power draw leaves the aim";
}

TEST(PlannerPlanTest, HigherSkillNarrowsThePoolOfCandidates) {
    // The last possible first draw lands on the weakest candidate of the pool: its distance below
    // the best score is how far down the pool reaches.
    struct Pool {
        float depth;
        std::vector<float> scores;  // of every candidate, best first
    };
    // Candidates from 0 to 25 points below the best, some just inside and some just outside 24.
    const std::vector<PieceSnapshot> spread{
        Piece(1, "black", {0.32f, -1.06f}), Piece(2, "white", {0.20f, -1.81f}),
        Piece(3, "black", {3.28f, 2.46f}),  Piece(4, "black", {0.55f, 1.74f}),
        Piece(5, "black", {-0.15f, 2.31f}), Piece(6, "black", {-1.15f, 1.88f}),
        Piece(7, "black", {1.23f, 3.05f})};
    auto pool = [&](float skill, double draw = 1 - 1e-12) {
        ScriptedDraws draws{{draw, 0.5, 0.5}};
        PracticeBotPlanner planner = BoardPlanner(skill, draws.Source());
        planner.SetSnapshot(spread);
        planner.Plan(kQueenOnBoard);
        Pool p{0, {}};
        for (const Cand& c : planner.LastCandidates()) p.scores.push_back(c.score);
        EXPECT_GT(p.scores.size(), 5u);
        if (!p.scores.empty()) p.depth = p.scores.front() - planner.LastChoice().score;
        return p;
    };
    const Pool wide = pool(0), mid = pool(0.45f), narrow = pool(0.8f), tight = pool(1);
    // Neighbouring skills may tie, since a narrower limit need not drop a candidate; the two
    // extremes must differ.
    EXPECT_GE(wide.depth, mid.depth);
    EXPECT_GE(mid.depth, narrow.depth);
    EXPECT_GE(narrow.depth, tight.depth);
    EXPECT_GT(wide.depth, tight.depth);
    // Skill 1 keeps exactly the candidates within 6 points of the best, skill 0 those within 24.
    for (auto [p, span] : {std::pair{&tight, 6.0f}, std::pair{&wide, 24.0f}}) {
        SCOPED_TRACE(span);
        // This and the loop fix the pool's edge from both sides: the weakest pick is inside the
        // span, and no candidate inside the span is weaker than it. With candidates 0, 5 and 7
        // points down and a span of 6, the depth would have to be 5.
        EXPECT_LE(p->depth, span);
        for (float score : p->scores)
            if (score >= p->scores.front() - span) EXPECT_LE(p->scores.front() - score, p->depth) << score;
    }
    for (float skill : {0.0f, 0.45f, 1.0f})
        EXPECT_EQ(pool(skill, 0).depth, 0) << "the first draw at 0 takes the best";
}

TEST(PlannerPlanTest, ACoinPinnedAgainstACushionIsLeftAlone) {
    PracticeBotPlanner planner = BoardPlanner(1);
    // A coin within 0.434 of this edge can be pinned; the two spots tried are 0.05 and 1.0 away.
    const float edge = planner.WallEdge();
    // Replans with the lone coin at the given spot and counts the candidates aimed at it; the
    // other black coin gives the planner something else to play.
    const auto plan = [&](Vector2 lone) {
        planner.SetSnapshot(
            {Piece(1, "black", lone), Piece(2, "black", {-1, 0.5f}), Piece(3, "white", {2.5f, 2})});
        planner.Plan(kQueenGone);
        int onLone = 0;
        for (const Cand& c : planner.LastCandidates()) onLone += c.targetId == "piece_1";
        return onLone;
    };
    // Right in front of the far cushion, every shot from the baseline would drive it in.
    EXPECT_EQ(plan({0, -(edge - 0.05f)}), 0);
    // Has to come before the next call to plan, which replaces LastChoice.
    EXPECT_EQ(planner.LastChoice().targetId, "piece_2");
    // The same coin a little way off the cushion is fair game.
    EXPECT_GT(plan({0, -(edge - 1.0f)}), 0);
}

TEST(PlannerPlanTest, HigherSkillFavoursTheBestCandidateMoreOften) {
    auto topShare = [](float skill) {
        int top = 0;
        for (uint32_t seed = 0; seed < 300; ++seed) {
            PracticeBotPlanner planner = BoardPlanner(skill, seed);
            planner.SetSnapshot(OpeningLayout());
            planner.Plan(kQueenOnBoard);
            // Compared by score, so a pick that ties with the front candidate counts as the best
            // as well.
            top += planner.LastChoice().score == planner.LastCandidates().front().score;
        }
        return top;
    };
    const int low = topShare(0), mid = topShare(0.65f), high = topShare(1);
    EXPECT_LT(low, mid);
    EXPECT_LT(mid, high);
}

// a and b are run side by side over six boards, so their random state has to stay in step from
// shot to shot, not just on the first one. c sees the same boards and must part from a at least
// once.
TEST(PlannerPlanTest, SameSeedSamePlans) {
    PracticeBotPlanner a = BoardPlanner(0.45f, 1234u), b = BoardPlanner(0.45f, 1234u),
                       c = BoardPlanner(0.45f, 99u);
    bool differs = false;
    std::mt19937 boards(5);
    for (int i = 0; i < 6; ++i) {
        const auto pieces = i == 0 ? OpeningLayout() : RandomBoard(boards);
        for (auto* p : {&a, &b, &c}) p->SetSnapshot(pieces);
        const PlannedShot sa = a.Plan(kQueenOnBoard), sb = b.Plan(kQueenOnBoard), sc = c.Plan(kQueenOnBoard);
        EXPECT_EQ(sa.pos, sb.pos);
        EXPECT_EQ(sa.force, sb.force);
        EXPECT_EQ(a.LastChoice().targetId, b.LastChoice().targetId);
        EXPECT_EQ(a.LastChoice().score, b.LastChoice().score);
        differs = differs || !(sa.force == sc.force);
    }
    EXPECT_TRUE(differs) << "another seed should change at least one noisy shot";
}

// Own coins lined up in front of the bottom pockets, the queen by the bottom-left one.
std::vector<PieceSnapshot> QueenAndOwnCoins(int own, bool queenOnBoard) {
    // A queen off the board stays in the list, marked as pocketed. Coin 1 is always present, so
    // `own` starts at 1.
    std::vector<PieceSnapshot> pieces{Piece(0, "red", {-3, -3}, !queenOnBoard), Piece(1, "black", {3, -3})};
    const Vector2 spots[] = {{1.5f, 0.5f}, {-1.5f, 0.5f}, {0, 1.5f}, {2.5f, 2.0f}, {-2.5f, 2.0f}, {0, -1.0f}};
    // There are six spots for coins 2 and up, so `own` may be at most 7; the white coin's number
    // 10 stays clear of them.
    for (int i = 1; i < own; ++i) pieces.push_back(Piece(i + 1, "black", spots[i - 1]));
    pieces.push_back(Piece(10, "white", {-2.8f, 3.5f}));
    return pieces;
}

struct QueenPlanCase {
    const char* name;
    int own;
    bool queenOnBoard;
    BotQueenContext ctx;
    const char* targetColor;  // of the chosen pot
};
void PrintTo(const QueenPlanCase& c, std::ostream* os) {
    *os << c.name;
}

class QueenPlanTable : public ::testing::TestWithParam<QueenPlanCase> {};

TEST_P(QueenPlanTable, ChoosesThePotTheQueenStateCallsFor) {
    const QueenPlanCase& c = GetParam();
    ScriptedDraws draws{{0}};
    PracticeBotPlanner planner = BoardPlanner(1, draws.Source());
    const auto pieces = QueenAndOwnCoins(c.own, c.queenOnBoard);
    planner.SetSnapshot(pieces);
    planner.Plan(c.ctx);
    const std::string& id = planner.LastChoice().targetId;
    const auto chosen = std::find_if(pieces.begin(), pieces.end(), [&](const auto& p) { return p.id == id; });
    // An empty target would find nothing, so this has to stop the test before `chosen` is
    // dereferenced.
    ASSERT_NE(chosen, pieces.end());
    EXPECT_EQ(chosen->color, c.targetColor) << id;
    EXPECT_TRUE(planner.LastChoice().pot);
}

// The first three rows differ in the number of own coins alone: 3 favours the queen, 6 the own
// coins, and 1 the queen again because potting the last coin is ruled out.
INSTANTIATE_TEST_SUITE_P(
    Queen, QueenPlanTable,
    ::testing::Values(
        // Few own coins left: the queen comes first.
        QueenPlanCase{"few_own_coins_go_for_the_queen", 3, true, {}, "red"},
        QueenPlanCase{"many_own_coins_play_their_own", 6, true, {}, "black"},
        // Pocketing the last own coin with the queen on board would lose: only the queen is potted.
        QueenPlanCase{"last_own_coin_waits_for_the_queen", 1, true, {}, "red"},
        QueenPlanCase{"pending_queen_is_covered_with_the_last_coin",
                      1,
                      false,
                      {.queenPendingCover = true, .queenPocketedBy = "black"},
                      "black"},
        QueenPlanCase{"queen_gone_last_coin_potted", 1, false, {.queenPocketed = true}, "black"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlannerPlanTest, InvariantsOnRandomBoards) {
    std::mt19937 boards(2024);
    const BotQueenContext contexts[] = {
        kQueenOnBoard, kQueenGone, {.queenPendingCover = true, .queenPocketedBy = "black"}};
    for (int i = 0; i < 300; ++i) {
        // Skill cycles through 0, 1/3, 2/3 and 1 and the context through three states; as 4 and 3
        // share no factor, the 300 boards cover the 12 combinations 25 times each.
        PracticeBotPlanner planner = BoardPlanner(i % 4 / 3.0f, static_cast<uint32_t>(i));
        const auto pieces = RandomBoard(boards);
        planner.SetSnapshot(pieces);
        const BotQueenContext& ctx = contexts[i % 3];
        const PlannedShot shot = planner.Plan(ctx);
        SCOPED_TRACE(testing::Message() << "board " << i);

        int own = 0;
        bool queenOnBoard = false;
        for (const auto& p : pieces) {
            own += p.color == "black";
            queenOnBoard = queenOnBoard || p.color == "red";
        }
        // RandomBoard marks nothing as pocketed, so the context decides: a queen it calls pocketed
        // does not count even if the snapshot shows one.
        queenOnBoard = queenOnBoard && !ctx.queenPocketed;
        // While black's queen waits for cover, the rule against potting the last own coin is
        // lifted.
        const bool mustCover = ctx.queenPendingCover && ctx.queenPocketedBy == "black";
        for (const Cand& c : planner.LastCandidates()) {
            EXPECT_GE(std::fabs(c.dir.y), 0.15f) << "sideways candidate";
            EXPECT_FLOAT_EQ(c.pos.y, kBaseline);
            EXPECT_LE(std::fabs(c.pos.x), planner.sliderReach() + kEps);
            EXPECT_FALSE(planner.LaunchBlocked(c.pos.x, kBaseline));
            if (own == 1 && queenOnBoard && !mustCover && c.pot) {
                const auto target = std::find_if(pieces.begin(), pieces.end(),
                                                 [&](const auto& p) { return p.id == c.targetId; });
                EXPECT_NE(target->color, "black") << "last own coin potted with the queen on board";
            }
        }
        // Checked on the final shot, after noise, scaling and the floor, while the loop above
        // looked at the raw candidates.
        EXPECT_FLOAT_EQ(shot.pos.y, kBaseline);
        const float len = shot.force.magnitude();
        EXPECT_GE(len, 9.6f - kEps);
        EXPECT_LE(len, kMaxForce + kEps);
        EXPECT_GE(std::fabs(shot.force.y), 0.3f * len - 1e-3f) << "forward component below 30 %";
    }
}

// Nothing can be potted or nudged: pieces level with the launch line, far out to the side.
TEST(PlannerFallbackTest, CushionCoinOnTheBaselineIsPlayedInward) {
    PracticeBotPlanner planner = BoardPlanner(1);
    planner.SetSnapshot({Piece(1, "black", {3.7f, kBaseline})});
    const PlannedShot shot = planner.Plan(kQueenGone);
    // An empty list shows that no regular shot was found and the fallback made the choice.
    ASSERT_TRUE(planner.LastCandidates().empty());
    EXPECT_EQ(planner.LastChoice().targetId, "piece_1");
    EXPECT_EQ(planner.LastChoice().pocketIdx, -1);
    EXPECT_FALSE(planner.LastChoice().pot);
    // Launched 1.2 inside the coin, one unit forward per 1.2 across, at 28 scaled to the max force.
    EXPECT_NEAR(shot.pos.x, 2.5f, kEps);
    const Vector2 expected = Vector2{1.2f, -1}.normalized() * (28 * 0.75f);
    EXPECT_NEAR(shot.force.x, expected.x, 1e-3f);
    EXPECT_NEAR(shot.force.y, expected.y, 1e-3f);
}

TEST(PlannerFallbackTest, LastOwnCoinWithTheQueenAimsAtTheQueen) {
    PracticeBotPlanner planner = BoardPlanner(1);
    // Both pieces are level with the launch line, so there are no candidates. Black has one coin
    // left and the queen is on the board, so the coin is passed over and the queen becomes the
    // target.
    planner.SetSnapshot({Piece(0, "red", {3.7f, kBaseline}), Piece(1, "black", {-3.7f, kBaseline})});
    const PlannedShot shot = planner.Plan(kQueenOnBoard);
    ASSERT_TRUE(planner.LastCandidates().empty());
    EXPECT_EQ(planner.LastChoice().targetId, "piece_0");
    EXPECT_TRUE(planner.LastChoice().pot);
    // The ghost point before the queen's nearest pocket, from the slider's end.
    const Vector2 queen{3.7f, kBaseline}, pocket{kPocket, kPocket};
    // The striker's centre at contact, 0.76 behind the queen on the line to the pocket: about
    // (3.575, 2.300). The slider stops at 2.65, and the shot goes one unit forward for the
    // remaining 0.925 across, though the ghost is just 0.75 ahead.
    const Vector2 ghost = queen - (pocket - queen).normalized() * 0.76f;
    EXPECT_NEAR(shot.pos.x, 2.65f, kEps);
    const Vector2 expected = Vector2{ghost.x - 2.65f, -1}.normalized() * (28.8f * 0.75f);
    EXPECT_NEAR(shot.force.x, expected.x, 1e-3f);
    EXPECT_NEAR(shot.force.y, expected.y, 1e-3f);
}

TEST(PlannerFallbackTest, PrefersTargetsOffTheCushionsAndClearOfTheBaseline) {
    PracticeBotPlanner planner = BoardPlanner(1);
    // Both level with the launch line (no candidates); the near one is preferred when none is clear of it.
    planner.SetSnapshot({Piece(1, "black", {3.7f, kBaseline + 0.3f}), Piece(2, "black", {-3.6f, kBaseline})});
    planner.Plan(kQueenGone);
    ASSERT_TRUE(planner.LastCandidates().empty());
    // With the wall edge at 3.84 both coins are within 0.434 of a side cushion, at gaps of 0.14
    // and 0.24, so being off the cushions does not separate them either.
    EXPECT_EQ(planner.LastChoice().targetId, "piece_2");
}

}  // namespace
}  // namespace carrom
