#pragma once
// Pointer events delivered to UI widgets and to objects with colliders.
#include "platform/core/Math.h"

namespace carrom {

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // window pixels, origin top-left
    Vector2 delta;          // pixels since the previous event
    Vector2 pressPosition;  // where the press began
    Vector2 worldPosition;  // in world units under the main camera
    bool dragging = false;
};

}  // namespace carrom
