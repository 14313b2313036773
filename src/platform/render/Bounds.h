#pragma once
// Bounds: an axis-aligned box in world units.
#include "platform/core/Math.h"

namespace carrom {

struct Bounds {
    Vector2 center;
    Vector2 size;
    Vector2 extents() const { return size * 0.5f; }
    Vector2 min() const { return center - extents(); }
    Vector2 max() const { return center + extents(); }
    bool Contains(Vector2 p) const {
        Vector2 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y;
    }
};

}  // namespace carrom
