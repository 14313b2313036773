#pragma once
// CircleCollider2D: a circle, its radius scaled by the larger of the object's scale axes.
#include "platform/physics/Collider2D.h"

namespace carrom {

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return _radius; }  // object units
    void SetRadius(float radius);
    // The radius in world units, as the simulation uses it.
    float worldRadius() const;

protected:
    b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& def, Vector2 center, float angleRadians,
                             Vector2 scale) override;

private:
    float _radius = 0.5f;
};

}  // namespace carrom
