// Settle detection: when a shot counts as over, the time cap, the runaway speed cap and the
// order of the notifications, on real bodies stepped by the engine.
#include <gtest/gtest.h>

#include "board/BoardTestScene.h"
#include "board/PhysicsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom::test {
namespace {

class PhysicsWatch : public BoardScene {
protected:
    void SetUp() override {
        Open(false);
        manager = GameObject::Create("PhysicsManager")->AddComponent<PhysicsManager>();
        done = PhysicsManager::OnSimDoneLocal().Subscribe([this] {
            ++notifications;
            order.push_back("local");
        });
    }
    void TearDown() override {
        done.Reset();
        BoardScene::TearDown();
    }
    // A coin alone on an empty table, sliding without drag.
    Rigidbody2D* Coin(const std::string& name, Vector2 at, Vector2 velocity) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(at);
        auto* rb = g->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        g->AddComponent<CircleCollider2D>()->SetRadius(0.31f);
        rb->SetVelocity(velocity);
        return rb;
    }
    // Steps until the watch ends; the game-clock seconds it took, or -1.
    double WatchToEnd(double cap = 10) {
        double start = Time::time;
        manager->StartWatching();
        if (!app->StepUntil([this] { return !manager->IsSimulating(); }, cap)) return -1;
        return Time::time - start;
    }

    PhysicsManager* manager = nullptr;
    Subscription done;
    int notifications = 0;
    std::vector<std::string> order;
};

TEST_F(PhysicsWatch, RestIsSpeedBelowTheThresholdUntilTheCap) {
    struct Case {
        const char* name;
        float speed;        // of the one registered coin, units/s
        bool asStriker;     // registered as the striker rather than a piece
        float expectedSim;  // LastSimDuration
    } cases[] = {
        // Nothing moves: 0.3 s, one tested step, the 0.1 s tail.
        {"still", 0.0f, false, 0.42f},
        {"drifting just under the threshold", 0.11f, false, 0.42f},
        {"drifting just over it keeps the shot open to the cap", 0.13f, false, 6.1f},
        {"the striker counts like a piece", 0.13f, true, 6.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody2D* rb = Coin(c.name, {0, 0}, {c.speed, 0});
        if (c.asStriker)
            manager->RegisterStriker(rb);
        else
            manager->RegisterPiece(rb);
        notifications = 0;
        ASSERT_GT(WatchToEnd(), 0);
        EXPECT_NEAR(manager->LastSimDuration(), c.expectedSim, 0.025f);
        EXPECT_EQ(notifications, 1);
        // A still-moving body is left as it is when the cap ends the watch.
        EXPECT_NEAR(rb->velocity().x, c.speed, 1e-4f);
        manager->ClearPieces();
        manager->RegisterStriker(nullptr);
        GameObject::Destroy(rb->gameObject());
        app->Step();
    }
}

TEST_F(PhysicsWatch, MissingAndInactiveBodiesAreSkipped) {
    Rigidbody2D* gone = Coin("gone", {0, 0}, {1, 0});
    Rigidbody2D* hidden = Coin("hidden", {2, 0}, {1, 0});
    manager->RegisterPiece(gone);
    manager->RegisterPiece(hidden);
    manager->RegisterPiece(hidden);  // no duplicates
    EXPECT_EQ(manager->pieces().size(), 2u);
    GameObject::Destroy(gone->gameObject());
    hidden->gameObject()->SetActive(false);  // a pocketed piece keeps whatever velocity it had
    app->Step();
    ASSERT_GT(WatchToEnd(), 0);
    EXPECT_NEAR(manager->LastSimDuration(), 0.42f, 0.025f);
}

TEST_F(PhysicsWatch, RunawaySpeedIsCappedOncePerStepWhileWatching) {
    Rigidbody2D* rb = Coin("runaway", {-3, -3}, {48, 64});  // 80 units/s, 0.6/0.8
    manager->RegisterPiece(rb);
    app->Step(3);
    EXPECT_NEAR(rb->velocity().magnitude(), 80, 1e-3f) << "no cap outside a shot";

    rb->SetVelocity({48, 64});
    rb->transform().SetPosition({-3, -3, 0});
    manager->StartWatching();
    app->StepUntil([&] { return rb->velocity().magnitude() < 79; }, 1);
    EXPECT_NEAR(rb->velocity().x, 36, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, 48, 1e-3f);
    app->StepSeconds(0.2);
    EXPECT_EQ(app->log().Count(
                  "[Physics] Clamping runaway speed 80.0 on runaway (likely collider overlap/depenetration)"),
              1u);
}

TEST_F(PhysicsWatch, SecondStartIsIgnoredAndTheControllerHearsFirst) {
    MatchRecorder match;
    BoardMatchController::Instance = &match;
    struct Listener : BoardMatchController {
        std::vector<std::string>* order;
        void OnSimDone() override { order->push_back("controller"); }
    } controller;
    controller.order = &order;
    BoardMatchController::Instance = &controller;

    Rigidbody2D* rb = Coin("coin", {0, 0}, {2, 0});
    rb->SetLinearDamping(4);
    manager->RegisterPiece(rb);
    manager->StartWatching();
    app->StepSeconds(0.5);
    EXPECT_TRUE(manager->IsSimulating());
    manager->StartWatching();
    ASSERT_TRUE(app->StepUntil([this] { return !manager->IsSimulating(); }, 7));
    app->StepSeconds(1);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"controller", "local"}));
    EXPECT_TRUE(app->log().Contains("[Physics] Sim stopped after "));
}

}  // namespace
}  // namespace carrom::test
