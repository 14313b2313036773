// The Master level's look-ahead: the private simulation plays shots the way the board does,
// leaves the scene's world alone, and the bot prefers what the rules reward.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "board/BoardLayout.h"
#include "platform/physics/PhysicsWorld.h"
#include "practice/PracticeLookaheadBot.h"
#include "practice/PracticeShotSimulator.h"

namespace carrom {
namespace {

using namespace BoardValues;

constexpr float kPocket = PocketCentre;

PieceSnapshot Coin(const char* id, Vector2 at, std::string_view color) {
    return {id, at, std::string(color), false};
}

// The impulse that sends the striker from `from` through `to` at `power`.
Vector2 Toward(Vector2 from, Vector2 to, float power) {
    return (to - from).normalized() * power;
}

PracticeBotPlanner MasterPlanner() {
    PracticeBotPlanner p(0.95f, 7u);
    const auto pockets = BoardLayout::PocketCentres();
    p.SetBoardGeometry(CoinRadius, StrikerRadius, pockets, MaxForce, CushionInner);
    p.SetStrikerBaseline(BaselineY);
    p.SetSliderReach(SliderReach);
    return p;
}

TEST(PracticeShotSimulatorTest, PotsFoulsAndRestLikeTheBoard) {
    // A coin on the diagonal to the top-right pocket, struck along that diagonal.
    const Vector2 coin{2.6f, 2.6f};
    const Vector2 strikerAt{2.6f - 0.537f, 0.5f};  // straight up, meeting the coin on the diagonal
    const Vector2 pocketTR{kPocket, kPocket};
    const Vector2 contact = coin - (pocketTR - coin).normalized() * (CoinRadius + StrikerRadius);
    struct Case {
        const char* name;
        std::vector<PieceSnapshot> pieces;
        Vector2 at, impulse;
        std::vector<std::string> pocketed;
        bool foul;
    } cases[] = {
        {"cut into the pocket",
         {Coin("piece_1", coin, PieceColors::Black)},
         strikerAt,
         Toward(strikerAt, contact, 12),
         {"piece_1"},
         false},
        {"striker straight into a pocket",
         {Coin("piece_1", {-2, -2}, PieceColors::White)},
         {2.7f, BaselineY},
         Toward({2.7f, BaselineY}, pocketTR, 12),
         {},
         true},
        {"soft tap stays on the board",
         {Coin("piece_1", {0, 2}, PieceColors::White)},
         {0, BaselineY},
         {0, -2},
         {},
         false},
    };
    PracticeShotSimulator sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulatedShot shot = sim.Simulate(c.pieces, c.at, c.impulse);
        std::vector<std::string> ids;
        for (const PocketEvent& e : shot.events) ids.push_back(e.id);
        EXPECT_EQ(ids, c.pocketed);
        EXPECT_EQ(shot.strikerFoul, c.foul);
        EXPECT_GT(shot.seconds, 0.29f);
        EXPECT_LT(shot.seconds, 6.01f);
        for (size_t i = 0; i < shot.after.size(); ++i) {
            EXPECT_EQ(shot.after[i].pocketed, !ids.empty() && shot.after[i].id == ids.front());
            EXPECT_LE(std::fabs(shot.after[i].pos.x), CushionInner);
            EXPECT_LE(std::fabs(shot.after[i].pos.y), CushionInner);
        }
    }
    // The soft tap moved the coin toward the bottom, and nothing else did.
    const SimulatedShot tap = sim.Simulate(cases[2].pieces, cases[2].at, cases[2].impulse);
    EXPECT_LT(tap.after[0].pos.y, 2.0f);
}

TEST(PracticeShotSimulatorTest, NeverStepsTheScenesWorld) {
    PhysicsWorld& live = PhysicsWorld::Get();
    const auto steps = live.stepCount();
    const int liveBodies = live.world().GetBodyCount();
    PracticeShotSimulator sim;
    std::vector<PieceSnapshot> pieces;
    const auto spots = BoardLayout::OpeningFormation();
    for (int i = 0; i < static_cast<int>(spots.size()); ++i)
        pieces.push_back({"piece_" + std::to_string(i), spots[i], BoardLayout::OpeningColor(i), false});
    const SimulatedShot shot = sim.Simulate(pieces, {0, -BaselineY}, {0, MaxForce});
    EXPECT_EQ(live.stepCount(), steps);
    EXPECT_EQ(live.world().GetBodyCount(), liveBodies);
    // The break did scatter the private copy.
    int moved = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (Vector2::Distance(shot.after[i].pos, pieces[i].pos) > 0.05f) ++moved;
    EXPECT_GT(moved, 5);
}

TEST(PracticeLookaheadBotTest, ValuesFollowTheRules) {
    PracticeBotPlanner planner = MasterPlanner();
    PracticeLookaheadBot bot(planner);
    std::vector<PieceSnapshot> board{Coin("piece_1", {1, 1}, PieceColors::Black),
                                     Coin("piece_2", {-1, 1}, PieceColors::White),
                                     Coin("piece_3", {0, -1}, PieceColors::Black)};
    auto outcome = [&](std::vector<PocketEvent> events, bool foul) {
        SimulatedShot s;
        s.events = std::move(events);
        s.strikerFoul = foul;
        s.after = board;
        for (auto& p : s.after)
            for (auto& e : s.events)
                if (e.id == p.id) p.pocketed = true;
        return s;
    };
    LookaheadMatch m;  // nine each, none pocketed, queen covered already
    m.queen.queenPocketed = true;
    const float own = bot.Value(m, outcome({{"piece_1", "black"}}, false));
    const float none = bot.Value(m, outcome({}, false));
    const float theirs = bot.Value(m, outcome({{"piece_2", "white"}}, false));
    const float foul = bot.Value(m, outcome({{"piece_1", "black"}}, true));
    EXPECT_GT(own, none);
    EXPECT_GT(none, theirs);
    EXPECT_GT(none, foul);
    // The last black coin with the queen covered wins; White's last coin loses for Black.
    LookaheadMatch end = m;
    end.pocketedBlack = 8;
    end.pocketedWhite = 8;
    end.queen.queenPocketedBy = "black";
    EXPECT_GT(bot.Value(end, outcome({{"piece_1", "black"}}, false)), 5000);
    EXPECT_LT(bot.Value(end, outcome({{"piece_2", "white"}}, false)), -5000);
}

TEST(PracticeLookaheadBotTest, PicksAShotThatPotsWhenOneIsThere) {
    PracticeBotPlanner planner = MasterPlanner();
    // Black shoots from the top: one black coin near the bottom-left pocket, two whites about.
    std::vector<PieceSnapshot> board{Coin("piece_1", {-2.9f, -2.9f}, PieceColors::Black),
                                     Coin("piece_2", {1.5f, 0.5f}, PieceColors::White),
                                     Coin("piece_3", {-0.5f, 1.2f}, PieceColors::White),
                                     Coin("piece_4", {0.8f, -1.6f}, PieceColors::Black)};
    planner.SetSnapshot(board);
    PracticeLookaheadBot bot(planner);
    LookaheadMatch m;
    m.queen.queenPocketed = true;
    m.queen.queenPocketedBy = "white";
    const PlannedShot shot = bot.Plan(m);
    const LookaheadReport& r = bot.LastReport();
    EXPECT_TRUE(r.simulated);
    EXPECT_GE(r.candidates, 1);
    EXPECT_LE(r.candidates, PracticeLookaheadBot::MaxCandidates);
    EXPECT_GT(r.value, 50);  // at least one own coin down in its own simulation
    EXPECT_FLOAT_EQ(shot.pos.y, BaselineY);
    EXPECT_LE(shot.force.magnitude(), MaxForce + 0.001f);
    const std::string target = planner.LastChoice().targetId;
    EXPECT_TRUE(target == "piece_1" || target == "piece_4") << target;
}

}  // namespace
}  // namespace carrom
