#pragma once
// Collision2D: what one object learns when its collider starts touching another.
#include "platform/core/Math.h"

namespace carrom {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct Collision2D {
    Collider2D* collider = nullptr;     // the other object's collider
    Rigidbody2D* rigidbody = nullptr;   // the other collider's body; null for a static collider
    GameObject* gameObject = nullptr;   // the other collider's object
    Collider2D* ownCollider = nullptr;  // the receiver's collider that was touched
    // The other body's velocity minus the receiver's (world units per second), taken
    // before the solver resolved the impact; both sides see the same speed.
    Vector2 relativeVelocity;
    Vector2 contactPoint;  // world units
    Vector2 normal;        // unit vector from the receiver towards the other
};

}  // namespace carrom
