/*
 * Overlap queries all narrow down to one path: a point becomes a circle of radius zero, the circle
 * becomes a probe, and a Box2D bounding-box query hands candidate fixtures to a callback that
 * filters them and fills the caller's buffer. Pending transform writes are applied first, so
 * results match what the caller has just written. Gravity and layer settings are passed straight
 * to the process's physics world.
 */
#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

#include "platform/core/GameObject.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"

namespace carrom {
using namespace physics_detail;

namespace {

// Broad phase by bounding box, then the exact shape test.
class OverlapQuery : public b2QueryCallback {
public:
    // A probe of radius zero is a point: tested exactly, without Box2D's polygon skin.
    OverlapQuery(const b2CircleShape& probe, const b2Transform& probeTransform,
                 std::span<Collider2D*> results, std::uint32_t layerMask)
        : _probe(probe), _probeTransform(probeTransform), _results(results), _layerMask(layerMask) {}

    // Box2D goes on with the query while this returns true, so a rejected fixture returns true as
    // well.
    bool ReportFixture(b2Fixture* fixture) override {
        auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (!collider) return true;
        if (fixture->IsSensor() && !Physics2D::queriesHitTriggers) return true;
        int layer = collider->gameObject()->layer;
        // The range test comes before the shift, because shifting a 32-bit mask by a negative
        // amount or by 32 is undefined. With mask 4 (binary 100), layer 2 passes and layer 1 does
        // not.
        if (layer < 0 || layer >= PhysicsWorld::kLayerCount || !((_layerMask >> layer) & 1u)) return true;
        bool overlaps = _probe.m_radius > 0
                            ? b2TestOverlap(&_probe, 0, fixture->GetShape(), 0, _probeTransform,
                                            fixture->GetBody()->GetTransform())
                            : fixture->TestPoint(_probeTransform.p);
        if (!overlaps) return true;
        _results[_count++] = collider;
        // Returning false ends the query once the buffer is full.
        return _count < _results.size();
    }
    std::size_t count() const { return _count; }

private:
    const b2CircleShape& _probe;
    b2Transform _probeTransform;
    std::span<Collider2D*> _results;
    std::uint32_t _layerMask;
    std::size_t _count = 0;
};

std::size_t Query(const b2CircleShape& probe, Vector2 point, std::span<Collider2D*> results,
                  std::uint32_t layerMask) {
    // ReportFixture writes before it compares the count with the size, so an empty buffer must not
    // reach it.
    if (results.empty()) return 0;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.SyncTransforms();
    b2Transform xf(ToB2(point), b2Rot(0));
    b2AABB box;
    probe.ComputeAABB(&box, xf, 0);
    OverlapQuery query(probe, xf, results, layerMask);
    world.world().QueryAABB(&query, box);
    return query.count();
}

}  // namespace

std::size_t Physics2D::OverlapCircle(Vector2 point, float radius, std::span<Collider2D*> results,
                                     std::uint32_t layerMask) {
    // Written as a negation so that NaN is refused along with negative radii.
    if (!(radius >= 0)) return 0;
    b2CircleShape circle;
    circle.m_radius = radius;
    return Query(circle, point, results, layerMask);
}

std::size_t Physics2D::OverlapPoint(Vector2 point, std::span<Collider2D*> results, std::uint32_t layerMask) {
    return OverlapCircle(point, 0.0f, results, layerMask);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, std::uint32_t layerMask) {
    Collider2D* found = nullptr;
    // A one-element buffer stops the query at the first hit, which follows Box2D's traversal order
    // and not distance or depth.
    return OverlapPoint(point, std::span<Collider2D*>(&found, 1), layerMask) ? found : nullptr;
}

Vector2 Physics2D::gravity() {
    return PhysicsWorld::Get().gravity();
}
void Physics2D::SetGravity(Vector2 gravity) {
    PhysicsWorld::Get().SetGravity(gravity);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    PhysicsWorld::Get().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    return PhysicsWorld::Get().GetIgnoreLayerCollision(layerA, layerB);
}

}  // namespace carrom
