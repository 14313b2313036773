/*
 * Each frame moves the ring onto its target, turns it and sets its opacity. Without a target it
 * stays where it is but still turns and pulses.
 */
#include "board/QueenHighlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {

void QueenHighlight::Awake() {
    _ring = GetComponent<SpriteRenderer>();
}

void QueenHighlight::Update() {
    float dt = static_cast<float>(Time::deltaTime);
    if (GameObject* t = _target.get()) {
        Vector3 p = t->transform().position();
        transform().SetPosition({p.x, p.y, transform().position().z});
    }
    if (rotate) transform().SetLocalEulerZ(transform().localEulerZ() + rotateSpeed * dt);
    float alpha = maxAlpha;
    if (flash) {
        _phase += dt * flashSpeed;
        // The sine is mapped from -1..1 to 0..1. With alphas of 0.25 and 1, phase 0 gives 0.625,
        // phase 0.25 gives 1 and phase 0.75 gives 0.25.
        float b = std::clamp((std::sin(2 * std::numbers::pi_v<float> * _phase) + 1) / 2, 0.0f, 1.0f);
        alpha = minAlpha + (maxAlpha - minAlpha) * b;
    }
    if (SpriteRenderer* r = _ring.get()) r->color.a = alpha;
}

}  // namespace carrom
