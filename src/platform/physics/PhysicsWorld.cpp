/*
 * A fixed step flows through here in a strict order: transform writes go into the bodies,
 * requested moves become velocities, Box2D runs, poses go back to the transforms, and then
 * contacts are reported. The listener records contacts into an event list during Box2D's step, and
 * that list is drained only after the transforms are up to date. Bodies and colliders register
 * themselves in two lists that drive the syncing, and layer masks decide which pairs may touch.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {
using namespace physics_detail;

namespace {

// Room for a busy break's contact reports; grows only if a step ever needs more.
constexpr size_t kReservedContactEvents = 256;

// A named type rather than a lambda, so that IsInstalled can recognise this hook by its type.
struct StepHook {
    void operator()(double dt) const { PhysicsWorld::Get().Step(static_cast<float>(dt)); }
};

Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// Components may be added by a handler: index loop over the live list.
template <typename Fn>
void ForEachActiveComponent(GameObject* object, Fn&& fn) {
    const auto& components = object->components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->isActiveAndEnabled()) fn(c);
    }
}

// The collider's object hears about its contacts, and so does its body's object.
template <typename Fn>
void ForEachReceiver(Collider2D* collider, Fn&& fn) {
    GameObject* own = collider->gameObject();
    ForEachActiveComponent(own, fn);
    Rigidbody2D* rb = collider->attachedRigidbody();
    // The body's object is skipped when it is the collider's own, or its components would hear the
    // same contact twice.
    if (rb && rb->gameObject() != own) ForEachActiveComponent(rb->gameObject(), fn);
}

// The root counts as being under itself, so colliders on the same object as a new body are
// included.
bool IsUnder(const GameObject* object, const GameObject* root) {
    for (const GameObject* g = object; g; g = g->parent())
        if (g == root) return true;
    return false;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < PhysicsWorld::kLayerCount;
}

}  // namespace

// Box2D calls these while its world is locked: they only read and record.
class PhysicsWorld::Listener : public b2ContactListener, public b2ContactFilter {
public:
    explicit Listener(PhysicsWorld& world) : _world(world) {}

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
        Collider2D* a = ColliderOf(fixtureA);
        Collider2D* b = ColliderOf(fixtureB);
        // Fixtures without a collider in their user data fall back to Box2D's own category and
        // mask rules.
        if (!a || !b) return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
        return _world.Collides(a->_layer, b->_layer);
    }

    // Called before the solver touches the pair (in the collision pass, or in the
    // time-of-impact pass for fast bodies), so velocities are those of the approach.
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) return;
        ContactEvent& e = _world._events.emplace_back();
        e.a = a;
        e.b = b;
        e.trigger = fa->IsSensor() || fb->IsSensor();
        // Box2D computes no manifold for sensors, so trigger events carry just the pair.
        if (e.trigger) return;
        e.relativeVelocity = FromB2(fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity());
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        int points = contact->GetManifold()->pointCount;
        b2Vec2 sum(0, 0);
        for (int i = 0; i < points; ++i) sum += manifold.points[i];
        // The reported point is the mean of the manifold's points: (1, 0) and (3, 0) give (2, 0).
        // With no points the division is skipped and the default stays.
        if (points > 0) e.point = FromB2(sum) * (1.0f / static_cast<float>(points));
        e.normal = FromB2(manifold.normal);
    }

private:
    PhysicsWorld& _world;
};

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components torn down at exit may still reach it.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

// The listener has to exist before CreateWorld, which hands its raw pointer to Box2D.
PhysicsWorld::PhysicsWorld() : _listener(std::make_unique<Listener>(*this)) {
    CreateWorld({0, 0});
    _events.reserve(kReservedContactEvents);
    _layerMasks.fill(~0u);
}

// Also used to replace an emptied world, so the listener and filter are attached here: a fresh
// b2World knows neither. The layer masks and registries live outside it and carry over.
void PhysicsWorld::CreateWorld(Vector2 gravity) {
    _world = std::make_unique<b2World>(ToB2(gravity));
    _world->SetContactListener(_listener.get());
    _world->SetContactFilter(_listener.get());
}

PhysicsWorld::~PhysicsWorld() = default;

Vector2 PhysicsWorld::gravity() const {
    return FromB2(_world->GetGravity());
}
void PhysicsWorld::SetGravity(Vector2 gravity) {
    _world->SetGravity(ToB2(gravity));
}

void PhysicsWorld::Install() {
    auto& hook = Engine::Get().onPhysicsStep;
    // A hook someone else has set is left alone, in which case IsInstalled reports false.
    if (!hook) hook = StepHook{};
}

bool PhysicsWorld::IsInstalled() const {
    return Engine::Get().onPhysicsStep.target<StepHook>() != nullptr;
}

void PhysicsWorld::Step(float dt) {
    // Zero, negative and NaN steps are dropped; BeginMove divides by dt.
    if (!(dt > 0)) return;
    SyncTransforms();
    // Moves are computed after the sync because their velocity depends on the body's position,
    // which a teleport may just have changed.
    for (Rigidbody2D* rb : _bodies) rb->BeginMove(dt);
    _world->Step(dt, velocityIterations, positionIterations);
    ++_stepCount;
    for (Rigidbody2D* rb : _bodies) rb->WriteToTransform();
    DeliverContacts();
}

void PhysicsWorld::SyncTransforms() {
    for (Rigidbody2D* rb : _bodies) rb->SyncFromTransform();
    for (Collider2D* c : _colliders) c->SyncFromTransform();
}

void PhysicsWorld::DeliverContacts() {
    // Handlers may switch, create or deactivate anything; events hold weak references.
    for (size_t i = 0; i < _events.size(); ++i) {
        // A copy, so the event stays valid even if the list grows while handlers run.
        const ContactEvent e = _events[i];
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        if (!a || !b) continue;
        if (e.trigger) {
            ForEachReceiver(a, [b](Component* c) { c->OnTriggerEnter2D(b); });
            ForEachReceiver(b, [a](Component* c) { c->OnTriggerEnter2D(a); });
            continue;
        }
        Collision2D toA{b, b->attachedRigidbody(), b->gameObject(), a, e.relativeVelocity, e.point, e.normal};
        ForEachReceiver(a, [&toA](Component* c) { c->OnCollisionEnter2D(toA); });
        // The second report mirrors the first: if a was told a relative velocity of (3, 0), b is
        // told (-3, 0), and the normal is flipped likewise. The contact point is shared.
        Collision2D toB{a,        a->attachedRigidbody(), a->gameObject(), b, -e.relativeVelocity, e.point,
                        -e.normal};
        ForEachReceiver(b, [&toB](Component* c) { c->OnCollisionEnter2D(toB); });
    }
    _events.clear();
}

// Both directions are updated to keep the matrix symmetric. Ignoring layers 1 and 3 clears bit 3
// in mask 1 and bit 1 in mask 3. An invalid layer leaves everything unchanged.
void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    auto set = [ignore](std::uint32_t& mask, int bit) {
        if (ignore)
            mask &= ~(1u << bit);
        else
            mask |= 1u << bit;
    };
    set(_layerMasks[layerA], layerB);
    set(_layerMasks[layerB], layerA);
    // Box2D asks the filter when a pair forms or is flagged for filtering, not on each step, so
    // colliders already on these layers are told about the change.
    for (Collider2D* c : _colliders)
        if (c->_layer == layerA || c->_layer == layerB) c->Refilter();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return !Collides(layerA, layerB);
}

std::uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
    return ValidLayer(layer) ? _layerMasks[layer] : 0u;
}

void PhysicsWorld::Register(Rigidbody2D* body) {
    Install();
    body->_registryIndex = static_cast<int>(_bodies.size());
    _bodies.push_back(body);
}

// The last entry fills the gap, which takes constant time but changes the order: removing A from
// A, B, C leaves C, B. A repeated call finds index -1 and does nothing, which the disable, destroy
// and destructor paths rely on.
void PhysicsWorld::Unregister(Rigidbody2D* body) {
    int i = body->_registryIndex;
    if (i < 0) return;
    _bodies[i] = _bodies.back();
    _bodies[i]->_registryIndex = i;
    _bodies.pop_back();
    body->_registryIndex = -1;
}

void PhysicsWorld::Register(Collider2D* collider) {
    Install();
    collider->_registryIndex = static_cast<int>(_colliders.size());
    _colliders.push_back(collider);
}

void PhysicsWorld::Unregister(Collider2D* collider) {
    int i = collider->_registryIndex;
    if (i < 0) return;
    _colliders[i] = _colliders.back();
    _colliders[i]->_registryIndex = i;
    _colliders.pop_back();
    // Must come last: when the collider is itself the final entry, the line that updates the moved
    // entry has just written i into it.
    collider->_registryIndex = -1;
}

void PhysicsWorld::RehomeColliders(const GameObject* root) {
    for (size_t i = 0; i < _colliders.size(); ++i) {
        Collider2D* c = _colliders[i];
        if (!IsUnder(c->gameObject(), root)) continue;
        // Colliders whose nearest body is already the attached one are left alone, which keeps
        // their fixtures and current contacts.
        if (c->gameObject()->GetComponentInParent<Rigidbody2D>() == c->_attached) continue;
        c->Teardown();
        c->Build();
    }
}

b2Body* PhysicsWorld::CreateStaticBody(Vector2 position, float angleRadians) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(position);
    def.angle = angleRadians;
    return _world->CreateBody(&def);
}

// Gravity is read from the old world before it is replaced. Destroying the last body replaces the
// b2World, so a reference obtained from world() must not be kept across this call.
void PhysicsWorld::DestroyBody(b2Body* body) {
    _world->DestroyBody(body);
    // Box2D's broad phase remembers its history in proxy ids and pair order; a world left
    // empty starts afresh, so a scene simulates the same whatever ran before it.
    if (_world->GetBodyCount() == 0) CreateWorld(gravity());
}

}  // namespace carrom
