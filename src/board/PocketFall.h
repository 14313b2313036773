#pragma once
// Taking a body out of play and its fall into a pocket, shared by the coins (PocketAnimator)
// and the striker: the body stops and turns kinematic with its colliders off, then glides
// towards the pocket's centre while it shrinks and fades.
#include <span>

#include "board/Curve.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace carrom {

class Collider2D;
class Rigidbody2D;

// No velocity, no spin.
void StopBody(Rigidbody2D* body);
// Stopped, kinematic, every collider off: nothing touches it while it falls.
void FreezeBody(Rigidbody2D* body, std::span<const Ref<Collider2D>> colliders);

// The fall's timeline: where the body is, how large, how far faded, at each moment.
struct PocketFall {
    struct Pose {
        Vector2 position;
        Vector2 scale;
        float fade = 0;  // 0 at the start .. 1 at the end
    };

    bool active = false;
    Vector2 start, settle;
    Vector2 startScale, endScale;
    float t = 0, dur = 0.35f, glideEnd = 0;

    // Gliding `glideDistance` of the way to `pocketCentre` (0: staying put) during the first
    // `glideFraction` of `duration` seconds (under 0.01 counts as 0.01).
    void Begin(Vector2 from, Vector2 pocketCentre, float glideDistance, Vector2 scaleFrom, Vector2 scaleTo,
               float duration, float glideFraction);
    Pose Advance(float dt, const Curve& glideEase, const Curve& fadeEase);
    bool Over() const { return t >= dur; }
};

}  // namespace carrom
