#pragma once
// AimVisuals: the power circle, the arrow and the dotted line drawn for a pull, and their
// settings. The striker and the opponent's ghost both carry them, so a pull looks the same
// whoever makes it. All lengths in world units.
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace carrom {

class AimLineDots;
class GameObject;

struct AimVisuals {
    Ref<GameObject> powerCircle;
    float powerCircleScalePerUnit = 1;  // circle scale per unit of pull
    float powerCircleMaxScale = 3;
    float powerCircleBaseRadius = 0.5f;  // world radius at scale 1
    Ref<GameObject> aimArrow;
    float aimArrowThickness = 1;
    float aimArrowSpriteOffset = 45;  // degrees the arrow art is pre-rotated
    Ref<AimLineDots> aimLine;

    // The circle's scale for a pull of `length`.
    float CircleScale(float length) const;
    // The circle round `at` for `pull`; the arrow and the line only for a pull longer than
    // `minDrawn` (shorter ones hide them).
    void DrawAim(Vector2 at, Vector2 pull, float minDrawn) const;
    void ShowCircle(bool shown) const;
    // Circle, arrow and line hidden.
    void HideAim() const;
    // True for objects under the circle (and, with `withArrowAndLine`, the arrow and the line).
    bool IsAimPart(const GameObject* g, bool withArrowAndLine) const;
};

}  // namespace carrom
