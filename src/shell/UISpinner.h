#pragma once
// UISpinner: turns its object about the screen normal on unscaled time, smoothly or in
// whole steps (a ticking spinner).
#include "platform/core/Component.h"

namespace carrom {

class UISpinner : public Component {
public:
    float degreesPerSecond = 200;
    bool clockwise = true;
    int stepsPerRevolution = 0;  // 0: smooth

    float angle() const { return _angle; }  // degrees, 0..360
    // The angle drawn: the angle itself, or rounded down to a whole step.
    static float DisplayedAngle(float angle, int stepsPerRevolution);
    // Advances by `seconds` and turns the object.
    void Advance(float seconds);

    void OnEnable() override;
    void Update() override;

private:
    void Apply();
    float _angle = 0;
};

}  // namespace carrom
