#pragma once
// Rigidbody2D: puts its object (and the colliders on it and its children) under the
// physics step. Writing the object's transform teleports the body; after each step the
// transform follows the body.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;

namespace carrom {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Component {
public:
    ~Rigidbody2D() override;

    // Switchable at run time. A kinematic body moves only by its velocity and pushes
    // dynamic bodies without being pushed back.
    RigidbodyType2D bodyType() const { return _type; }
    void SetBodyType(RigidbodyType2D type);

    // World units per second. Box2D caps a step's travel at 2 units (100 units/s at 50 Hz).
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    float gravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    // Velocity lost per second, as a fraction (Box2D's damping).
    float linearDamping() const { return _linearDamping; }
    void SetLinearDamping(float damping);
    float angularDamping() const { return _angularDamping; }
    void SetAngularDamping(float damping);

    // By default the mass follows the colliders' density times area; SetMass fixes it
    // (kept across type switches and collider changes) until SetUseAutoMass(true).
    float mass() const;
    void SetMass(float mass);
    bool useAutoMass() const { return _useAutoMass; }
    void SetUseAutoMass(bool autoMass);

    // Continuous collision against other dynamic bodies, so fast bodies cannot tunnel.
    bool isBullet() const { return _isBullet; }
    void SetBullet(bool bullet);

    // Dynamic bodies only. Force acts over the next step; Impulse changes velocity at once.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    // Moves the body to `position` during the next step, colliding on the way.
    void MovePosition(Vector2 position);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // The body's pose (the transform's, before the body exists).
    Vector2 position() const;
    float rotation() const;  // degrees

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    friend class Collider2D;
    friend class PhysicsWorld;

    b2Body* EnsureBody();
    void DestroyBody(bool rehomeColliders);
    void AttachCollider(Collider2D* collider);
    void DetachCollider(Collider2D* collider);
    void ApplyMass();
    float AutoMass() const;
    // Per step, before and after Box2D's step.
    void SyncFromTransform();
    void BeginMove(float dt);
    void WriteToTransform();
    void MarkTransformSeen();

    RigidbodyType2D _type = RigidbodyType2D::Dynamic;
    Vector2 _velocity{};         // used until the body exists
    float _angularVelocity = 0;  // degrees per second, likewise
    float _gravityScale = 1;
    float _linearDamping = 0;
    float _angularDamping = 0;
    float _mass = 1;
    bool _useAutoMass = true;
    bool _isBullet = false;

    b2Body* _body = nullptr;
    std::vector<Collider2D*> _colliders;
    bool _hasMove = false;
    Vector2 _moveTarget{};
    Vector2 _velocityBeforeMove{};
    // Pose last written to or read from the transform, to tell our writes from teleports.
    std::uint64_t _syncedVersion = 0;
    Vector2 _writtenPosition{};
    float _writtenEulerZ = 0;
    Vector2 _bodyPosition{};
    float _bodyAngle = 0;
    int _registryIndex = -1;
};

}  // namespace carrom
