#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "practice/BoardFixtures.h"
#include "practice/PracticeBotPlanner.h"

namespace carrom {
namespace {

using namespace fixtures;

constexpr float kEps = 1e-4f;

// Draws handed out in order (the last one repeats), counting how many the planner took.
struct ScriptedDraws {
    std::vector<double> values;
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
    PracticeBotPlanner planner(0.8f, 1u);
    const float p = 5.3331f;
    const std::vector<Vector2> derived{{-p, -p}, {p, -p}, {-p, p}, {p, p}};
    ASSERT_EQ(planner.Pockets().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(planner.Pockets()[i].x, derived[i].x, kEps);
        EXPECT_NEAR(planner.Pockets()[i].y, derived[i].y, kEps);
    }

    const std::vector<Vector2> three{{1, 1}, {2, 2}, {3, 3}};
    planner.SetBoardGeometry(std::nullopt, std::nullopt, three, std::nullopt, 4.0f);
    EXPECT_NEAR(planner.Pockets()[3].x, 3.48f, kEps);  // still derived, now from the measured half-size

    const std::vector<Vector2> five{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    planner.SetBoardGeometry(std::nullopt, std::nullopt, five, std::nullopt, std::nullopt);
    EXPECT_EQ(planner.Pockets(), five);
}

struct SetupCase {
    const char* name;
    std::function<void(PracticeBotPlanner&)> steps;
    float baseline, boardHalf, reach, coinMaxAbs;
};
void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.name;
}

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
                      p.SetSnapshot(CoinsUpTo(5.2f));
                  },
                  4.8f, 5.5f, 3.1f, 5.2f},
        SetupCase{"pocketed_and_non_finite_positions_ignored",
                  [](auto& p) {
                      p.SetSnapshot({Piece(1, PieceColors::Black, {5, 5}, true),
                                     Piece(2, PieceColors::White, {kNaN, 2.0f}),
                                     Piece(3, PieceColors::White, {kInf, 1.0f})});
                  },
                  4.056f, 4.056f, 3.1f, 2.0f},
        SetupCase{"empty_board_keeps_the_last_extent",
                  [](auto& p) {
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
    ASSERT_EQ(x.has_value(), c.expected.has_value());
    if (x) {
        EXPECT_NEAR(*x, *c.expected, kEps);
    }
}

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

TEST(PlannerGeometryTest, StrikerFoulRiskFollowsTheRunOnAfterContact) {
    PracticeBotPlanner planner = BoardPlanner(1);
    // A full-power striker runs on 2.48 past the contact: from here its last sample is the pocket centre.
    const Vector2 contact{kPocket, -kPocket + 2.48f};
    const Vector2 down{0, -1};
    EXPECT_NEAR(planner.StrikerFoulRisk(contact, down, 40.0f), 1, kEps);
    EXPECT_NEAR(planner.StrikerFoulRisk(contact, down, std::nullopt), 1 - (2.48f - 1.736f) / 1.225f, kEps);
    EXPECT_EQ(planner.StrikerFoulRisk(contact, down, 10.0f), 0);  // runs on 1.178 only
    EXPECT_EQ(planner.StrikerFoulRisk({0, 0}, down, 40.0f), 0);
}

TEST(PlannerGeometryTest, WallPinRiskOnlyForCoinsDrivenIntoANearCushion) {
    PracticeBotPlanner planner = BoardPlanner(1);  // wall edge 3.84, margin 0.434
    const struct {
        Vector2 coin, dir;
        float risk;
    } cases[] = {
        {{3.64f, 0}, {1, 0}, 1 - 0.2f / 0.434f},
        {{3.64f, 0}, {0.6f, 0.8f}, 0.6f * (1 - 0.2f / 0.434f)},
        {{3.64f, 0}, {-1, 0}, 0},
        {{0, -3.64f}, {0, -1}, 1 - 0.2f / 0.434f},
        {{3.9f, 0}, {1, 0}, 1},  // past the edge: capped
        {{0, 0}, {1, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(planner.WallPinRisk(c.coin, c.dir), c.risk, kEps);
    EXPECT_TRUE(planner.CoinAgainstWall({3.5f, 0}));
    EXPECT_TRUE(planner.CoinAgainstWall({0.5f, -3.5f}));
    EXPECT_FALSE(planner.CoinAgainstWall({3.3f, 3.3f}));
}

TEST(PlannerGeometryTest, OpponentCollateralRiskWeighsClosenessAndPockets) {
    const Vector2 from{0, kBaseline}, down{0, -1};
    const struct {
        const char* name;
        std::vector<PieceSnapshot> pieces;
        Vector2 from;
        float risk;
    } cases[] = {
        {"white_on_the_line_mid_board", {Piece(1, "white", {0, -3})}, from, 0.35f},
        {"white_on_the_line_by_a_pocket",
         {Piece(1, "white", {kPocket, -3})},
         {kPocket, kBaseline},
         1 - 0.83f / (0.8f * kBoardHalf)},
        {"white_half_the_width_off", {Piece(1, "white", {0.76f, -3})}, from, 0.5f * 0.35f},
        {"white_beyond_the_width", {Piece(1, "white", {1.53f, -3})}, from, 0},
        {"white_behind_the_striker", {Piece(1, "white", {0, 3.5f})}, from, 0},
        {"black_ignored", {Piece(1, "black", {0, -3})}, from, 0},
        {"largest_counts",
         {Piece(1, "white", {0.76f, -3}), Piece(2, "white", {kPocket - 0.2f, -3.2f})},
         {kPocket, kBaseline},
         (1 - 0.2f / 1.52f) * (1 - std::hypot(0.2f, 0.63f) / (0.8f * kBoardHalf))},
    };
    for (const auto& c : cases) {
        PracticeBotPlanner planner = BoardPlanner(1);
        planner.SetSnapshot(c.pieces);
        EXPECT_NEAR(planner.OpponentCollateralRisk(c.from, down, "white"), c.risk, kEps) << c.name;
    }
}

TEST(PlannerGeometryTest, BestPotQuality) {
    const std::vector<Vector2> pocket{{0, -4}};
    const struct {
        const char* name;
        std::vector<Vector2> coins;
        float quality;
    } cases[] = {
        {"straight_and_near", {{0, -2}}, 1 * (0.5f + 0.5f * (1 - 2 / 2.4f))},
        {"straight_but_far", {{0, 1}}, 0.5f},
        {"behind_the_baseline", {{0, 3.5f}}, 0},
        {"best_of_several", {{0, 3.5f}, {0, 1}, {0, -2}}, 0.5f + 0.5f * (1 - 2 / 2.4f)},
        {"no_coins", {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PracticeBotPlanner::BestPotQuality(c.coins, 3, pocket, 3, 0.76f, 4), c.quality, kEps)
            << c.name;
}

TEST(PlannerGeometryTest, LookaheadRewardsTheBestFollowUpAmongTheOtherOwnCoins) {
    PracticeBotPlanner planner = BoardPlanner(1);
    const Vector2 nearPocket{-3, -3}, midBoard{1, 0};
    planner.SetSnapshot({Piece(1, "black", nearPocket), Piece(2, "black", midBoard),
                         Piece(3, "white", {3.2f, -3.2f}), Piece(4, "black", {3.3f, -3.3f}, true)});
    const auto pockets = BoardPockets();
    auto quality = [&](Vector2 coin) {
        return PracticeBotPlanner::BestPotQuality(std::vector<Vector2>{coin}, kBaseline, pockets, 2.65f,
                                                  0.76f, kBoardHalf);
    };
    ASSERT_GT(quality(nearPocket), quality(midBoard));
    // White and pocketed coins are no follow-up for the bot; the shot's own target is gone by then.
    EXPECT_NEAR(planner.LookaheadAdjustment("piece_1", 1), 10 * quality(midBoard), kEps);
    EXPECT_NEAR(planner.LookaheadAdjustment("piece_2", 0.5f), 5 * quality(nearPocket), kEps);
    EXPECT_EQ(planner.LookaheadAdjustment("piece_2", -0.3f), 0);
}

// ---------------------------------------------------------------------------------------------------
// Final force: noise, limits and the forward-component floor

struct ForceCase {
    const char* name;
    Vector2 dir;
    float impulse, skill, maxImpulse;
    double a, b;
    Vector2 force;
};
void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << c.name;
}

class FinalForceTable : public ::testing::TestWithParam<ForceCase> {};

TEST_P(FinalForceTable, Force) {
    const ForceCase& c = GetParam();
    const Vector2 f =
        PracticeBotPlanner::FinalForce(c.dir.normalized(), c.impulse, c.skill, c.maxImpulse, c.a, c.b);
    EXPECT_NEAR(f.x, c.force.x, 1e-3f);
    EXPECT_NEAR(f.y, c.force.y, 1e-3f);
}

const float kFlatX = std::sqrt(40.0f * 40 - 12.0f * 12);  // |force| 40 with the 30 % floor on y

INSTANTIATE_TEST_SUITE_P(
    Force, FinalForceTable,
    ::testing::Values(
        ForceCase{"scaled_to_the_measured_max_force", {0, -1}, 40, 1, 30, 0.3, 0.9, {0, -30}},
        ForceCase{"no_noise_at_full_skill", {0.6f, -0.8f}, 20, 1, 40, 0, 0, {12, -16}},
        ForceCase{"weak_shot_raised_to_the_floor", {0, -1}, 12, 1, 30, 0.5, 0.5, {0, -9.6f}},
        ForceCase{"flat_shot_gets_the_forward_floor", {1, -0.1f}, 40, 1, 40, 0.5, 0.5, {kFlatX, -12}},
        ForceCase{"flat_backward_shot_keeps_its_side", {-1, 0.2f}, 40, 1, 40, 0.5, 0.5, {-kFlatX, 12}},
        ForceCase{"level_shot_counts_as_forward", {1, 0}, 40, 1, 40, 0.5, 0.5, {kFlatX, -12}},
        // Aim noise of +0.18 rad turns this shot to 9 degrees off the baseline: the floor catches it.
        ForceCase{"aim_noise_caught_by_the_floor", {1, -0.35f}, 40, 0, 40, 1, 0.5, {kFlatX, -12}},
        ForceCase{"lowest_noise_at_skill_zero",
                  {0, -1},
                  40,
                  0,
                  40,
                  0,
                  0,
                  {30 * std::cos(-1.5707963f - 0.18f), 30 * std::sin(-1.5707963f - 0.18f)}},
        ForceCase{"power_noise_capped_at_max", {0, -1}, 40, 0, 40, 0.5, 1, {0, -40}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------
// Planning

TEST(PlannerPlanTest, PotsAnOpenCoinIntoItsNearPocket) {
    ScriptedDraws draws{{0}};
    PracticeBotPlanner planner = BoardPlanner(1, draws.Source());
    planner.SetSnapshot({Piece(1, "black", {-3, -3}), Piece(2, "white", {2.5f, 1.0f})});
    const PlannedShot shot = planner.Plan(kQueenGone);

    EXPECT_EQ(planner.LastChoice().targetId, "piece_1");
    EXPECT_TRUE(planner.LastChoice().pot);
    EXPECT_EQ(planner.LastChoice().pocketIdx, 0);
    ASSERT_FALSE(planner.LastCandidates().empty());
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
    // Draw 1 picks the top candidate, draw 2 turns the aim fully one way, draw 3 leaves the power alone.
    ScriptedDraws draws{{0, 1.0 - 1e-9, 0.5}};
    PracticeBotPlanner planner = BoardPlanner(0, draws.Source());
    planner.SetSnapshot(OpeningLayout());
    const PlannedShot shot = planner.Plan(kQueenOnBoard);
    EXPECT_EQ(*draws.taken, 3);
    const Cand& top = planner.LastCandidates().front();
    EXPECT_EQ(planner.LastChoice().targetId, top.targetId);
    EXPECT_NEAR(shot.force.magnitude(), std::clamp(top.impulse * 0.75f, 9.6f, 30.0f), 1e-3f);
    const float turned = std::atan2(shot.force.y, shot.force.x) - std::atan2(top.dir.y, top.dir.x);
    ASSERT_GT(std::fabs(shot.force.y), 0.3f * shot.force.magnitude() + 0.01f) << "floor would hide the noise";
    EXPECT_NEAR(turned, 0.18f, 1e-3f);
}

TEST(PlannerPlanTest, ChoiceStaysInsideTheSkillWindow) {
    for (float skill : {0.0f, 0.45f, 1.0f}) {
        const float window = (1 - skill) * 18 + 6;
        for (double draw : {0.0, 0.5, 1.0 - 1e-12}) {
            ScriptedDraws draws{{draw, 0.5, 0.5}};
            PracticeBotPlanner planner = BoardPlanner(skill, draws.Source());
            planner.SetSnapshot(OpeningLayout());
            planner.Plan(kQueenOnBoard);
            const auto& cands = planner.LastCandidates();
            ASSERT_GT(cands.size(), 1u);
            const float top = cands.front().score;
            EXPECT_GE(planner.LastChoice().score, top - window) << skill << " " << draw;
            if (draw == 0.0) {
                EXPECT_FLOAT_EQ(planner.LastChoice().score, top);
            }
            if (draw > 0.99) {
                // The last draw lands on the weakest entry of the pool.
                float weakest = top;
                for (const auto& c : cands)
                    if (c.score >= top - window) weakest = c.score;
                EXPECT_FLOAT_EQ(planner.LastChoice().score, weakest) << skill;
            }
        }
    }
}

TEST(PlannerPlanTest, HigherSkillFavoursTheBestCandidateMoreOften) {
    auto topShare = [](float skill) {
        int top = 0;
        for (uint32_t seed = 0; seed < 300; ++seed) {
            PracticeBotPlanner planner = BoardPlanner(skill, seed);
            planner.SetSnapshot(OpeningLayout());
            planner.Plan(kQueenOnBoard);
            top += planner.LastChoice().score == planner.LastCandidates().front().score;
        }
        return top;
    };
    const int low = topShare(0), mid = topShare(0.65f), high = topShare(1);
    EXPECT_LT(low, mid);
    EXPECT_LT(mid, high);
}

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
    std::vector<PieceSnapshot> pieces{Piece(0, "red", {-3, -3}, !queenOnBoard), Piece(1, "black", {3, -3})};
    const Vector2 spots[] = {{1.5f, 0.5f}, {-1.5f, 0.5f}, {0, 1.5f}, {2.5f, 2.0f}, {-2.5f, 2.0f}, {0, -1.0f}};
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
    ASSERT_NE(chosen, pieces.end());
    EXPECT_EQ(chosen->color, c.targetColor) << id;
    EXPECT_TRUE(planner.LastChoice().pot);
}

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
        queenOnBoard = queenOnBoard && !ctx.queenPocketed;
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
    planner.SetSnapshot({Piece(0, "red", {3.7f, kBaseline}), Piece(1, "black", {-3.7f, kBaseline})});
    const PlannedShot shot = planner.Plan(kQueenOnBoard);
    ASSERT_TRUE(planner.LastCandidates().empty());
    EXPECT_EQ(planner.LastChoice().targetId, "piece_0");
    EXPECT_TRUE(planner.LastChoice().pot);
    // The ghost point before the queen's nearest pocket, from the slider's end.
    const Vector2 queen{3.7f, kBaseline}, pocket{kPocket, kPocket};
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
    EXPECT_EQ(planner.LastChoice().targetId, "piece_2");
}

}  // namespace
}  // namespace carrom
