/*
 * Keeps one Box2D fixture in step with a component's settings and transform. Build hangs the
 * fixture on the nearest Rigidbody2D's body, or on a static body of its own, and records the pose,
 * layer and transform version used. SyncFromTransform compares against that record and rebuilds
 * only when the shape's place on its body really changed. Changes to shape or trigger state go
 * through Rebuild, while material changes are applied to the live fixture.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {
using namespace physics_detail;

namespace {
// Recomputing a child's pose from transforms carries float noise; below this a rebuild
// (which would restart its contacts) is not worth it.
constexpr float kPoseTolerance = 1e-5f;

bool Near(float a, float b) {
    return std::fabs(a - b) <= kPoseTolerance;
}
bool Near(Vector2 a, Vector2 b) {
    return Near(a.x, b.x) && Near(a.y, b.y);
}

int ClampLayer(int layer) {
    return std::clamp(layer, 0, PhysicsWorld::kLayerCount - 1);
}

// Existing contacts keep the material mix of their start unless told.
void RemixContacts(b2Fixture* fixture) {
    // The list holds the contacts of the whole body, so those of its other fixtures are skipped.
    for (b2ContactEdge* edge = fixture->GetBody()->GetContactList(); edge; edge = edge->next) {
        b2Contact* c = edge->contact;
        if (c->GetFixtureA() != fixture && c->GetFixtureB() != fixture) continue;
        c->ResetFriction();
        c->ResetRestitution();
    }
}
}  // namespace

Collider2D::~Collider2D() {
    Teardown();
    PhysicsWorld::Get().Unregister(this);
}

void Collider2D::OnEnable() {
    PhysicsWorld::Get().Register(this);
    Build();
}

void Collider2D::OnDisable() {
    Teardown();
    PhysicsWorld::Get().Unregister(this);
}

void Collider2D::SetTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    // A fresh fixture starts its contacts over, so an overlap becomes a trigger enter.
    Rebuild();
}

void Collider2D::SetOffset(Vector2 offset) {
    _offset = offset;
    Rebuild();
}

void Collider2D::SetFriction(float friction) {
    _friction = std::max(0.0f, friction);
    // Without a fixture the value is only stored; Build applies it later.
    if (!_fixture) return;
    _fixture->SetFriction(_friction);
    RemixContacts(_fixture);
}

void Collider2D::SetRestitution(float restitution) {
    _restitution = std::max(0.0f, restitution);
    if (!_fixture) return;
    _fixture->SetRestitution(_restitution);
    RemixContacts(_fixture);
}

void Collider2D::SetDensity(float density) {
    _density = std::max(0.0f, density);
    // A trigger's fixture keeps density 0, so the new value waits until it becomes solid.
    if (!_fixture || _isTrigger) return;
    _fixture->SetDensity(_density);
    // Changing a fixture's density does not update the body's mass in Box2D, so that is done
    // separately.
    if (_attached) _attached->ApplyMass();
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    if (!_fixture) return false;
    PhysicsWorld::Get().SyncTransforms();
    // The fixture is tested again because the sync has run since the first check.
    return _fixture && _fixture->TestPoint(ToB2(worldPoint));
}

void Collider2D::Rebuild() {
    // While unregistered, a changed setting is only stored; OnEnable builds with it.
    if (_registryIndex < 0) return;
    Teardown();
    Build();
}

void Collider2D::Build() {
    if (_fixture) return;
    Transform& own = transform();
    Rigidbody2D* rb = gameObject()->GetComponentInParent<Rigidbody2D>();
    b2Body* body = nullptr;
    if (rb) {
        body = rb->EnsureBody();
    } else {
        body = _staticBody =
            PhysicsWorld::Get().CreateStaticBody(own.position().xy(), own.eulerZ() * kDeg2Rad);
    }
    _built = ComputeLocalPose(rb);
    _layer = ClampLayer(gameObject()->layer);
    b2FixtureDef def;
    def.friction = _friction;
    def.restitution = _restitution;
    def.density = _isTrigger ? 0.0f : _density;
    def.isSensor = _isTrigger;
    // Lets code holding the fixture find its collider again.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _fixture = CreateFixture(*body, def, _built.center, _built.angle, _built.scale);
    _seenVersion = own.version();
    if (rb) {
        _attached = rb;
        rb->AttachCollider(this);
    }
}

void Collider2D::Teardown() {
    if (_staticBody) {
        // Destroying a body destroys its fixtures too, so the fixture must not be destroyed
        // separately.
        PhysicsWorld::Get().DestroyBody(_staticBody);
        _staticBody = nullptr;
    } else if (_fixture) {
        _fixture->GetBody()->DestroyFixture(_fixture);
    }
    _fixture = nullptr;
    // _attached is cleared before the body is told, so it is already null during DetachCollider.
    if (Rigidbody2D* rb = std::exchange(_attached, nullptr)) rb->DetachCollider(this);
}

// Only drops the pointers: the fixture is already gone, and destroying it again would be an error.
void Collider2D::ForgetBody() {
    _fixture = nullptr;
    _attached = nullptr;
}

Collider2D::LocalPose Collider2D::ComputeLocalPose(const Rigidbody2D* rb) const {
    const Transform& own = transform();
    LocalPose pose;
    pose.scale = own.lossyScale();
    // On its own body's object the pose is exact; elsewhere it is taken through the
    // transforms relative to the body's object.
    if (!rb || rb->gameObject() == gameObject()) {
        pose.center = {_offset.x * pose.scale.x, _offset.y * pose.scale.y};
        return pose;
    }
    const Transform& frame = rb->gameObject()->transform();
    float frameZ = frame.eulerZ();
    // Turns the world offset into the body's frame. With the body at (5, 0) turned 90 degrees, a
    // centre at (5, 3) differs by (0, 3) and becomes (3, 0).
    pose.center = RotateDegrees(own.TransformPoint(_offset) - frame.position().xy(), -frameZ);
    pose.angle = (own.eulerZ() - frameZ) * kDeg2Rad;
    return pose;
}

void Collider2D::SyncFromTransform() {
    if (!_fixture) return;
    int layer = ClampLayer(gameObject()->layer);
    // Checked before the version test, whose early return would otherwise skip a layer change on
    // an unmoved object.
    if (layer != _layer) {
        _layer = layer;
        Refilter();
    }
    Transform& own = gameObject()->transform();
    std::uint64_t version = own.version();
    if (version == _seenVersion) return;
    _seenVersion = version;
    Rigidbody2D* rb = gameObject()->GetComponentInParent<Rigidbody2D>();
    if (rb != _attached) {  // moved under another body, or out from under one
        Teardown();
        Build();
        return;
    }
    if (_staticBody) _staticBody->SetTransform(ToB2(own.position().xy()), own.eulerZ() * kDeg2Rad);
    LocalPose pose = ComputeLocalPose(rb);
    // A child that moves along with its body gets a new version but keeps its local pose, so its
    // fixture and contacts stay.
    if (!Near(pose.center, _built.center) || !Near(pose.angle, _built.angle) ||
        !Near(pose.scale, _built.scale)) {
        Teardown();
        Build();
    }
}

// Accepts the current transform as already applied, so the next sync does not treat it as a
// change.
void Collider2D::MarkTransformSeen() {
    _seenVersion = transform().version();
}

void Collider2D::Refilter() {
    if (_fixture) _fixture->Refilter();
}

}  // namespace carrom
