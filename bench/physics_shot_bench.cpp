// A straight full-power break on the 19-piece opening layout, simulated to rest: Box2D
// alone (the baseline) against the same shot through our GameObjects and components,
// stepped by engine frames and by direct world steps.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

// Counts heap allocations, to show the per-step path allocates nothing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static long g_allocations = 0;
// Replaces the global allocator, so plain new anywhere in the program is counted, while direct
// malloc calls are not. A zero size becomes 1 because malloc(0) may return null, which would be
// reported here as out of memory.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Has to be free, to match the malloc above.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form, which compilers may call instead; both must release memory the same way.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace carrom {
namespace {

// 0.02 s, equal to the frame length passed to the engine below, so all three variants advance by
// the same step.
constexpr float kStep = 1.0f / 50.0f;
constexpr float kCoinRadius = 0.31f;
constexpr float kStrikerRadius = 0.45f;
constexpr Vector2 kStrikerStart{0, -3.05f};
constexpr float kCushion = 4.15f;  // inner faces at ±4.15
constexpr float kCushionThickness = 0.3f;
// Shared by both boards; a value changed for one alone would make the timings incomparable.
constexpr float kDensity = 1, kFriction = 0.2f, kRestitution = 0.8f, kDamping = 1.1f;
constexpr float kImpulse = 30;
constexpr float kRestSpeed = 0.1f;  // world units per second, every body
// At 0.02 s a step, 20 simulated seconds.
constexpr int kMaxSteps = 1000;

struct Timing {
    double seconds = 0;
    int steps = 0;
    long allocations = 0;
};

// Queen at the centre, six touching it, twelve around those (computed in double, so the
// layout is exact to float precision).
std::vector<Vector2> OpeningLayout() {
    std::vector<Vector2> at{{0, 0}};
    // Centre distance of two touching coins, 0.62.
    const double d = 2.0 * kCoinRadius;
    auto polar = [](double r, double degrees) {
        double a = degrees * std::numbers::pi / 180;
        return Vector2(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    };
    // Points 60 degrees apart on a circle are as far from each other as from its centre, so these
    // six also touch their neighbours.
    for (int i = 0; i < 6; ++i) at.push_back(polar(d, 60.0 * i));
    // The outer twelve alternate between corners at 2d = 1.24 and points at sqrt(3)·d, about 1.07,
    // turned by 30 degrees. Neighbours again lie exactly d apart. With the queen and the inner six
    // that makes 19.
    for (int i = 0; i < 6; ++i) {
        at.push_back(polar(2 * d, 60.0 * i));
        at.push_back(polar(std::sqrt(3.0) * d, 60.0 * i + 30));
    }
    return at;
}

struct CushionBox {
    Vector2 center, size;
};
// Centres lie half a thickness beyond the inner face: 4.15 + 0.15 = 4.3. The length, 2 × 4.45 =
// 8.9, reaches the outer faces, so the boxes overlap at the corners and leave no gap.
std::vector<CushionBox> Cushions() {
    const float mid = kCushion + kCushionThickness / 2, length = 2 * (kCushion + kCushionThickness);
    return {{{0, -mid}, {length, kCushionThickness}},
            {{0, mid}, {length, kCushionThickness}},
            {{-mid, 0}, {kCushionThickness, length}},
            {{mid, 0}, {kCushionThickness, length}}};
}

// Times the stepping together with the rest test, and takes the allocation count as a difference
// around the loop. Setup done by the caller stays out of both figures.
template <typename Step, typename AtRest>
Timing RunToRest(Step&& step, AtRest&& atRest) {
    Timing t;
    long before = g_allocations;
    auto start = std::chrono::steady_clock::now();
    // Testing after the step guarantees at least one step, which Report relies on when it divides
    // by the count.
    do {
        step();
        ++t.steps;
    } while (!atRest() && t.steps < kMaxSteps);
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.allocations = g_allocations - before;
    return t;
}

// --- Box2D alone -------------------------------------------------------------------------

Timing Box2DShot() {
    b2World world(b2Vec2(0, 0));
    for (const CushionBox& c : Cushions()) {
        // A default body definition is static, so the cushions stay put when hit.
        b2BodyDef def;
        def.position.Set(c.center.x, c.center.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half extents, hence the halving of the full sizes.
        box.SetAsBox(c.size.x / 2, c.size.y / 2);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = kFriction;
        fd.restitution = kRestitution;
        body->CreateFixture(&fd);
    }
    std::vector<b2Body*> bodies;
    auto addPiece = [&](Vector2 at, float radius) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(at.x, at.y);
        def.linearDamping = def.angularDamping = kDamping;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = radius;
        b2FixtureDef fd;
        fd.shape = &circle;
        // Mass follows from density times area, so the striker, at about 0.64, weighs roughly
        // twice a coin at about 0.30.
        fd.density = kDensity;
        fd.friction = kFriction;
        fd.restitution = kRestitution;
        body->CreateFixture(&fd);
        bodies.push_back(body);
        return body;
    };
    for (Vector2 at : OpeningLayout()) addPiece(at, kCoinRadius);
    b2Body* striker = addPiece(kStrikerStart, kStrikerRadius);

    // Speed is impulse over mass: 30 / 0.636 is about 47 units per second, straight up the board.
    // The flag wakes the body if it is asleep.
    striker->ApplyLinearImpulseToCenter(b2Vec2(0, kImpulse), true);
    // 8 velocity and 3 position iterations for each step.
    return RunToRest([&] { world.Step(kStep, 8, 3); },
                     [&] {
                         // A single body at or above 0.1 keeps the shot going, striker included.
                         for (b2Body* b : bodies)
                             if (b->GetLinearVelocity().Length() >= kRestSpeed) return false;
                         return true;
                     });
}

// --- Through the engine ------------------------------------------------------------------

std::vector<Rigidbody2D*> BuildBoard() {
    // Clears the previous iteration's board, so that pieces from two shots never share the world.
    Engine::Get().Reset();
    for (const CushionBox& c : Cushions()) {
        GameObject* g = GameObject::Create("Cushion");
        // The object stays inactive while its components are added and configured; it is switched
        // on once position, size and material are final. The pieces below follow the same order.
        g->SetActive(false);
        g->transform().SetPosition(c.center);
        auto* box = g->AddComponent<BoxCollider2D>();
        // The full size here, where the Box2D version passes halves.
        box->SetSize(c.size);
        box->SetFriction(kFriction);
        box->SetRestitution(kRestitution);
        g->SetActive(true);
    }
    std::vector<Rigidbody2D*> bodies;
    auto addPiece = [&](Vector2 at, float radius) {
        GameObject* g = GameObject::Create("Piece");
        g->SetActive(false);
        g->transform().SetPosition(at);
        auto* rb = g->AddComponent<Rigidbody2D>();
        rb->SetLinearDamping(kDamping);
        rb->SetAngularDamping(kDamping);
        auto* circle = g->AddComponent<CircleCollider2D>();
        circle->SetRadius(radius);
        circle->SetDensity(kDensity);
        circle->SetFriction(kFriction);
        circle->SetRestitution(kRestitution);
        g->SetActive(true);
        bodies.push_back(rb);
        return rb;
    };
    for (Vector2 at : OpeningLayout()) addPiece(at, kCoinRadius);
    // The striker is added last because EngineShot finds it as bodies.back().
    addPiece(kStrikerStart, kStrikerRadius);
    return bodies;
}

// Builds the board before the clock starts, then plays the shot with whichever step function the
// caller passes. The impulse and the rest condition match Box2DShot, leaving the way of stepping
// as the difference.
template <typename Step>
Timing EngineShot(Step&& step) {
    std::vector<Rigidbody2D*> bodies = BuildBoard();
    bodies.back()->AddForce({0, kImpulse}, ForceMode2D::Impulse);
    return RunToRest(step, [&] {
        for (Rigidbody2D* rb : bodies)
            if (rb->velocity().magnitude() >= kRestSpeed) return false;
        return true;
    });
}

// Runs once per iteration: the time is accumulated by the library, while the counters are
// overwritten and end up showing the last shot.
void Report(benchmark::State& state, const Timing& t) {
    state.SetIterationTime(t.seconds);
    state.counters["steps"] = t.steps;
    state.counters["allocs_per_step"] = static_cast<double>(t.allocations) / t.steps;
}

void BM_ShotBox2DAlone(benchmark::State& state) {
    for (auto _ : state) Report(state, Box2DShot());
}

// Frame runs the engine's whole loop, so this figure includes component and scheduler work on top
// of the physics.
void BM_ShotThroughEngineFrames(benchmark::State& state) {
    for (auto _ : state) Report(state, EngineShot([] { Engine::Get().Frame(0.02); }));
    Engine::Get().Reset();
}

// Steps the physics world directly, leaving out the frame loop; the gap to the frame variant is
// that loop's cost.
void BM_ShotThroughWorldSteps(benchmark::State& state) {
    for (auto _ : state) Report(state, EngineShot([] { PhysicsWorld::Get().Step(kStep); }));
    Engine::Get().Reset();
}

// Manual time keeps world building out of the result, and 25 repetitions show how far the timings
// spread.
BENCHMARK(BM_ShotBox2DAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(25);
BENCHMARK(BM_ShotThroughEngineFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(25);
BENCHMARK(BM_ShotThroughWorldSteps)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(25);

}  // namespace
}  // namespace carrom
