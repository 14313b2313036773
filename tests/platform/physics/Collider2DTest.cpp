/*
 * Shoots a coin at a wall and queries the world for shapes, to check that changes to a collider,
 * its object or its layer reach the running simulation. CushionShot sets up one wall and one coin;
 * each shot puts the coin back at the origin and runs 20 frames. The recorders are not cleared
 * between shots, so their counts are totals for the test. Tests of shape and scale use the bare
 * scene and point queries instead, with no frames run.
 */
#include "platform/physics/Collider2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "PhysicsTestScene.h"

namespace carrom::test {
namespace {

using Collider2DTest = PhysicsScene;

// A coin at the origin heads at 5 units/s for a cushion whose face is at y = 1.
class CushionShot : public PhysicsScene {
protected:
    // The base sets up the scene and has to run before anything is made in it. The wall is 0.3
    // thick around y = 1.15, which puts its lower face at 1.
    void SetUp() override {
        PhysicsScene::SetUp();
        wall = MakeWall("cushion", {0, 1.15f}, {4, 0.3f});
        coin = MakeCoin("coin", {0, 0});
    }
    // Shoots the coin from the origin and reports whether it came back.
    bool ShootBounces() {
        // Position and velocity are both set, because the last shot left the coin elsewhere and
        // perhaps moving down.
        coin.object->transform().SetPosition({0, 0});
        coin.body->SetVelocity({0, 5});
        // An unhindered coin ends at y = 2, well past the wall, so 20 frames are enough to tell a
        // hit from a miss.
        Frames(20);
        // Only downward motion counts: a coin that stops dead at the wall gives false.
        return coin.body->velocity().y < 0;
    }
    bool WallFoundByQuery() {
        std::array<Collider2D*, 4> found{};
        size_t n = Physics2D::OverlapCircle({0, 1.15f}, 0.1f, found);
        // The query fills only the first n entries, so the search ends there and not at the end of
        // the array.
        return std::find(found.begin(), found.begin() + n, wall.collider) != found.begin() + n;
    }
    Wall wall;
    Coin coin;
};

TEST_F(CushionShot, SwitchingToTriggerLetsTheCoinThroughAndBackBlocksItAgain) {
    ASSERT_TRUE(ShootBounces());
    EXPECT_EQ(coin.recorder->collisions.size(), 1u);

    wall.collider->SetTrigger(true);
    EXPECT_FALSE(ShootBounces());
    // The full distance and the unchanged speed below show that the trigger did not slow the coin
    // at all.
    EXPECT_NEAR(coin.object->transform().position().y, 2.0f, 1e-3f);
    EXPECT_NEAR(coin.body->velocity().y, 5, 1e-4f);
    EXPECT_EQ(coin.recorder->collisions.size(), 1u);
    ASSERT_EQ(wall.recorder->triggers.size(), 1u);
    EXPECT_EQ(wall.recorder->triggers[0], coin.collider);
    // Both sides are told of the overlap, once each.
    EXPECT_EQ(coin.recorder->triggers.size(), 1u);

    wall.collider->SetTrigger(false);
    EXPECT_TRUE(ShootBounces());
    EXPECT_EQ(coin.recorder->collisions.size(), 2u);
}

// One way of taking the wall out of the world and putting it back. withKinematicBody gives the
// wall a body first, for the cases that act on an object with a body.
struct DisableCase {
    const char* name;
    bool withKinematicBody;
    std::function<void(Wall&, bool on)> toggle;
};
// Without this, a failed case would be printed by googletest as raw bytes.
void PrintTo(const DisableCase& c, std::ostream* os) {
    *os << c.name;
}

class DisabledCushion : public CushionShot, public ::testing::WithParamInterface<DisableCase> {};

TEST_P(DisabledCushion, LeavesTheSimulationAndTheQueriesUntilEnabled) {
    const DisableCase& k = GetParam();
    if (k.withKinematicBody)
        wall.object->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);

    k.toggle(wall, false);
    EXPECT_FALSE(ShootBounces());
    EXPECT_NEAR(coin.object->transform().position().y, 2.0f, 1e-3f);
    EXPECT_TRUE(coin.recorder->collisions.empty());
    // A disabled wall is not a trigger: it must not report the coin passing through either.
    EXPECT_TRUE(coin.recorder->triggers.empty());
    EXPECT_FALSE(WallFoundByQuery());

    k.toggle(wall, true);
    // Asked before any frame has run, so enabling must take effect at once and not at the next
    // step.
    EXPECT_TRUE(WallFoundByQuery());
    EXPECT_TRUE(ShootBounces());
    EXPECT_EQ(coin.recorder->collisions.size(), 1u);
}

const DisableCase kDisables[] = {
    {"collider disabled", false, [](Wall& w, bool on) { w.collider->SetEnabled(on); }},
    {"static object deactivated", false, [](Wall& w, bool on) { w.object->SetActive(on); }},
    {"body object deactivated", true, [](Wall& w, bool on) { w.object->SetActive(on); }},
    {"rigidbody disabled", true,
     [](Wall& w, bool on) { w.object->GetComponent<Rigidbody2D>()->SetEnabled(on); }},
};
INSTANTIATE_TEST_SUITE_P(Ways, DisabledCushion, ::testing::ValuesIn(kDisables));

TEST_F(CushionShot, StaticColliderFollowsItsTransform) {
    // Moves the wall up by 2, so its face is now at y = 3.
    wall.object->transform().SetPosition({0, 3.15f});
    EXPECT_FALSE(ShootBounces()) << "nothing left at the old place";
    // The coin flies on from y = 2 without a new shot, and these frames take it to the new face.
    Frames(20);
    EXPECT_LT(coin.body->velocity().y, 0) << "bounced off the new place";
    ASSERT_EQ(coin.recorder->collisions.size(), 1u);
    EXPECT_NEAR(coin.recorder->collisions[0].contactPoint.y, 3.0f, 0.02f);
}

TEST_F(CushionShot, IgnoredLayerPairsPassThroughAndLayerChangesApplyAtOnce) {
    coin.object->layer = 3;
    wall.object->layer = 5;
    Physics2D::IgnoreLayerCollision(3, 5);
    // Asked with the layers swapped: the setting belongs to the pair, not to an order.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(ShootBounces());
    EXPECT_TRUE(wall.recorder->collisions.empty());

    // Layer 4 is not part of the ignored pair, so the same coin hits the wall again.
    coin.object->layer = 4;
    EXPECT_TRUE(ShootBounces());

    coin.object->layer = 3;
    EXPECT_FALSE(ShootBounces());
    Physics2D::IgnoreLayerCollision(3, 5, false);
    EXPECT_TRUE(ShootBounces());
    // Of the four shots, only the one on layer 4 and the one after the pair was restored touched
    // the wall.
    EXPECT_EQ(wall.recorder->collisions.size(), 2u);
}

// The coin arrives at 5 units/s, so the expected speed is 5 times the larger restitution: 0.3 and
// 0.6 give 3.
struct BounceCase {
    float coinRestitution, cushionRestitution, reboundSpeed;
};

class RestitutionMix : public CushionShot, public ::testing::WithParamInterface<BounceCase> {};

// Box2D keeps the larger restitution of the pair.
TEST_P(RestitutionMix, TheLivelierSideSetsTheRebound) {
    const BounceCase& k = GetParam();
    coin.collider->SetRestitution(k.coinRestitution);
    wall.collider->SetRestitution(k.cushionRestitution);
    // The result is ignored, because with zero restitution on both sides the coin stops and counts
    // as no bounce.
    ShootBounces();
    EXPECT_NEAR(coin.body->velocity().y, -k.reboundSpeed, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RestitutionMix,
                         ::testing::Values(BounceCase{0, 0.8f, 4}, BounceCase{0.5f, 0, 2.5f},
                                           BounceCase{0, 0, 0}, BounceCase{0.3f, 0.6f, 3}));

struct Probe {
    Vector2 point;
    const char* expected;  // object name, or null for nothing
};

// Scale can come from the object itself or from its parent, and may change after the collider was
// made; the queries must follow in each case.
TEST_F(Collider2DTest, ShapesScaleWithTheTransformAndFollowScaleChanges) {
    GameObject* disc = GameObject::Create("disc");
    disc->transform().SetLocalScale({2, 3});
    // A circle cannot be stretched, so the larger scale counts: 0.5 * 3.
    disc->AddComponent<CircleCollider2D>()->SetRadius(0.5f);  // world radius 1.5
    GameObject* bar = GameObject::Create("bar");
    bar->transform().SetPosition({5, 0});
    bar->transform().SetLocalScale({4, 0.5f});
    bar->transform().SetEulerZ(90);  // 4 tall, 0.5 wide
    bar->AddComponent<BoxCollider2D>();
    GameObject* holder = GameObject::Create("holder");
    holder->transform().SetPosition({0, -5});
    holder->transform().SetLocalScale({2, 2});
    GameObject* knob = GameObject::Create("knob", holder);
    knob->transform().SetLocalPosition({1, 0});
    auto* knobShape = knob->AddComponent<CircleCollider2D>();
    knobShape->SetRadius(0.25f);  // centre (2, -5), world radius 0.5

    // EXPECT_STREQ accepts null on both sides, so an empty spot is checked in the same way as a
    // hit.
    auto check = [](std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            Collider2D* hit = Physics2D::OverlapPoint(p.point);
            const char* name = hit ? hit->gameObject()->name().c_str() : nullptr;
            EXPECT_STREQ(name, p.expected) << "at (" << p.point.x << ", " << p.point.y << ")";
        }
    };
    // The points lie close to the edges on purpose. (1.4, 0) is inside the disc only if the scale
    // 3 was used, since 2 would give radius 1. (6.9, 0) would be inside the bar if its rotation
    // were ignored.
    check({{{1.4f, 0}, "disc"},
           {{1.6f, 0}, nullptr},
           {{0, -1.45f}, "disc"},
           {{5, 1.9f}, "bar"},
           {{5.4f, 0}, nullptr},
           {{6.9f, 0}, nullptr},
           {{2.45f, -5}, "knob"},
           {{1.4f, -5}, nullptr}});
    EXPECT_NEAR(knobShape->worldRadius(), 0.5f, 1e-6f);

    // The colliders are not touched here; the new scales alone must move and shrink their shapes.
    disc->transform().SetLocalScale({1, 1});
    holder->transform().SetLocalScale({1, 1});  // knob now at (1, -5), radius 0.25
    check({{{1.4f, 0}, nullptr}, {{0.45f, 0}, "disc"}, {{2.45f, -5}, nullptr}, {{1.2f, -5}, "knob"}});
}

}  // namespace
}  // namespace carrom::test
