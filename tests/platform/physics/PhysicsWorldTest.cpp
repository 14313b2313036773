/*
 * Checks what the stepped world does to bodies and what it tells their objects. Most tests build
 * coins and walls through the scene helpers, run a number of 0.02 s frames and then read the
 * recorders and final positions. They cover collision and trigger reports, a collider on a child
 * object, handlers that change the world during delivery and the return of the step after an
 * engine reset. One test runs a bare Box2D world beside the wrapped one and requires equal poses
 * after each step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "PhysicsTestScene.h"

namespace carrom::test {
namespace {

using PhysicsWorldTest = PhysicsScene;

// Relative speed and contact point follow from the other fields. Head on, 3 + 2 = 5, and the gap
// of 2 - 0.62 = 1.38 closes in 0.276 s, when the first coin's edge is at 0.828 + 0.31 = 1.14. A
// cushion is hit at its lower face, such as 2.15 - 0.15 = 2.0.
struct ImpactCase {
    const char* name;
    Vector2 aVelocity;
    bool aBullet;
    bool bIsCoin;  // else a static cushion
    Vector2 bPosition;
    Vector2 bVelocity;
    Vector2 bSize;  // cushion size
    float relativeSpeed;
    Vector2 contactPoint;
};

// A coin of radius 0.31 (0.45 for the bullet) starts at the origin. Restitution 0.8 makes
// velocities read after the solver differ from the approach velocities.
const ImpactCase kImpacts[] = {
    {"coin into cushion", {0, 5}, false, false, {0, 2.15f}, {}, {4, 0.3f}, 5, {0, 2.0f}},
    {"coins head on", {0, 3}, false, true, {0, 2}, {0, -2}, {}, 5, {0, 1.14f}},
    {"striker into thin cushion", {0, 60}, true, false, {0, 3.05f}, {}, {4, 0.1f}, 60, {0, 3.0f}},
};

void PrintTo(const ImpactCase& c, std::ostream* os) {
    *os << c.name;
}

class ImpactReport : public PhysicsWorldTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactReport, EachSideHearsOneCollisionWithTheApproachSpeed) {
    const ImpactCase& k = GetParam();
    Coin a = MakeCoin("a", {0, 0}, k.aBullet ? 0.45f : 0.31f, k.aVelocity);
    // At 60 units/s the striker covers 1.2 units a frame against a cushion 0.1 thick, so
    // end-of-step positions alone could miss the contact.
    a.body->SetBullet(k.aBullet);
    Collider2D* bCollider;
    // Stays null for a cushion, which has no rigidbody; the coin's report is then expected to
    // carry null too.
    Rigidbody2D* bBody = nullptr;
    ContactRecorder* bRecorder;
    GameObject* bObject;
    if (k.bIsCoin) {
        Coin b = MakeCoin("b", k.bPosition, 0.31f, k.bVelocity);
        bCollider = b.collider, bBody = b.body, bRecorder = b.recorder, bObject = b.object;
    } else {
        Wall b = MakeWall("b", k.bPosition, k.bSize);
        bCollider = b.collider, bRecorder = b.recorder, bObject = b.object;
    }

    // The longest approach is 1.69 units at 5 units/s, or 0.34 s; the rest of the 0.8 s gives a
    // repeated report time to show up.
    Frames(40);

    ASSERT_EQ(a.recorder->collisions.size(), 1u);
    ASSERT_EQ(bRecorder->collisions.size(), 1u);
    const Collision2D& toA = a.recorder->collisions[0];
    const Collision2D& toB = bRecorder->collisions[0];
    EXPECT_EQ(toA.collider, bCollider);
    EXPECT_EQ(toA.rigidbody, bBody);
    EXPECT_EQ(toA.gameObject, bObject);
    EXPECT_EQ(toA.ownCollider, a.collider);
    EXPECT_EQ(toB.collider, a.collider);
    EXPECT_EQ(toB.rigidbody, a.body);
    EXPECT_EQ(toB.gameObject, a.object);
    EXPECT_NEAR(toA.relativeVelocity.magnitude(), k.relativeSpeed, 1e-3f);
    // Each report gives the other side's velocity minus the listener's own, from before the
    // solver: head on, A gets -2 - 3 = -5 and B gets +5.
    Vector2 expectedToA = k.bVelocity - k.aVelocity;
    EXPECT_NEAR(toA.relativeVelocity.x, expectedToA.x, 1e-3f);
    EXPECT_NEAR(toA.relativeVelocity.y, expectedToA.y, 1e-3f);
    EXPECT_NEAR(toB.relativeVelocity.x, -expectedToA.x, 1e-3f);
    EXPECT_NEAR(toB.relativeVelocity.y, -expectedToA.y, 1e-3f);
    // A lies below B, so the normal points from the listener towards the other object.
    EXPECT_NEAR(toA.normal.y, 1, 1e-3f);
    EXPECT_NEAR(toB.normal.y, -1, 1e-3f);
    EXPECT_NEAR(toA.contactPoint.x, k.contactPoint.x, 0.05f);
    EXPECT_NEAR(toA.contactPoint.y, k.contactPoint.y, 0.05f);
    // Head on, the equal coins have a mean velocity of 0.5 and separate at 0.8 * 5 = 4, so A
    // leaves at 0.5 - 2 = -1.5.
    EXPECT_LT(a.body->velocity().y, 0) << "the coin bounced";
}

// Test names may hold only letters, digits and underscores, so "coin into cushion" becomes
// coin_into_cushion.
INSTANTIATE_TEST_SUITE_P(Impacts, ImpactReport, ::testing::ValuesIn(kImpacts), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

TEST_F(PhysicsWorldTest, TriggerHearsADynamicBodyEnterAndLetsItThrough) {
    GameObject* pocket = GameObject::Create("pocket");
    pocket->transform().SetPosition({0, 2});
    auto* area = pocket->AddComponent<CircleCollider2D>();
    area->SetRadius(0.42f);
    area->SetTrigger(true);
    auto* pocketHears = pocket->AddComponent<ContactRecorder>();
    Coin coin = MakeCoin("coin", {0, 0}, 0.31f, {0, 3});

    Frames(60);

    ASSERT_EQ(pocketHears->triggers.size(), 1u);
    EXPECT_EQ(pocketHears->triggers[0], coin.collider);
    ASSERT_EQ(coin.recorder->triggers.size(), 1u);
    EXPECT_EQ(coin.recorder->triggers[0], area);
    EXPECT_TRUE(pocketHears->collisions.empty());
    EXPECT_TRUE(coin.recorder->collisions.empty());
    // An untouched coin covers 60 * 0.02 * 3 = 3.6 units, well past the pocket's far side at 2.42,
    // so speed and end position would both show a push.
    EXPECT_NEAR(coin.body->velocity().y, 3, 1e-4f);
    EXPECT_NEAR(coin.object->transform().position().y, 3.6f, 1e-3f);
}

TEST_F(PhysicsWorldTest, ChildColliderRidesItsParentsBodyAndBothObjectsHear) {
    // Only a collider really placed at the child's offset (x = 1) meets the narrow post.
    GameObject* parent = GameObject::Create("striker");
    // The parent has a body but no collider of its own, so contact comes through the child's rim,
    // yet both objects must hear it.
    auto* rb = parent->AddComponent<Rigidbody2D>();
    auto* parentHears = parent->AddComponent<ContactRecorder>();
    GameObject* child = GameObject::Create("rim", parent);
    child->transform().SetLocalPosition({1, 0});
    auto* rim = child->AddComponent<CircleCollider2D>();
    rim->SetRadius(0.2f);
    auto* childHears = child->AddComponent<ContactRecorder>();
    Wall post = MakeWall("post", {1, 1.5f}, {0.3f, 0.3f});
    rb->SetVelocity({0, 4});

    Frames(30);

    EXPECT_EQ(rim->attachedRigidbody(), rb);
    ASSERT_EQ(parentHears->collisions.size(), 1u);
    ASSERT_EQ(childHears->collisions.size(), 1u);
    EXPECT_EQ(parentHears->collisions[0].ownCollider, rim);
    EXPECT_EQ(post.recorder->collisions.at(0).rigidbody, rb);
    EXPECT_NEAR(post.recorder->collisions[0].relativeVelocity.y, 4, 1e-3f);
    EXPECT_LT(rb->velocity().y, 0);
    // Rim and post are both centred on x = 1, so the hit gives no spin and the offset stays along
    // x.
    EXPECT_NEAR(child->transform().position().x, parent->transform().position().x + 1, 1e-3f);
}

TEST_F(PhysicsWorldTest, HandlersMayDeactivateAndCreateBodiesWhileReportsAreDelivered) {
    // The wall's lower face is at y = 1.0, so three equal coins, each with 0.69 to go at 5
    // units/s, arrive in the same step and their reports are delivered together.
    Wall wall = MakeWall("wall", {0, 1.15f}, {6, 0.3f});
    std::vector<Coin> coins;
    for (int i = 0; i < 3; ++i)
        coins.push_back(MakeCoin("coin" + std::to_string(i), {i - 1.0f, 0}, 0.31f, {0, 5}));
    std::vector<Rigidbody2D*> spawned;
    wall.recorder->onCollision = [&](const Collision2D& c) {
        c.gameObject->SetActive(false);  // its other reports of this step must stay safe
        // Rows -3, -4 and -5 keep the fresh coins, 0.62 across, from touching.
        float row = -3.0f - static_cast<float>(spawned.size());
        spawned.push_back(MakeCoin("fresh", {-3, row}, 0.31f, {1, 0}).body);
    };
    // Whichever side hears first, the wall still hears all three.
    for (Coin& c : coins) {
        // Captured by value because this local ends with the loop pass, before the handler runs.
        Collider2D* own = c.collider;
        c.recorder->onCollision = [own](const Collision2D&) { GameObject::Destroy(own); };
    }

    Frames(20);

    EXPECT_EQ(wall.recorder->collisions.size(), 3u);
    ASSERT_EQ(spawned.size(), 3u);
    Frames(10);
    EXPECT_NEAR(spawned[0]->velocity().x, 1, 1e-4f);
    // The ten extra frames alone carry a coin 0.2 units at 1 unit/s, so passing 0.15 shows that a
    // body made inside a handler is simulated.
    EXPECT_GT(spawned[0]->position().x, -3 + 0.15f);
    std::array<Collider2D*, 4> found{};
    for (Coin& c : coins) {
        EXPECT_FALSE(c.object->activeSelf());
        EXPECT_EQ(Physics2D::OverlapCircle({c.object->transform().position().xy()}, 0.1f, found), 0u)
            << c.object->name() << " left the simulation";
    }
}

// The wrapper must add nothing to the simulation: transform writes after each step are
// not teleports, and settings reach Box2D as given.
TEST_F(PhysicsWorldTest, MatchesBox2DAloneStepForStep) {
    struct Piece {
        Vector2 position, velocity;
        float radius;
    };
    const Piece pieces[] = {{{0, -2}, {0.4f, 12}, 0.45f}, {{0.1f, 0}, {}, 0.31f}, {{-0.5f, 0.4f}, {}, 0.31f}};
    const float kDamping = 1.1f, kFriction = 0.2f, kRestitution = 0.8f;

    b2World raw(b2Vec2(0, 0));
    std::vector<b2Body*> rawBodies;
    {
        b2BodyDef wallDef;
        wallDef.position.Set(0, 2.5f);
        b2Body* wallBody = raw.CreateBody(&wallDef);
        b2PolygonShape box;
        // SetAsBox takes half extents, so 3 by 0.15 matches the 6 by 0.3 given to MakeWall below.
        box.SetAsBox(3, 0.15f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1;
        fd.friction = kFriction;
        fd.restitution = kRestitution;
        wallBody->CreateFixture(&fd);
    }
    for (const Piece& p : pieces) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(p.position.x, p.position.y);
        def.linearVelocity.Set(p.velocity.x, p.velocity.y);
        def.linearDamping = def.angularDamping = kDamping;
        b2Body* body = raw.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = p.radius;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1;
        fd.friction = kFriction;
        fd.restitution = kRestitution;
        body->CreateFixture(&fd);
        rawBodies.push_back(body);
    }

    // The wall comes first and the pieces follow in the same order as in the raw world: Box2D's
    // results can depend on creation order, and the checks below ask for exact equality.
    Wall wall = MakeWall("wall", {0, 2.5f}, {6, 0.3f});
    wall.collider->SetFriction(kFriction);
    std::vector<Coin> coins;
    for (const Piece& p : pieces) {
        Coin c = MakeCoin("piece", p.position, p.radius, p.velocity);
        c.body->SetLinearDamping(kDamping);
        c.body->SetAngularDamping(kDamping);
        coins.push_back(c);
    }

    bool rotated = false;
    for (int step = 0; step < 150; ++step) {
        raw.Step(0.02f, 8, 3);
        Frames(1);
        for (size_t i = 0; i < coins.size(); ++i) {
            const Transform& t = coins[i].object->transform();
            ASSERT_EQ(t.position().x, rawBodies[i]->GetPosition().x) << "step " << step << " piece " << i;
            ASSERT_EQ(t.position().y, rawBodies[i]->GetPosition().y) << "step " << step << " piece " << i;
            ASSERT_EQ(coins[i].body->rotation(), rawBodies[i]->GetAngle() * kRad2Deg);
            ASSERT_EQ(t.eulerZ(), rawBodies[i]->GetAngle() * kRad2Deg);
            // Without a turn the angle checks would only compare zeros.
            rotated = rotated || rawBodies[i]->GetAngle() != 0;
        }
    }
    EXPECT_TRUE(rotated) << "the scene should exercise rotation";
    EXPECT_GT(coins[1].object->transform().position().y, 0.05f) << "the scene should exercise contacts";
}

TEST_F(PhysicsWorldTest, InstallsItsStepAgainAfterTheEngineIsReset) {
    Coin first = MakeCoin("first", {0, 0}, 0.31f, {1, 0});
    EXPECT_TRUE(PhysicsWorld::Get().IsInstalled());
    Engine::Get().Reset();
    EXPECT_FALSE(PhysicsWorld::Get().IsInstalled());
    // Creating a body has to bring the step back: ten frames at 1 unit/s give 0.2, while without a
    // step x would stay at 0.
    Coin second = MakeCoin("second", {0, 0}, 0.31f, {1, 0});
    Frames(10);
    EXPECT_NEAR(second.object->transform().position().x, 0.2f, 1e-4f);
}

}  // namespace
}  // namespace carrom::test
