/*
 * Checks how a rigidbody component drives its simulated body: fast strikers, changes of body type
 * and mass, transform writes, a kinematic move, gravity scale and sleep. The tests change a body
 * or its transform between frames and compare velocities and positions with values worked out for
 * 0.02 s frames. Some values are read straight after a call, with no frame between, because the
 * effect must be immediate.
 */
#include "platform/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <numbers>

#include "PhysicsTestScene.h"

namespace carrom::test {
namespace {

using Rigidbody2DTest = PhysicsScene;

// Frames fall at 1.2-unit steps, so some starts put the striker past the coin's centre on
// the first overlapping step: only continuous collision stops it there.
class StrikerTunnelling : public PhysicsScene, public ::testing::WithParamInterface<float> {};

TEST_P(StrikerTunnelling, FastStrikerPushesTheCoinAheadInsteadOfPassing) {
    Coin coin = MakeCoin("coin", {0, 0});
    // Touching distance is 0.45 + 0.31 = 0.76. With offset 0.9 the striker's free path is -2.1,
    // -0.9, 0.3, so its first overlapping position lies beyond the coin's centre; with offset 0 it
    // is -0.6, still before it.
    Coin striker = MakeCoin("striker", {0, -3 + GetParam()}, 0.45f, {0, 60});
    striker.body->SetBullet(true);

    Frames(10);

    ASSERT_EQ(striker.recorder->collisions.size(), 1u);
    EXPECT_NEAR(striker.recorder->collisions[0].relativeVelocity.y, -60, 1e-3f);
    EXPECT_GT(coin.body->velocity().y, 30);
    EXPECT_LT(striker.object->transform().position().y, coin.object->transform().position().y - 0.7f);
}

INSTANTIATE_TEST_SUITE_P(StartOffsets, StrikerTunnelling, ::testing::Values(0.0f, 0.5f, 0.9f, 1.0f, 1.1f));

struct MassCase {
    const char* name;
    bool fixedMass;
    float expectedMass;
};
void PrintTo(const MassCase& c, std::ostream* os) {
    *os << c.name;
}

class BodyTypeSwitch : public PhysicsScene, public ::testing::WithParamInterface<MassCase> {};

TEST_P(BodyTypeSwitch, KinematicIgnoresPushesAndDynamicComesBackWithItsMass) {
    const MassCase& k = GetParam();
    Coin coin = MakeCoin("coin", {0, 0}, 0.5f);
    if (k.fixedMass) coin.body->SetMass(k.expectedMass);

    coin.body->SetBodyType(RigidbodyType2D::Kinematic);
    coin.body->AddForce({2, 0}, ForceMode2D::Impulse);
    EXPECT_EQ(coin.body->velocity().x, 0);
    // The hammer has 2 - 0.5 - 0.31 = 1.19 units to go at 5 units/s, so it hits after about 0.24 s
    // of the 0.6 s run.
    Coin hammer = MakeCoin("hammer", {-2, 0}, 0.31f, {5, 0});
    Frames(30);
    EXPECT_EQ(coin.object->transform().position().xy(), Vector2(0, 0)) << "a kinematic body is not pushed";
    EXPECT_LT(hammer.body->velocity().x, 0) << "but it pushes";
    ASSERT_EQ(coin.recorder->collisions.size(), 1u);

    coin.body->SetVelocity({0, 1});
    Frames(10);
    EXPECT_NEAR(coin.object->transform().position().y, 0.2f, 1e-4f)
        << "a kinematic body moves by its velocity";
    coin.body->SetVelocity({0, 0});

    coin.body->SetBodyType(RigidbodyType2D::Dynamic);
    // The mass has to survive the time as kinematic: the impulse of 2 then gives 2 / 0.785 = 2.55
    // units/s with mass from density, or 1 with the fixed mass, and five frames cover a tenth of
    // that.
    EXPECT_NEAR(coin.body->mass(), k.expectedMass, 1e-4f);
    coin.body->AddForce({2, 0}, ForceMode2D::Impulse);
    EXPECT_NEAR(coin.body->velocity().x, 2 / k.expectedMass, 1e-4f);
    Frames(5);
    EXPECT_NEAR(coin.object->transform().position().x, 0.1f * 2 / k.expectedMass, 1e-4f);
}

const MassCase kMasses[] = {
    {"mass from density", false, std::numbers::pi_v<float> * 0.25f},
    {"fixed mass", true, 2.0f},
};
INSTANTIATE_TEST_SUITE_P(Masses, BodyTypeSwitch, ::testing::ValuesIn(kMasses));

// A zero write or writeEulerZ means that part is not written, so a case cannot express a move to
// the origin.
struct TeleportCase {
    const char* name;
    bool moveParent;
    Vector2 write;
    float writeEulerZ;
    Vector2 expectedAfterOneStep;
    float expectedRotation;
};
void PrintTo(const TeleportCase& c, std::ostream* os) {
    *os << c.name;
}

class TransformTeleport : public PhysicsScene, public ::testing::WithParamInterface<TeleportCase> {};

// The coin, a child of an unsimulated board, has moved to x = 0.1 at 1 unit/s when the
// write happens; it keeps its velocity from the new pose.
TEST_P(TransformTeleport, WritingTheTransformMovesTheBodyAndKeepsItsVelocity) {
    const TeleportCase& k = GetParam();
    GameObject* board = GameObject::Create("board");
    Coin coin = MakeCoin("coin", {0, 0}, 0.31f, {1, 0});
    coin.object->transform().SetParent(&board->transform());
    Frames(5);

    Transform& target = k.moveParent ? board->transform() : coin.object->transform();
    if (k.write != Vector2(0, 0)) target.SetPosition(k.write);
    if (k.writeEulerZ != 0) target.SetEulerZ(k.writeEulerZ);
    Frames(1);

    EXPECT_NEAR(coin.body->position().x, k.expectedAfterOneStep.x, 1e-4f);
    EXPECT_NEAR(coin.body->position().y, k.expectedAfterOneStep.y, 1e-4f);
    EXPECT_NEAR(coin.body->rotation(), k.expectedRotation, 1e-3f);
    EXPECT_NEAR(coin.body->velocity().x, 1, 1e-5f);
    EXPECT_NEAR(coin.object->transform().position().x, k.expectedAfterOneStep.x, 1e-4f);
}

// Each expected x includes one more frame of 0.02: the board at -1 plus the coin's local 0.1 gives
// -0.9, then -0.88. Turning the coin leaves its velocity along world x.
const TeleportCase kTeleports[] = {
    {"own position", false, {2, 3}, 0, {2.02f, 3}, 0},
    {"own rotation", false, {}, 90, {0.12f, 0}, 90},
    {"parent position", true, {-1, 0.5f}, 0, {-0.88f, 0.5f}, 0},
};
INSTANTIATE_TEST_SUITE_P(Writes, TransformTeleport, ::testing::ValuesIn(kTeleports));

TEST_F(Rigidbody2DTest, MovePositionSweepsAKinematicBodyThroughOneStep) {
    GameObject* paddle = GameObject::Create("paddle");
    paddle->transform().SetPosition({0, -1});
    auto* rb = paddle->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    paddle->AddComponent<BoxCollider2D>()->SetSize({1, 0.2f});
    Coin coin = MakeCoin("coin", {0, 0});

    // Covering 0.6 units in one 0.02 s step takes 30 units/s, the speed the coin hears. The
    // paddle's top ends at -0.3, just past the coin's lowest point at -0.31. Its velocity must be
    // zero afterwards, or it would drift on.
    rb->MovePosition({0, -0.4f});
    Frames(1);

    EXPECT_NEAR(rb->position().y, -0.4f, 1e-5f);
    EXPECT_EQ(rb->velocity(), Vector2(0, 0));
    ASSERT_EQ(coin.recorder->collisions.size(), 1u);
    EXPECT_NEAR(coin.recorder->collisions[0].relativeVelocity.y, 30, 1e-3f);
    EXPECT_GT(coin.body->velocity().y, 0);
    Frames(5);
    EXPECT_NEAR(paddle->transform().position().y, -0.4f, 1e-5f);
}

TEST_F(Rigidbody2DTest, GravityScaleWeighsEachBody) {
    Physics2D::SetGravity({0, -10});
    const float scales[] = {0, 1, 2};
    std::vector<Coin> coins;
    for (float s : scales) {
        coins.push_back(MakeCoin("coin", {s * 2, 0}));
        coins.back().body->SetGravityScale(s);
    }
    // Ten frames last 0.2 s, so gravity of -10 gives -2 times the scale: 0, -2 and -4.
    Frames(10);
    for (size_t i = 0; i < coins.size(); ++i)
        EXPECT_NEAR(coins[i].body->velocity().y, -2 * scales[i], 1e-4f) << "scale " << scales[i];
}

TEST_F(Rigidbody2DTest, ARestingBodySleepsAndWakesWhenPushedOrMoved) {
    Coin coin = MakeCoin("coin", {0, 0}, 0.31f, {0.5f, 0});
    // Undamped, the coin would keep its speed and never rest. With damping 5 each step divides it
    // by 1.1, so it drops below Box2D's sleep tolerance in about 42 steps, leaving enough of the
    // 100 frames for the body to fall asleep.
    coin.body->SetLinearDamping(5);
    Frames(100);
    ASSERT_TRUE(coin.body->IsSleeping());
    EXPECT_EQ(coin.body->velocity(), Vector2(0, 0));

    coin.object->transform().SetPosition({-1, -1});
    Frames(1);
    EXPECT_EQ(coin.body->position(), Vector2(-1, -1)) << "a sleeping body still follows its transform";
    EXPECT_FALSE(coin.body->IsSleeping());

    // The move above woke the body, so it is put to sleep again; an impulse equal to its mass then
    // gives 1 unit/s.
    coin.body->Sleep();
    coin.body->AddForce({coin.body->mass(), 0}, ForceMode2D::Impulse);
    EXPECT_FALSE(coin.body->IsSleeping());
    EXPECT_NEAR(coin.body->velocity().x, 1, 1e-5f);
}

}  // namespace
}  // namespace carrom::test
