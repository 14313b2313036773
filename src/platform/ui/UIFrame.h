#pragma once
// UIFrame: where a UI element sits on screen: its rectangle in window pixels before
// rotation, the pivot it turns about, the rotation (degrees, counter-clockwise on
// screen) and the pixels per canvas unit of its scale chain.
#include <cmath>

#include "platform/render/Rect.h"

namespace carrom {

struct UIFrame {
    Rect rect;
    Vector2 pivot;
    float angle = 0;
    Vector2 scale{1, 1};

    // Window point into the unrotated frame.
    Vector2 Unrotate(Vector2 p) const {
        if (angle == 0) return p;
        float r = angle * 0.017453292519943295f, c = std::cos(r), s = std::sin(r);
        Vector2 d = p - pivot;
        // Inverse of the counter-clockwise turn in y-down coordinates.
        return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
    }
    Vector2 Rotate(Vector2 p) const {
        if (angle == 0) return p;
        float r = angle * 0.017453292519943295f, c = std::cos(r), s = std::sin(r);
        Vector2 d = p - pivot;
        return {pivot.x + d.x * c + d.y * s, pivot.y - d.x * s + d.y * c};
    }
    bool Contains(Vector2 p) const { return rect.Contains(Unrotate(p)); }
    // Position within the rectangle, 0..1 from its left and from its bottom.
    Vector2 Normalized(Vector2 p) const {
        Vector2 q = Unrotate(p);
        return {rect.width > 0 ? (q.x - rect.x) / rect.width : 0,
                rect.height > 0 ? (rect.yMax() - q.y) / rect.height : 0};
    }
    // Screen-aligned box around the rotated rectangle.
    Rect Bounds() const {
        if (angle == 0) return rect;
        Vector2 c[4] = {Rotate({rect.x, rect.y}), Rotate({rect.xMax(), rect.y}),
                        Rotate({rect.x, rect.yMax()}), Rotate({rect.xMax(), rect.yMax()})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (auto& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace carrom
