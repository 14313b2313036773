/*
 * Gives a collider a circular Box2D shape: a new radius is stored and triggers a rebuild, which
 * calls back into CreateFixture with the current scale.
 */
#include "platform/physics/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Box2DConvert.h"

namespace carrom {
namespace {
float RadiusScale(Vector2 scale) {
    // Scale (2, -3) gives 3, so mirroring cannot make the radius negative.
    return std::max(std::fabs(scale.x), std::fabs(scale.y));
}
}  // namespace

void CircleCollider2D::SetRadius(float radius) {
    _radius = std::max(0.0f, radius);
    Rebuild();
}

float CircleCollider2D::worldRadius() const {
    return _radius * RadiusScale(transform().lossyScale());
}

b2Fixture* CircleCollider2D::CreateFixture(b2Body& body, const b2FixtureDef& def, Vector2 center, float,
                                           Vector2 scale) {
    b2CircleShape shape;
    shape.m_p = physics_detail::ToB2(center);
    shape.m_radius = _radius * RadiusScale(scale);
    b2FixtureDef withShape = def;
    // Box2D copies the shape, so a local one is enough.
    withShape.shape = &shape;
    return body.CreateFixture(&withShape);
}

}  // namespace carrom
