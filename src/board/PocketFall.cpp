/*
 * Computes a fall as a pure timeline: Begin fixes the end points and Advance turns elapsed time
 * into a pose, which the owner applies to its own object. Over only reports the end; the owner
 * clears active.
 */
#include "board/PocketFall.h"

#include <algorithm>

#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {

void StopBody(Rigidbody2D* body) {
    if (!body) return;
    body->SetVelocity({});
    body->SetAngularVelocity(0);
}

void FreezeBody(Rigidbody2D* body, std::span<const Ref<Collider2D>> colliders) {
    if (body) {
        StopBody(body);
        body->SetBodyType(RigidbodyType2D::Kinematic);
    }
    for (const Ref<Collider2D>& c : colliders)
        if (Collider2D* col = c.get()) col->SetEnabled(false);
}

void PocketFall::Begin(Vector2 from, Vector2 pocketCentre, float glideDistance, Vector2 scaleFrom,
                       Vector2 scaleTo, float duration, float glideFraction) {
    active = true;
    t = 0;
    start = from;
    settle = from + (pocketCentre - from) * glideDistance;
    startScale = scaleFrom;
    endScale = scaleTo;
    // The floor keeps the division by dur in Advance valid. With 0.35 seconds and a glide fraction
    // of 0.5, the glide ends at 0.175 while shrinking and fading run on to 0.35.
    dur = std::max(duration, 0.01f);
    glideEnd = dur * std::clamp(glideFraction, 0.0f, 1.0f);
}

PocketFall::Pose PocketFall::Advance(float dt, const Curve& glideEase, const Curve& fadeEase) {
    t += dt;
    // A glide of no length counts as finished, which avoids dividing by zero and puts the body on
    // the settle point at the first step.
    float u = glideEnd > 0 ? std::clamp(t / glideEnd, 0.0f, 1.0f) : 1.0f;
    Pose pose;
    pose.position = Vector2::Lerp(start, settle, glideEase.Evaluate(u));
    pose.fade = fadeEase.Evaluate(std::clamp(t / dur, 0.0f, 1.0f));
    pose.scale = startScale + (endScale - startScale) * pose.fade;
    return pose;
}

}  // namespace carrom
