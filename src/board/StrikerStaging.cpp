/*
 * Drives the striker's looks and its two timed movements, the glide and the fall into a pocket.
 * CacheParts gathers the renderers and colliders once, and the other methods work through those
 * lists, so it has to run before they can have an effect. StartGlide, GlideToKnob and HidePocketed
 * record a movement; AdvanceGlide and AdvancePocket carry it on with each frame's time and settle
 * the final state. Opacity is shared by glides, the fall and the placement check, so the last
 * writer in a frame wins.
 */
#include "board/StrikerStaging.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "board/AimLineDots.h"
#include "board/CameraScript.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {

void StrikerStaging::CacheParts() {
    if (_cached) return;
    _cached = true;
    // Sprites under the ring or the power circle are marked as aim assists, which skin, flip,
    // opacity and visibility all pass over. Those under the arrow or dotted line are kept from
    // skin and flip but still fade and hide with the striker.
    const GameObject* assist[] = {_s.positionHighlight.get(), _s.powerCircle.get()};
    const GameObject* excluded[] = {_s.aimArrow.get(), _s.aimLine ? _s.aimLine->gameObject() : nullptr};
    auto under = [](const GameObject* g, std::span<const GameObject* const> roots) {
        return std::any_of(roots.begin(), roots.end(),
                           [g](const GameObject* r) { return r && IsUnder(g, r); });
    };
    for (SpriteRenderer* r : _s.gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        _sprites.push_back({r, under(r->gameObject(), assist), under(r->gameObject(), excluded)});
    for (Collider2D* c : _s.gameObject()->GetComponentsInChildren<Collider2D>(true))
        _colliders.emplace_back(c);
    _s._placement.BindRing();
}

// ---------------------------------------------------------------------------------------------
// Looks

void StrikerStaging::ApplySkin(const std::shared_ptr<Sprite>& sprite) {
    // A null sprite leaves the present skin in place.
    if (!sprite) return;
    CacheParts();
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get(); r && !s.aimAssist && !s.skinExcluded) r->sprite = sprite;
}

void StrikerStaging::ApplyContentFlip(bool flipped) {
    CacheParts();
    for (auto& s : _sprites)
        if (!s.aimAssist && !s.skinExcluded) CameraScript::ApplyContentFlip(s.renderer.get(), flipped);
}

void StrikerStaging::SetOpacity(float alpha) {
    for (auto& s : _sprites) {
        SpriteRenderer* r = s.renderer.get();
        if (!r || s.aimAssist || std::fabs(r->color.a - alpha) <= 1e-6f) continue;
        r->color.a = alpha;
    }
}

// Switches renderers and colliders rather than the game object, which stays active so its
// components keep running while the striker is unseen.
void StrikerStaging::SetVisible(bool visible) {
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get(); r && !s.aimAssist && r->enabled() != visible)
            r->SetEnabled(visible);
    for (auto& c : _colliders)
        if (Collider2D* col = c.get(); col && col->enabled() != visible) col->SetEnabled(visible);
}

void StrikerStaging::SetCollidersTrigger(bool trigger) {
    for (auto& c : _colliders)
        if (Collider2D* col = c.get()) col->SetTrigger(trigger);
}

// ---------------------------------------------------------------------------------------------
// Glides

void StrikerStaging::StartGlide(Vector3 from, float x, bool fadeIn, bool fadeOut) {
    _glide = {};
    _entering = true;
    // The striker may cross pieces on its way in, so it must not collide with them.
    SetCollidersTrigger(true);
    _glide.active = true;
    _glide.start = {from.x, from.y, 0};
    _glide.target = {x, _s._baselineY, 0};
    // The floor keeps the division by the duration in AdvanceGlide valid when the setting is 0.
    _glide.dur = std::max(_s.transitionDuration, 0.01f);
    _glide.fadeIn = fadeIn;
    _glide.fadeOut = fadeOut;
    _s.transform().SetPosition(_glide.start);
    // Without this the striker would show at its old opacity until the first advance.
    if (fadeIn) SetOpacity(0);
}

// Starts from wherever the striker stands and, unlike StartGlide, leaves the entering flag and the
// colliders as they are.
void StrikerStaging::GlideToKnob(Vector3 knob) {
    _glide = {};
    _glide.active = true;
    _glide.start = _s.transform().position();
    _glide.target = knob;
    _glide.dur = std::max(_s.transitionDuration, 0.01f);
    _glide.fadeOut = true;
}

void StrikerStaging::AdvanceGlide(float dt) {
    if (!_glide.active) return;
    _glide.t += dt;
    // Time is turned into a fraction and then eased: 0.1 s of a 0.4 s glide gives 0.25 to the
    // curve. The clamp keeps a long last frame from running past its end.
    float a = _s.transitionEase.Evaluate(std::clamp(_glide.t / _glide.dur, 0.0f, 1.0f));
    Vector2 p = Vector2::Lerp(_glide.start.xy(), _glide.target.xy(), a);
    _s.transform().SetPosition({p.x, p.y, 0});
    if (_glide.fadeIn) SetOpacity(a);
    if (_glide.fadeOut) SetOpacity(1 - a);
    if (_glide.t < _glide.dur) return;
    _glide.active = false;
    // A fade-out ends with the whole object inactive and its opacity still low, so whatever shows
    // it again has to restore both.
    if (_glide.fadeOut) {
        _s.gameObject()->SetActive(false);
        return;
    }
    // The curve need not end at exactly 1, so the target and full opacity are set outright.
    _s.transform().SetPosition(_glide.target);
    SetOpacity(1);
    _entering = false;
}

// ---------------------------------------------------------------------------------------------
// The fall into a pocket

void StrikerStaging::HidePocketed(Vector2 pocketCenter) {
    CacheParts();
    // Set before the fall begins, so Holds refuses placement from this moment and not just once
    // the striker is out of sight.
    _hiddenAfterPocket = true;
    FreezeBody(_s._body.get(), _colliders);
    // Without the animation, or on an inactive object, the striker is hidden at once and no fall
    // is started.
    if (!_s.animatePocket || !_s.gameObject()->activeInHierarchy()) {
        SetVisible(false);
        return;
    }
    Transform& t = _s.transform();
    // The scale is saved once until ResetPocketVisual gives it back; a second fall begun halfway
    // would otherwise save the shrunken size as the normal one.
    if (!_prePocketScaleTaken) {
        _prePocketScale = t.localScale();
        _prePocketScaleTaken = true;
    }
    _fall.Begin(t.position().xy(), pocketCenter, _s.pocketGlideDistance, t.localScale(),
                t.localScale() * _s.pocketTargetScale, _s.pocketDuration, _s.pocketGlideFraction);
    _fallAlphas.clear();
    // One entry per sprite, in the same order, as AdvancePocket pairs the lists by index; sprites
    // it will not fade get 1 as a filler.
    for (auto& s : _sprites) _fallAlphas.push_back(!s.aimAssist && s.renderer ? s.renderer->color.a : 1.0f);
}

void StrikerStaging::AdvancePocket(float dt) {
    if (!_fall.active) return;
    PocketFall::Pose pose = _fall.Advance(dt, _s.pocketGlideEase, _s.pocketFadeEase);
    _s.transform().SetPosition({pose.position.x, pose.position.y, 0});
    _s.transform().SetLocalScale(pose.scale);
    // Each sprite fades from its own starting opacity: from 1 towards 0.5, a fade of 0.5 gives
    // 0.75.
    for (size_t i = 0; i < _sprites.size() && i < _fallAlphas.size(); ++i)
        if (SpriteRenderer* r = _sprites[i].renderer.get(); r && !_sprites[i].aimAssist)
            r->color.a = _fallAlphas[i] + (_s.pocketTargetOpacity - _fallAlphas[i]) * pose.fade;
    if (!_fall.Over()) return;
    // The target opacity can be above 0, so the end of the fall has to hide the striker outright.
    SetVisible(false);
    _fall.active = false;
}

// Stops a running fall and restores scale and opacity. Renderers and colliders that were switched
// off stay off, and the hidden flag is not cleared here.
void StrikerStaging::ResetPocketVisual() {
    _fall.active = false;
    if (_prePocketScaleTaken) {
        _s.transform().SetLocalScale(_prePocketScale);
        _prePocketScaleTaken = false;
    }
    SetOpacity(1);
}

}  // namespace carrom
