#pragma once
// BoardFriction: the powdered board's sliding friction. Box2D's damping takes away a fraction
// of a body's speed each second, which leaves slow pieces creeping for seconds; a constant
// deceleration on top stops them the way coins stop on a real board.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace carrom {

class Rigidbody2D;

class BoardFriction : public Component {
public:
    float deceleration = 2.5f;  // world units per second squared

    void Add(Rigidbody2D* body) { _bodies.emplace_back(body); }
    void FixedUpdate() override;

private:
    std::vector<Ref<Rigidbody2D>> _bodies;
};

}  // namespace carrom
