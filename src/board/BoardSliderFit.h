#pragma once
// BoardSliderFit: keeps the striker slider under the board on any screen: its knob travels
// exactly the striker's world range, so the knob stays under the striker.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace carrom {

class BoardSliderFit : public Component {
public:
    float worldMinX = -2.7f, worldMaxX = 2.7f;  // the striker's reach
    float worldY = -5.3f;                       // where the knob row sits, world units
    float knobAllowance = 84;                   // canvas units the knob needs beyond its travel
    float minScreenMargin = 70;                 // canvas units kept free under the row

    void Start() override { Fit(); }
    void LateUpdate() override { Fit(); }
    void Fit();
};

}  // namespace carrom
