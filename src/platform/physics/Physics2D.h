#pragma once
// Physics2D: world queries and settings. Queries first apply pending transform writes,
// and fill the caller's buffer without allocating.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/Math.h"

namespace carrom {

class Collider2D;

class Physics2D {
public:
    // Whether queries report trigger colliders too.
    static inline bool queriesHitTriggers = true;

    // Colliders whose shape overlaps the circle, on a layer in `layerMask`, up to the
    // buffer's size; returns how many were written.
    static std::size_t OverlapCircle(Vector2 point, float radius, std::span<Collider2D*> results,
                                     std::uint32_t layerMask = ~0u);
    // Colliders containing `point`, likewise.
    static std::size_t OverlapPoint(Vector2 point, std::span<Collider2D*> results,
                                    std::uint32_t layerMask = ~0u);
    // One collider containing `point`, or null.
    static Collider2D* OverlapPoint(Vector2 point, std::uint32_t layerMask = ~0u);

    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace carrom
