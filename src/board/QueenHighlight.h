#pragma once
// QueenHighlight: the rotating, pulsing ring that marks the queen when it matters.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace carrom {

class GameObject;
class SpriteRenderer;

class QueenHighlight : public Component {
public:
    bool rotate = true;
    float rotateSpeed = 60;  // degrees per second
    bool flash = true;
    float flashSpeed = 2.5f;  // pulses per second
    float minAlpha = 0.25f;
    float maxAlpha = 1;

    void SetFollowTarget(GameObject* target) { _target = target; }
    GameObject* followTarget() const { return _target.get(); }

    void Awake() override;
    void OnEnable() override { _phase = 0; }
    void Update() override;

private:
    Ref<GameObject> _target;
    Ref<SpriteRenderer> _ring;
    float _phase = 0;
};

}  // namespace carrom
