#pragma once
// StrikerStaging: how the striker looks and comes and goes between turns, a part of
// StrikerController: its sprites (skin, opacity, visibility, mirrored art), its colliders'
// trigger state, the glides in from and out to the slider's knob, and the fall into a pocket.
#include <memory>
#include <vector>

#include "board/PocketFall.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace carrom {

class Collider2D;
class Sprite;
class SpriteRenderer;
class StrikerController;

class StrikerStaging {
public:
    explicit StrikerStaging(StrikerController& striker) : _s(striker) {}

    void CacheParts();

    // --- Looks ----------------------------------------------------------------------------------
    void ApplySkin(const std::shared_ptr<Sprite>& sprite);
    void ApplyContentFlip(bool flipped);
    void SetOpacity(float alpha);
    void SetVisible(bool visible);
    void SetCollidersTrigger(bool trigger);

    // --- Glides ---------------------------------------------------------------------------------
    // From `from` to the baseline at `x`, fading in or out on the way.
    void StartGlide(Vector3 from, float x, bool fadeIn, bool fadeOut);
    // To the knob, fading out; the striker is deactivated there.
    void GlideToKnob(Vector3 knob);
    void AdvanceGlide(float dt);
    void StopGlide() { _glide.active = false; }
    bool entering() const { return _entering; }
    void SetEntering(bool on) { _entering = on; }

    // --- The fall into a pocket -----------------------------------------------------------------
    void HidePocketed(Vector2 pocketCenter);
    void AdvancePocket(float dt);
    void ResetPocketVisual();
    void StopPocket() { _fall.active = false; }
    bool IsPocketing() const { return _fall.active; }
    bool hiddenAfterPocket() const { return _hiddenAfterPocket; }
    void ClearHiddenAfterPocket() { _hiddenAfterPocket = false; }

private:
    struct CachedSprite {
        Ref<SpriteRenderer> renderer;
        bool aimAssist = false;     // the ring and the power circle keep their own look
        bool skinExcluded = false;  // the arrow and the aim line keep their art
    };
    struct Glide {
        bool active = false;
        Vector3 start, target;
        float t = 0, dur = 0.4f;
        bool fadeIn = false, fadeOut = false;  // fade out ends with the striker parked
    };

    StrikerController& _s;
    bool _cached = false;
    std::vector<CachedSprite> _sprites;
    std::vector<Ref<Collider2D>> _colliders;
    Glide _glide;
    bool _entering = false;
    PocketFall _fall;
    std::vector<float> _fallAlphas;
    bool _hiddenAfterPocket = false;
    bool _prePocketScaleTaken = false;
    Vector2 _prePocketScale{1, 1};
};

}  // namespace carrom
