#pragma once
// PhysicsSandbox: a private Box2D world of plain bodies, apart from the process's PhysicsWorld,
// for trying things out (a bot simulating a shot) without touching what the scene shows.
// It has no components, no contact reports and no transforms: the owner reads bodies back.
#include <memory>
#include <vector>

#include "platform/core/Math.h"

class b2World;
class b2Body;

namespace carrom {

class PhysicsSandbox {
public:
    struct Material {
        float density = 1;
        float friction = 0.2f;
        float restitution = 0;
    };
    struct Circle {
        Vector2 position;
        float radius = 0.5f;
        Material material;
        float linearDamping = 0;
        float angularDamping = 0;
        bool bullet = false;
    };

    PhysicsSandbox();
    ~PhysicsSandbox();
    PhysicsSandbox(const PhysicsSandbox&) = delete;
    PhysicsSandbox& operator=(const PhysicsSandbox&) = delete;

    int velocityIterations = 8;
    int positionIterations = 3;

    // Removes every body; the world itself is kept for reuse.
    void Clear();
    void AddStaticBox(Vector2 centre, Vector2 size, const Material& material);
    int AddCircle(const Circle& circle);  // a dynamic body; returns its index

    void Step(float dt);

    int BodyCount() const { return static_cast<int>(_bodies.size()); }
    bool Active(int body) const;
    void Remove(int body);  // out of the simulation for good
    Vector2 Position(int body) const;
    Vector2 Velocity(int body) const;
    void SetVelocity(int body, Vector2 velocity);
    void ApplyImpulse(int body, Vector2 impulse);
    float Mass(int body) const;

private:
    std::unique_ptr<b2World> _world;
    std::vector<b2Body*> _statics;
    std::vector<b2Body*> _bodies;  // null once removed
};

}  // namespace carrom
