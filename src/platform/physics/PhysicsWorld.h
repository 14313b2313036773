#pragma once
// PhysicsWorld: the process's one Box2D world. It steps in the engine's fixed step,
// keeps bodies and transforms in step, and reports contacts after each step, outside
// Box2D's callbacks, so handlers may create, destroy or switch anything.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class b2World;
class b2Body;

namespace carrom {

class Collider2D;
class GameObject;
class Rigidbody2D;

class PhysicsWorld {
public:
    static constexpr int kLayerCount = 32;

    static PhysicsWorld& Get();

    int velocityIterations = 8;
    int positionIterations = 3;

    Vector2 gravity() const;  // world units per second squared; zero by default
    void SetGravity(Vector2 gravity);

    // Puts Step into Engine::onPhysicsStep when that hook is empty. Physics components
    // call it when they wake, so the hook returns after Engine::Reset clears it.
    void Install();
    bool IsInstalled() const;

    // One step of `dt` seconds: transform writes become teleports, Box2D steps, moved
    // transforms are written back, then collision and trigger reports are delivered.
    void Step(float dt);
    // Applies transform writes made since the last step to the bodies now; queries do this
    // first so they see what the caller just wrote.
    void SyncTransforms();

    // Layer collision matrix, symmetric; every layer collides with every layer by default.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    std::uint32_t GetLayerCollisionMask(int layer) const;

    std::uint64_t stepCount() const { return _stepCount; }
    // Box2D's world, for queries inside this layer. Never step it directly.
    b2World& world() { return *_world; }

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    class Listener;
    struct ContactEvent {
        Ref<Collider2D> a, b;
        bool trigger = false;
        Vector2 relativeVelocity;  // b's velocity minus a's
        Vector2 point;
        Vector2 normal;  // from a towards b
    };

    PhysicsWorld();
    ~PhysicsWorld();

    void CreateWorld(Vector2 gravity);

    void Register(Rigidbody2D* body);
    void Unregister(Rigidbody2D* body);
    void Register(Collider2D* collider);
    void Unregister(Collider2D* collider);
    // A Rigidbody2D appeared on `root`: colliders beneath it move onto the right body.
    void RehomeColliders(const GameObject* root);
    bool Collides(int layerA, int layerB) const { return (_layerMasks[layerA] >> layerB) & 1u; }
    b2Body* CreateStaticBody(Vector2 position, float angleRadians);
    void DestroyBody(b2Body* body);
    void DeliverContacts();

    std::unique_ptr<b2World> _world;
    std::unique_ptr<Listener> _listener;
    std::vector<Rigidbody2D*> _bodies;
    std::vector<Collider2D*> _colliders;
    std::vector<ContactEvent> _events;  // filled inside Box2D's step, delivered after it
    std::array<std::uint32_t, kLayerCount> _layerMasks;
    std::uint64_t _stepCount = 0;
};

}  // namespace carrom
