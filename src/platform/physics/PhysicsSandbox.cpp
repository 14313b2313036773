/*
 * Circles are added to a private, gravity-free Box2D world, stepped by the caller, and read back
 * through the integer index AddCircle returned. That index is a slot in a list whose entries are
 * nulled on removal, so the remaining indices keep their meaning until Clear empties the list and
 * numbering restarts at 0. Static boxes live in a separate list and have no index.
 */
#include "platform/physics/PhysicsSandbox.h"

#include "platform/physics/Box2DConvert.h"

namespace carrom {

using physics_detail::FromB2;
using physics_detail::ToB2;

PhysicsSandbox::PhysicsSandbox() : _world(std::make_unique<b2World>(b2Vec2(0, 0))) {}

// Defined here because destroying the unique_ptr needs the complete b2World type, which the header
// only declares.
PhysicsSandbox::~PhysicsSandbox() = default;

void PhysicsSandbox::Clear() {
    for (b2Body* b : _bodies)
        if (b) _world->DestroyBody(b);
    for (b2Body* b : _statics) _world->DestroyBody(b);
    _bodies.clear();
    _statics.clear();
}

void PhysicsSandbox::AddStaticBox(Vector2 centre, Vector2 size, const Material& material) {
    b2BodyDef def;
    def.position = ToB2(centre);
    b2Body* body = _world->CreateBody(&def);
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of 4 by 2 becomes 2 and 1.
    box.SetAsBox(size.x / 2, size.y / 2);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = material.density;
    fd.friction = material.friction;
    fd.restitution = material.restitution;
    // CreateFixture clones the shape, so the local one may go out of scope.
    body->CreateFixture(&fd);
    _statics.push_back(body);
}

int PhysicsSandbox::AddCircle(const Circle& c) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = ToB2(c.position);
    def.linearDamping = c.linearDamping;
    def.angularDamping = c.angularDamping;
    def.bullet = c.bullet;
    b2Body* body = _world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = c.radius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = c.material.density;
    fd.friction = c.material.friction;
    fd.restitution = c.material.restitution;
    body->CreateFixture(&fd);
    _bodies.push_back(body);
    return static_cast<int>(_bodies.size()) - 1;
}

void PhysicsSandbox::Step(float dt) {
    _world->Step(dt, velocityIterations, positionIterations);
}

bool PhysicsSandbox::Active(int body) const {
    // The range is checked before the slot is read, so a stale or negative index is simply
    // inactive, and the accessors then return zero values.
    return body >= 0 && body < BodyCount() && _bodies[body];
}

void PhysicsSandbox::Remove(int body) {
    if (!Active(body)) return;
    _world->DestroyBody(_bodies[body]);
    // The slot stays in place; erasing it would shift the indices of later circles.
    _bodies[body] = nullptr;
}

Vector2 PhysicsSandbox::Position(int body) const {
    return Active(body) ? FromB2(_bodies[body]->GetPosition()) : Vector2{};
}

Vector2 PhysicsSandbox::Velocity(int body) const {
    return Active(body) ? FromB2(_bodies[body]->GetLinearVelocity()) : Vector2{};
}

void PhysicsSandbox::SetVelocity(int body, Vector2 velocity) {
    if (Active(body)) _bodies[body]->SetLinearVelocity(ToB2(velocity));
}

void PhysicsSandbox::ApplyImpulse(int body, Vector2 impulse) {
    if (Active(body)) _bodies[body]->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

float PhysicsSandbox::Mass(int body) const {
    return Active(body) ? _bodies[body]->GetMass() : 0.0f;
}

}  // namespace carrom
