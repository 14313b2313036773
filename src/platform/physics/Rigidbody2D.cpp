/*
 * Keeps a Box2D body and its object's transform in agreement while the component is registered
 * with the physics world. Settings are stored in fields and also pushed to the body when there is
 * one, so they can be set before it exists and survive its destruction. Around each step the world
 * calls SyncFromTransform, BeginMove and WriteToTransform in that order; the last recorded pose
 * and transform version let them tell an outside write from their own. These three use the body
 * unchecked, which holds because OnEnable creates it before registering.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"

namespace carrom {
using namespace physics_detail;

namespace {
b2BodyType ToBodyType(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}
}  // namespace

// Does nothing further if OnDestroy has already run. Otherwise attached colliders just forget the
// body and are not rebuilt.
Rigidbody2D::~Rigidbody2D() {
    DestroyBody(false);
    PhysicsWorld::Get().Unregister(this);
}

void Rigidbody2D::Awake() {
    EnsureBody();
}

void Rigidbody2D::OnEnable() {
    PhysicsWorld& world = PhysicsWorld::Get();
    EnsureBody()->SetEnabled(true);
    world.Register(this);
    // Comes after the body is created, since colliders beneath this object are rebuilt to attach
    // to it.
    world.RehomeColliders(gameObject());
}

// The body is kept with its fixtures and velocity, so enabling again resumes from them;
// unregistering stops the transform syncing meanwhile.
void Rigidbody2D::OnDisable() {
    if (_body) _body->SetEnabled(false);
    PhysicsWorld::Get().Unregister(this);
}

void Rigidbody2D::OnDestroy() {
    PhysicsWorld::Get().Unregister(this);
    DestroyBody(true);
}

b2Body* Rigidbody2D::EnsureBody() {
    if (_body) return _body;
    Transform& t = transform();
    Vector2 p = t.position().xy();
    float z = t.eulerZ();
    b2BodyDef def;
    def.type = ToBodyType(_type);
    def.position = ToB2(p);
    def.angle = z * kDeg2Rad;
    def.linearVelocity = physics_detail::ToB2(_velocity);
    def.angularVelocity = _angularVelocity * kDeg2Rad;
    def.linearDamping = _linearDamping;
    def.angularDamping = _angularDamping;
    def.gravityScale = _gravityScale;
    def.bullet = _isBullet;
    def.enabled = false;  // OnEnable puts it into the simulation
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _body = PhysicsWorld::Get().world().CreateBody(&def);
    // Recording the starting pose and version keeps the first sync from treating it as a teleport,
    // and the first write-back from rewriting an unmoved transform.
    _syncedVersion = t.version();
    _writtenPosition = p;
    _writtenEulerZ = z;
    _bodyPosition = p;
    _bodyAngle = def.angle;
    return _body;
}

void Rigidbody2D::DestroyBody(bool rehomeColliders) {
    if (!_body) return;
    // Read back from the live body while it still exists, so a body created later starts with the
    // same motion.
    _velocity = velocity();
    _angularVelocity = angularVelocity();
    std::vector<Collider2D*> colliders;
    // The list is taken out first, so the loops below do not walk a vector that AttachCollider and
    // DetachCollider modify.
    colliders.swap(_colliders);
    for (Collider2D* c : colliders) c->ForgetBody();  // Box2D frees their fixtures with the body
    PhysicsWorld::Get().DestroyBody(_body);
    _body = nullptr;
    // Colliders that stay live fall back to a parent's body or become static.
    if (rehomeColliders)
        for (Collider2D* c : colliders)
            if (c->_registryIndex >= 0) c->Build();
}

void Rigidbody2D::AttachCollider(Collider2D* collider) {
    _colliders.push_back(collider);
    ApplyMass();
}

void Rigidbody2D::DetachCollider(Collider2D* collider) {
    _colliders.erase(std::remove(_colliders.begin(), _colliders.end(), collider), _colliders.end());
    ApplyMass();
}

// Box2D recomputes the mass from the fixtures on every fixture or type change; a fixed
// mass is laid over that, with the inertia scaled to match.
void Rigidbody2D::ApplyMass() {
    if (!_body || _body->GetType() != b2_dynamicBody) return;
    // Starts again from the fixtures, so switching back to automatic mass drops the fixed value.
    _body->ResetMassData();
    if (_useAutoMass) return;
    b2MassData data;
    _body->GetMassData(&data);
    float centerTerm = b2Dot(data.center, data.center);
    // Box2D gives the inertia about the body's origin, so the offset of the centre of mass is
    // taken out, the rest scaled by the mass ratio, and the offset put back for the new mass. With
    // mass 2, centre (1, 0) and inertia 5, the central part is 3; a fixed mass of 4 gives 3 * 2 +
    // 4 * 1 = 10.
    float centralInertia = data.I - data.mass * centerTerm;
    data.I = centralInertia * (_mass / data.mass) + _mass * centerTerm;
    data.mass = _mass;
    _body->SetMassData(&data);
}

float Rigidbody2D::AutoMass() const {
    if (!_body) return 1;
    // Box2D reports zero mass for static and kinematic bodies, so for those the fixtures are
    // summed: 0.5 and 1.5 give 2.
    if (_body->GetType() == b2_dynamicBody) return _body->GetMass();
    float sum = 0;
    for (const b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData data;
        f->GetMassData(&data);
        sum += data.mass;
    }
    return sum > 0 ? sum : 1;  // Box2D's mass for a dynamic body without density
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == _type) return;
    _type = type;
    if (!_body) return;
    _body->SetType(ToBodyType(type));
    ApplyMass();
}

// The body's value wins while it exists, as collisions and damping change it without touching the
// field.
Vector2 Rigidbody2D::velocity() const {
    return _body ? FromB2(_body->GetLinearVelocity()) : _velocity;
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    _velocity = velocity;
    if (_body) _body->SetLinearVelocity(physics_detail::ToB2(velocity));
}

float Rigidbody2D::angularVelocity() const {
    return _body ? _body->GetAngularVelocity() * kRad2Deg : _angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    _angularVelocity = degreesPerSecond;
    if (_body) _body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    _gravityScale = scale;
    if (_body) _body->SetGravityScale(scale);
}

void Rigidbody2D::SetLinearDamping(float damping) {
    // Negative damping becomes 0. With 0 as the first argument, std::max also turns NaN into 0.
    _linearDamping = std::max(0.0f, damping);
    if (_body) _body->SetLinearDamping(_linearDamping);
}

void Rigidbody2D::SetAngularDamping(float damping) {
    _angularDamping = std::max(0.0f, damping);
    if (_body) _body->SetAngularDamping(_angularDamping);
}

float Rigidbody2D::mass() const {
    return _useAutoMass ? AutoMass() : _mass;
}

void Rigidbody2D::SetMass(float mass) {
    // Zero, negative and NaN masses are ignored, leaving the automatic setting as it was;
    // ApplyMass scales the inertia by this value.
    if (!(mass > 0)) return;
    _mass = mass;
    _useAutoMass = false;
    ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
    if (autoMass == _useAutoMass) return;
    _useAutoMass = autoMass;
    ApplyMass();
}

void Rigidbody2D::SetBullet(bool bullet) {
    _isBullet = bullet;
    if (_body) _body->SetBullet(bullet);
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!_body || !_body->IsEnabled()) return;
    if (mode == ForceMode2D::Impulse)
        _body->ApplyLinearImpulseToCenter(physics_detail::ToB2(force), true);
    else
        _body->ApplyForceToCenter(physics_detail::ToB2(force), true);
}

// Stores the request for the next step; a later call before that step replaces the target.
void Rigidbody2D::MovePosition(Vector2 position) {
    _hasMove = true;
    _moveTarget = position;
}

bool Rigidbody2D::IsSleeping() const {
    return !_body || !_body->IsEnabled() || !_body->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (_body) _body->SetAwake(true);
}

void Rigidbody2D::Sleep() {
    if (_body) _body->SetAwake(false);
}

Vector2 Rigidbody2D::position() const {
    return _body ? FromB2(_body->GetPosition()) : gameObject()->transform().position().xy();
}

float Rigidbody2D::rotation() const {
    return _body ? _body->GetAngle() * kRad2Deg : gameObject()->transform().eulerZ();
}

// A transform write since our last one is a teleport. Only the parts that changed are
// taken, so writing the position alone leaves the body's exact angle alone.
void Rigidbody2D::SyncFromTransform() {
    Transform& t = gameObject()->transform();
    std::uint64_t version = t.version();
    if (version == _syncedVersion) return;
    _syncedVersion = version;
    Vector2 p = t.position().xy();
    float z = t.eulerZ();
    // The version can change without moving the body, for instance through a write of the same
    // values, and such a write must not wake it.
    if (p == _writtenPosition && z == _writtenEulerZ) return;
    b2Vec2 bodyPosition = p == _writtenPosition ? _body->GetPosition() : physics_detail::ToB2(p);
    float bodyAngle = z == _writtenEulerZ ? _body->GetAngle() : z * kDeg2Rad;
    _body->SetTransform(bodyPosition, bodyAngle);
    _body->SetAwake(true);
    _writtenPosition = p;
    _writtenEulerZ = z;
    // Remembered as the body's pose so that WriteToTransform does not take the teleport for
    // movement made by the step.
    _bodyPosition = FromB2(bodyPosition);
    _bodyAngle = bodyAngle;
}

// A move is a velocity for exactly one step, so the body sweeps and collides on the way.
void Rigidbody2D::BeginMove(float dt) {
    if (!_hasMove) return;
    // Static bodies do not move by velocity, so they jump to the target. Clearing the flag keeps
    // WriteToTransform from restoring a velocity that was not saved.
    if (_type == RigidbodyType2D::Static) {
        _hasMove = false;
        _body->SetTransform(physics_detail::ToB2(_moveTarget), _body->GetAngle());
        return;
    }
    _velocityBeforeMove = FromB2(_body->GetLinearVelocity());
    // Covers the distance in one step: 0.1 units with dt 0.02 needs 5 units per second. A contact
    // on the way or Box2D's travel cap can leave the body short of the target.
    _body->SetLinearVelocity(physics_detail::ToB2((_moveTarget - FromB2(_body->GetPosition())) / dt));
    _body->SetAwake(true);
}

void Rigidbody2D::WriteToTransform() {
    if (_hasMove) {
        _hasMove = false;
        // Puts back the velocity from before the move, whatever the step made of it, so the body
        // does not coast on past the target.
        _body->SetLinearVelocity(physics_detail::ToB2(_velocityBeforeMove));
    }
    Vector2 p = FromB2(_body->GetPosition());
    float angle = _body->GetAngle();
    if (p == _bodyPosition && angle == _bodyAngle) return;  // asleep or held still
    _bodyPosition = p;
    _bodyAngle = angle;
    Transform& t = gameObject()->transform();
    if (!gameObject()->parent()) {  // the common case, without world-to-local conversions
        t.SetLocalPosition({p.x, p.y, t.localPosition().z});
        t.SetLocalEulerZ(angle * kRad2Deg);
        _writtenPosition = p;
        // Read back rather than computed, because SyncFromTransform compares exactly and the
        // transform may hold a slightly different number than the one written.
        _writtenEulerZ = t.localEulerZ();
    } else {
        t.SetPosition({p.x, p.y, t.position().z});
        t.SetEulerZ(angle * kRad2Deg);
        // Converting to local space and back can round the position too, so both parts are read
        // back here.
        _writtenPosition = t.position().xy();
        _writtenEulerZ = t.eulerZ();
    }
    MarkTransformSeen();
}

// Marks the new version as known to the body and its attached colliders, so that the next sync
// does not mistake this write for a teleport.
void Rigidbody2D::MarkTransformSeen() {
    _syncedVersion = gameObject()->transform().version();
    for (Collider2D* c : _colliders) c->MarkTransformSeen();
}

}  // namespace carrom
