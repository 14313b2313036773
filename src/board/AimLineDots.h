#pragma once
// AimLineDots: the dotted aim line: dots ahead of the striker along the shot, whose length
// grows with the pull, and a few dots behind it reaching the power circle's edge, all kept on
// the playing surface.
#include <memory>
#include <vector>

#include "board/Curve.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace carrom {

class GameObject;
class Sprite;
class SpriteRenderer;

class AimLineDots : public Component {
public:
    // The dot template: copied into the pool. No sprite, no dots.
    std::shared_ptr<Sprite> dotSprite;
    Color dotColor = Color::White();
    int dotSortingOrder = 0;

    float dotSpacing = 0.4f;   // world units; under 0.01 counts as 0.01
    float startOffset = 0.3f;  // gap from the striker centre to the first forward dot
    float backLength = 0;
    int backDotCount = 4;
    int maxDots = 40;
    bool lengthFromPower = true;
    float minLength = 1;    // forward length at zero pull
    float maxLength = 5;    // at full pull
    float powerForMax = 3;  // pull (world units) for the full length; under 0.01 counts as 0.01
    Curve dotScaleCurve = Curve::Linear(1, 0.4f);
    float dotBaseScale = 1;
    Curve dotAlphaCurve = Curve::Constant(1);
    float clipHalfSize = 0;  // world units: dots beyond ±this on either axis stay hidden; 0 keeps all

    void Show(Vector2 start, Vector2 dir) { Show(start, dir, backLength); }
    void Show(Vector2 start, Vector2 dir, float back);
    void Hide();

    // Dots shown now (tests and the ghost read them).
    int VisibleDots() const;
    const std::vector<Ref<GameObject>>& pool() const { return _pool; }

    void OnDisable() override { Hide(); }
    bool WantsUpdate() const override { return false; }

private:
    void Grow(int count);
    std::vector<Ref<GameObject>> _pool;
};

}  // namespace carrom
