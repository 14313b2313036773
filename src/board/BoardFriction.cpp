/*
 * Takes the same amount of speed off every awake, active dynamic body each physics step, keeping
 * its direction.
 */
#include "board/BoardFriction.h"

#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {

void BoardFriction::FixedUpdate() {
    const float dv = deceleration * static_cast<float>(Time::fixedDeltaTime);
    for (auto& ref : _bodies) {
        Rigidbody2D* rb = ref.get();
        if (!rb || rb->bodyType() != RigidbodyType2D::Dynamic || !rb->isActiveAndEnabled() ||
            rb->IsSleeping())
            continue;
        Vector2 v = rb->velocity();
        float speed = v.magnitude();
        if (speed <= 0) continue;
        // A speed of 0.03 with dv 0.05 becomes exactly zero; subtracting would reverse the body.
        rb->SetVelocity(speed <= dv ? Vector2{} : v * ((speed - dv) / speed));
    }
}

}  // namespace carrom
