#pragma once
// Collider2D: a shape on its object that blocks other colliders or, as a trigger, only
// reports overlaps. It rides on the Rigidbody2D of its object or nearest parent; without
// one it is a static collider that moves only when its transform is written.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace carrom {

class PhysicsWorld;
class Rigidbody2D;

class Collider2D : public Component {
public:
    ~Collider2D() override;

    // A trigger reports OnTriggerEnter2D instead of colliding; switchable at any time.
    bool isTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    // Shape centre in the object's local units (scaled and rotated with the object).
    Vector2 offset() const { return _offset; }
    void SetOffset(Vector2 offset);

    // Material. Box2D mixes a pair's friction as the geometric mean and its restitution as
    // the larger of the two; bounces happen only above 1 world unit per second.
    float friction() const { return _friction; }
    void SetFriction(float friction);
    float restitution() const { return _restitution; }
    void SetRestitution(float restitution);
    // Mass per square world unit, for bodies that take their mass from their colliders.
    // Triggers add no mass.
    float density() const { return _density; }
    void SetDensity(float density);

    Rigidbody2D* attachedRigidbody() const { return _attached; }
    // False while the collider is out of the simulation (disabled or inactive).
    bool IsSimulated() const { return _fixture != nullptr; }
    bool OverlapPoint(Vector2 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

protected:
    // Creates the fixture on `body`. `center` and `angleRadians` place the shape in the
    // body's frame; `scale` is the object's lossy scale.
    virtual b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& def, Vector2 center,
                                     float angleRadians, Vector2 scale) = 0;
    // Shape settings changed: rebuild the fixture if the collider is live.
    void Rebuild();

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;
    struct LocalPose {
        Vector2 center;
        float angle = 0;  // radians
        Vector2 scale;
    };

    void Build();
    void Teardown();
    // The body this collider's fixture hangs on was destroyed with it.
    void ForgetBody();
    // Per step: follows transform writes and layer changes.
    void SyncFromTransform();
    void MarkTransformSeen();
    void Refilter();
    LocalPose ComputeLocalPose(const Rigidbody2D* rb) const;

    bool _isTrigger = false;
    Vector2 _offset{};
    float _friction = 0.2f;
    float _restitution = 0.0f;
    float _density = 1.0f;

    b2Fixture* _fixture = nullptr;
    b2Body* _staticBody = nullptr;  // own body when no Rigidbody2D carries us
    Rigidbody2D* _attached = nullptr;
    LocalPose _built;
    std::uint64_t _seenVersion = 0;
    int _layer = 0;  // layer the fixture was filtered with
    int _registryIndex = -1;
};

}  // namespace carrom
