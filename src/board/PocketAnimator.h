#pragma once
// PocketAnimator: a coin or the queen falling into a pocket: it glides to the pocket centre,
// shrinks and fades, then hides. Activating the piece again restores it.
#include <vector>

#include "board/Curve.h"
#include "board/PocketFall.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace carrom {

class Collider2D;
class Rigidbody2D;
class SpriteRenderer;

class PocketAnimator : public Component {
public:
    float duration = 0.35f;  // seconds; under 0.01 counts as 0.01
    float targetOpacity = 0.5f;
    float targetScale = 0.6f;  // fraction of the normal scale
    Curve ease = Curve::EaseInOut();
    bool glideToPocket = true;
    float glideDistance = 1;     // fraction of the way to the pocket centre
    float glideFraction = 0.5f;  // fraction of the duration spent gliding
    Curve glideEase = Curve::EaseInOut();

    void Pocket(Vector2 pocketCenter);
    void CancelPocketing();
    bool IsPocketing() const { return _pocketing; }
    bool IsAnimating() const { return _fall.active; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    struct CachedSprite {
        Ref<SpriteRenderer> renderer;
        Color normal;
        float startAlpha = 1;
    };
    void Cache();
    void Restore();

    bool _cached = false;
    std::vector<CachedSprite> _sprites;
    std::vector<Ref<Collider2D>> _colliders;
    Ref<Rigidbody2D> _body;
    Vector2 _normalScale{1, 1};

    bool _pocketing = false;
    PocketFall _fall;  // active while it animates
};

}  // namespace carrom
