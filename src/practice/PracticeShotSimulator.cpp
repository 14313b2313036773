/*
 * Plays a shot forward in fixed time steps and reports which pieces fell, whether the striker fell
 * and where the rest ended up. Simulate rebuilds the table, adds one body per unpocketed piece and
 * then the striker, and repeats friction, physics step and pocket check until the table is quiet
 * or the time limit is reached. The world is the only state kept between calls and is cleared at
 * the start of each, so one simulator can be reused for shot after shot but not for two at once.
 */
#include "practice/PracticeShotSimulator.h"

#include "board/BoardLayout.h"
#include "platform/core/Time.h"

namespace carrom {
namespace {

using namespace BoardValues;

// What the board's pocket triggers and the physics watch do, as numbers.
constexpr float kCaptureDistance = PocketTriggerRadius + CoinRadius;  // centre over the hole
constexpr float kRestSpeed = 0.12f;
constexpr float kMinSeconds = 0.3f;
constexpr float kMaxSeconds = 6;

PhysicsSandbox::Circle Body(Vector2 at, float radius, float density, bool bullet) {
    PhysicsSandbox::Circle c;
    c.position = at;
    c.radius = radius;
    c.material = {density, PieceFriction, PieceRestitution};
    c.linearDamping = LinearDamping;
    c.angularDamping = AngularDamping;
    c.bullet = bullet;
    return c;
}

}  // namespace

PracticeShotSimulator::PracticeShotSimulator() = default;

// Each box's centre sits half a thickness beyond CushionInner, which puts its inner face exactly
// on that line. The length reaches the outer edges, so neighbouring boxes overlap and leave no gap
// at the corners.
void PracticeShotSimulator::BuildTable() {
    _world.Clear();
    const float mid = CushionInner + CushionThickness / 2, length = 2 * (CushionInner + CushionThickness);
    const Vector2 centres[] = {{0, -mid}, {0, mid}, {-mid, 0}, {mid, 0}};
    const Vector2 sizes[] = {{length, CushionThickness},
                             {length, CushionThickness},
                             {CushionThickness, length},
                             {CushionThickness, length}};
    for (int i = 0; i < 4; ++i)
        _world.AddStaticBox(centres[i], sizes[i], {1, CushionFriction, CushionRestitution});
}

SimulatedShot PracticeShotSimulator::Simulate(std::span<const PieceSnapshot> pieces, Vector2 strikerAt,
                                              Vector2 impulse) {
    BuildTable();
    SimulatedShot out;
    out.after.assign(pieces.begin(), pieces.end());
    // Maps a piece's index to its body. Pieces already pocketed keep -1, and the loops below count
    // on Active(-1) being false to skip them.
    std::vector<int> bodyOf(pieces.size(), -1);
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].pocketed)
            bodyOf[i] = _world.AddCircle(Body(pieces[i].pos, CoinRadius, PieceDensity, false));
    const int striker = _world.AddCircle(Body(strikerAt, StrikerRadius, StrikerDensity, true));
    _world.ApplyImpulse(striker, impulse);

    const auto pockets = BoardLayout::PocketCentres();
    auto inPocket = [&](Vector2 p) {
        for (Vector2 c : pockets)
            if (Vector2::Distance(p, c) <= kCaptureDistance) return true;
        return false;
    };
    // A step of zero would never advance t and the loop would not end, hence the fallback.
    const float dt = static_cast<float>(Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02);
    const float dv = SlidingFriction * dt;
    float t = 0;
    while (t < kMaxSeconds) {
        // The board's sliding friction runs in the fixed update, before the step.
        for (int b = 0; b < _world.BodyCount(); ++b) {
            if (!_world.Active(b)) continue;
            const Vector2 v = _world.Velocity(b);
            const float speed = v.magnitude();
            // Takes dv off the speed and keeps the direction: speed 0.5 with dv 0.1 is scaled by
            // 0.8. At or below dv the body stops dead, since subtracting more would push it
            // backwards.
            if (speed > 0) _world.SetVelocity(b, speed <= dv ? Vector2{} : v * ((speed - dv) / speed));
        }
        _world.Step(dt);
        t += dt;
        bool moving = false;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const int b = bodyOf[i];
            if (!_world.Active(b)) continue;
            if (inPocket(_world.Position(b))) {
                _world.Remove(b);
                out.after[i].pocketed = true;
                // Pieces that fall in the same step are listed by index. A fallen piece keeps its
                // starting position in the snapshot.
                out.events.push_back({pieces[i].id, pieces[i].color});
                continue;
            }
            moving = moving || _world.Velocity(b).magnitude() >= kRestSpeed;
        }
        if (_world.Active(striker)) {
            if (inPocket(_world.Position(striker))) {
                _world.Remove(striker);
                // A fallen striker does not end the shot; the pieces it set rolling are still
                // followed.
                out.strikerFoul = true;
            } else {
                moving = moving || _world.Velocity(striker).magnitude() >= kRestSpeed;
            }
        }
        // At a step of 0.02 this allows a stop after about 15 steps, and the loop's own limit
        // comes at about 300. A shot cut off there reports the positions of that moment.
        if (t >= kMinSeconds && !moving) break;
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        if (_world.Active(bodyOf[i])) out.after[i].pos = _world.Position(bodyOf[i]);
    out.seconds = t;
    return out;
}

}  // namespace carrom
