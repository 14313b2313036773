/*
 * Gives a collider a rectangular Box2D shape: a new size is stored and triggers a rebuild, which
 * calls back into CreateFixture for the polygon.
 */
#include "platform/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Box2DConvert.h"

namespace carrom {
namespace {
// Box2D cannot build a polygon without area.
float HalfExtent(float size, float scale) {
    // SetAsBox wants half sizes: size 2 at scale -3 gives 3.
    return std::max(0.5f * size * std::fabs(scale), b2_linearSlop);
}
}  // namespace

void BoxCollider2D::SetSize(Vector2 size) {
    _size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
    Rebuild();
}

b2Fixture* BoxCollider2D::CreateFixture(b2Body& body, const b2FixtureDef& def, Vector2 center,
                                        float angleRadians, Vector2 scale) {
    b2PolygonShape shape;
    shape.SetAsBox(HalfExtent(_size.x, scale.x), HalfExtent(_size.y, scale.y), physics_detail::ToB2(center),
                   angleRadians);
    b2FixtureDef withShape = def;
    // Box2D copies the shape, so a local one is enough.
    withShape.shape = &shape;
    return body.CreateFixture(&withShape);
}

}  // namespace carrom
