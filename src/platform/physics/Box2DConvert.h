#pragma once
// Conversions between our vectors and Box2D's, shared by the physics sources only.
#include <box2d/box2d.h>

#include <cmath>

#include "platform/core/Math.h"

namespace carrom::physics_detail {

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

inline Vector2 RotateDegrees(Vector2 v, float degrees) {
    float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace carrom::physics_detail
