// The press, pull and release on the striker through the pointer routing, and the launch.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/AimLineDots.h"
#include "board/BoardTestScene.h"
#include "board/PhysicsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Slider.h"

namespace carrom::test {
namespace {

// Plays whole shots with a simulated finger and checks what reaches the network link, the turn and
// the striker's body. SetUp installs a recorder as the link, gives the player the turn and steps
// two frames before noting where the striker stands. Tests then press at that spot, drag and let
// go, and step the app further, because the launch comes some time after the release. What was
// sent is read back from the recorder's strikes and aims.
class Launch : public BoardScene {
protected:
    void SetUp() override {
        BoardScene::SetUp();
        BoardNetLink::Instance = &net;
        parts.turn->playerTurn = true;
        app->Step(2);
        start = StrikerAt();
    }
    // Press on the striker, pull to `pointer` over a few frames and let go there.
    void Pull(Vector2 pointer) {
        PointerDownAt(start);
        app->Step();
        for (int i = 1; i <= 4; ++i) {
            // Each move goes a quarter further, one frame apart: a pull to y -0.4 passes -0.1,
            // -0.2 and -0.3 first.
            PointerMoveTo(start + (pointer - start) * (i / 4.0f));
            app->Step();
        }
        // No frame is stepped after the release, so a test can still move the pointer before the
        // launch reads it.
        PointerUpAt(pointer);
    }
    NetRecorder net;
    Vector2 start;
};

TEST_F(Launch, ReleaseInsideTheCancelZoneKeepsTheTurn) {
    Pull(start + Vector2{0, -0.4f});
    app->StepSeconds(0.3);
    EXPECT_TRUE(parts.turn->playerTurn);
    EXPECT_TRUE(net.strikes.empty());
    ASSERT_FALSE(net.aims.empty());
    EXPECT_FALSE(net.aims.back().aiming);
    // The cancelled aim is closed by a single report with aiming false, and it is the last one
    // sent.
    EXPECT_EQ(std::count_if(net.aims.begin(), net.aims.end(), [](auto& a) { return !a.aiming; }), 1);
    EXPECT_TRUE(parts.turn->isPositioning);
    EXPECT_TRUE(parts.slider->interactable);
    EXPECT_FALSE(parts.striker->powerCircle->activeSelf());
}

TEST_F(Launch, AFullPullShootsAwayFromTheFingerAtTheCap) {
    PhysicsManager::Instance->RegisterStriker(parts.striker->body());
    Pull(start + Vector2{-2.5f, -2.5f});  // 3.5 units: 35 before the cap
    app->StepSeconds(0.1);
    ASSERT_EQ(net.strikes.size(), 1u);
    Vector2 force = net.strikes[0].first;
    EXPECT_NEAR(force.magnitude(), 30, 1e-3f);
    // The pull is diagonal, so the capped 30 splits evenly, about 21.2 on each axis, both positive
    // because the finger went to negative x and y.
    EXPECT_NEAR(force.x, force.y, 1e-3f);
    EXPECT_GT(force.x, 0);
    EXPECT_EQ(net.strikes[0].second, start);
    EXPECT_FALSE(parts.turn->playerTurn);
    EXPECT_TRUE(PhysicsManager::Instance->IsSimulating());
    Vector2 v = parts.striker->body()->velocity();
    EXPECT_GT(v.x, 0);
    // The body has already moved for a while, so only its direction is checked, within 5%, and not
    // its speed.
    EXPECT_NEAR(v.x, v.y, 0.05f * v.x);
}

TEST_F(Launch, AZeroImpulseAtLaunchGivesTheTurnBack) {
    Pull(start + Vector2{0, -1});
    PointerMoveTo(start);  // the finger comes back onto the striker before the launch reads it
    app->StepSeconds(0.2);
    EXPECT_TRUE(net.strikes.empty());
    EXPECT_TRUE(parts.turn->playerTurn);
    EXPECT_FALSE(parts.striker->shooting());
    EXPECT_TRUE(parts.slider->interactable);
    EXPECT_EQ(parts.striker->body()->velocity(), (Vector2{0, 0}));
}

TEST_F(Launch, AimReportsAreSpacedHoweverFastTheDrag) {
    // Notes when each report goes out.
    struct TimedNet : NetRecorder {
        std::vector<double> at;
        void SendStrikerAim(float x, float y, float dx, float dy, bool aiming) override {
            // The base recorder still stores the aim, so `at` and `aims` stay in step, one time
            // for each report.
            NetRecorder::SendStrikerAim(x, y, dx, dy, aiming);
            at.push_back(Time::time);
        }
    } timed;
    BoardNetLink::Instance = &timed;
    constexpr double reportEvery = 0.05;  // seconds
    app->frameTime = 1.0 / 240;           // fine enough to tell the interval apart from its neighbours
    PointerDownAt(start);
    app->Step();
    // 120 frames of 1/240 s make the half second, which is 12 frames for each report interval.
    for (int i = 0; i < 120; ++i) {
        // Four moves a frame, 480 in all: a report tied to moves or to frames would go out far too
        // often.
        for (int k = 0; k < 4; ++k) PointerMoveTo(start + Vector2{0.0025f * (i * 4 + k), -1});
        app->Step();
    }
    // Half a second of drag: a report every 0.05 s, each within a frame of being due.
    ASSERT_GE(timed.at.size(), 9u);
    // 0.5 / 0.05 is 10; one more or less allows for where the first and last reports fall.
    EXPECT_LE(timed.at.size(), 11u);
    for (size_t i = 1; i < timed.at.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(timed.at[i] - timed.at[i - 1], reportEvery - 1e-6);
        EXPECT_LE(timed.at[i] - timed.at[i - 1], reportEvery + app->frameTime + 1e-6);
    }
    EXPECT_TRUE(std::all_of(timed.aims.begin(), timed.aims.end(), [](auto& a) { return a.aiming; }));
    // `timed` is local to this test, so the link goes back to the fixture's recorder before it is
    // destroyed.
    BoardNetLink::Instance = &net;
}

TEST_F(Launch, APressAimsOnlyInTurnOnAClearSpot) {
    struct Case {
        const char* name;
        bool turn;
        bool blocked;
    } cases[] = {{"not my turn", false, false}, {"blocked", true, true}, {"in turn and clear", true, false}};
    // The recorder isn't cleared between cases, so the one that shoots has to come last for the
    // counts of 0, 0 and 1 to hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts.turn->playerTurn = c.turn;
        parts.pieces[7]->transform().SetPosition({c.blocked ? 0.6f : 2.0f, -3.05f, 0});
        app->Step(2);
        ASSERT_EQ(parts.striker->blocked(), c.blocked);
        PointerDownAt(start);
        app->Step();
        const bool presses = c.turn && !c.blocked;
        EXPECT_EQ(parts.striker->aiming(), presses);
        // Two units is well past the cancel zone, so a missing strike can only come from the
        // refused press.
        PointerUpAt(start + Vector2{0, -2});
        app->StepSeconds(0.2);
        EXPECT_EQ(net.strikes.size(), presses ? 1u : 0u);
    }
}

}  // namespace
}  // namespace carrom::test
