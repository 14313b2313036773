/*
 * Accumulates an angle from elapsed time and writes it to the transform, restarting from zero on
 * enable. The exact angle is kept apart from the drawn one, so rounding to steps never slows the
 * turn.
 */
#include "shell/UISpinner.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace carrom {

float UISpinner::DisplayedAngle(float angle, int stepsPerRevolution) {
    if (stepsPerRevolution <= 0) return angle;
    const float step = 360.0f / static_cast<float>(stepsPerRevolution);
    // With 12 steps, 95 degrees draws as 90.
    return std::floor(angle / step) * step;
}

void UISpinner::OnEnable() {
    _angle = 0;
    Apply();
}

void UISpinner::Update() {
    Advance(static_cast<float>(Time::unscaledDeltaTime));
}

void UISpinner::Advance(float seconds) {
    _angle += degreesPerSecond * seconds;
    if (_angle >= 360) _angle -= 360;
    Apply();
}

void UISpinner::Apply() {
    const float shown = DisplayedAngle(_angle, stepsPerRevolution);
    transform().SetLocalEulerZ(clockwise ? -shown : shown);
}

}  // namespace carrom
