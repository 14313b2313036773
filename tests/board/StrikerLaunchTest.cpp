// The press, pull and release on the striker through the pointer routing, and the launch.
#include <gtest/gtest.h>

#include "board/AimLineDots.h"
#include "board/BoardTestScene.h"
#include "board/PhysicsManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Slider.h"

namespace carrom::test {
namespace {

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
            PointerMoveTo(start + (pointer - start) * (i / 4.0f));
            app->Step();
        }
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
    EXPECT_NEAR(force.x, force.y, 1e-3f);
    EXPECT_GT(force.x, 0);
    EXPECT_EQ(net.strikes[0].second, start);
    EXPECT_FALSE(parts.turn->playerTurn);
    EXPECT_TRUE(PhysicsManager::Instance->IsSimulating());
    Vector2 v = parts.striker->body()->velocity();
    EXPECT_GT(v.x, 0);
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
    PointerDownAt(start);
    app->Step();
    for (int i = 0; i < 30; ++i) {
        for (int k = 0; k < 4; ++k) PointerMoveTo(start + Vector2{0.01f * (i * 4 + k), -1});
        app->Step();
    }
    ASSERT_GE(net.aims.size(), 2u);
    EXPECT_LE(net.aims.size(), 11u);  // half a second of drag at 0.05 s apart
}

TEST_F(Launch, APressIsIgnoredWhileBlockedOrOutOfTurn) {
    struct Case {
        const char* name;
        bool turn;
        bool blocked;
    } cases[] = {{"not my turn", false, false}, {"blocked", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts.turn->playerTurn = c.turn;
        if (c.blocked) parts.pieces[7]->transform().SetPosition({0.6f, -3.05f, 0});
        app->Step(2);
        PointerDownAt(start);
        app->Step();
        EXPECT_FALSE(parts.striker->aiming());
        PointerUpAt(start + Vector2{0, -2});
        app->StepSeconds(0.2);
        EXPECT_TRUE(net.strikes.empty());
    }
}

}  // namespace
}  // namespace carrom::test
