/*
 * Holds a corner and a size, from which the far edges, the centre and overlaps are worked out on
 * demand.
 */
#pragma once
// Rect: an axis-aligned rectangle in window pixels (origin top-left, y down).
#include <algorithm>

#include "platform/core/Math.h"

namespace carrom {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 size() const { return {width, height}; }
    // The far edges are excluded: a rectangle from 0 to 10 contains 0 but not 10.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
    // Rectangles that do not overlap give a zero size, never a negative one, and Contains then
    // rejects any point.
    static Rect Intersect(const Rect& a, const Rect& b) {
        float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

}  // namespace carrom
