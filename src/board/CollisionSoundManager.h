#pragma once
// CollisionSoundManager: turns the start of a contact into an impact sound. Both bodies of a
// contact carry one; only the side with the lower identity number plays it.
#include "platform/core/Component.h"

namespace carrom {

class CollisionSoundManager : public Component {
public:
    float minImpactSpeed = 0.15f;  // relative speed (world units/s) below which a contact is silent

    void OnCollisionEnter2D(const Collision2D& collision) override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
