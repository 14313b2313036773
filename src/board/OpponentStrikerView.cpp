/*
 * Follows reported positions by easing the transform towards `_target` each frame, and slides the
 * ghost between the knob and the baseline with a timed glide that takes precedence over following.
 * Enter starts the slide in, the target and aim setters feed it during the turn, and Park slides
 * it out. Having a target without aiming counts as positioning, the state that drives the ring,
 * the blocked test and the drag sound. OnEnable resets target and aim but leaves the glide alone.
 */
#include "board/OpponentStrikerView.h"

#include <algorithm>
#include <cmath>

#include "board/CameraScript.h"
#include "board/GameAudio.h"
#include "board/SceneQuery.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {
namespace {
constexpr float kMinDrawnPull = 0.01f;  // a shorter reported pull shows only the circle

void SetActive(const Ref<GameObject>& g, bool active) {
    if (GameObject* o = g.get(); o && o->activeSelf() != active) o->SetActive(active);
}
}  // namespace

void OpponentStrikerView::Cache() {
    if (_cached) return;
    _cached = true;
    _ring.Bind(positionRing.get());
}

bool OpponentStrikerView::IsAssistPart(const GameObject* g, bool withArrowAndLine) const {
    return IsUnder(g, positionRing.get()) || IsAimPart(g, withArrowAndLine);
}

std::vector<SpriteRenderer*> OpponentStrikerView::BodySprites() {
    std::vector<SpriteRenderer*> out;
    if (!bodySprites.empty()) {
        for (auto& r : bodySprites)
            if (r) out.push_back(r.get());
        return out;
    }
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        if (!IsAssistPart(r->gameObject(), true)) out.push_back(r);
    return out;
}

void OpponentStrikerView::OnEnable() {
    Cache();
    _target = transform().position().xy();
    _hasTarget = false;
    _aiming = false;
    _hasPrevious = false;
    _dragHoldUntil = 0;
    SetDrag(false);
    HideAim();
    _ring.SetVisible(false);
    SetActive(striker, false);
}

void OpponentStrikerView::OnDisable() {
    SetDrag(false);
}

void OpponentStrikerView::SetDrag(bool on) {
    // Update calls this every frame. Acting only on a change also keeps an idle ghost from
    // stopping the shared drag loop when another caller started it.
    if (on == _dragPlaying) return;
    _dragPlaying = on;
    if (on)
        GameAudio::PlayLoop(GameAudio::Loop::StrikerDrag);
    else
        GameAudio::StopLoop(GameAudio::Loop::StrikerDrag);
}

void OpponentStrikerView::SetTargetPosition(Vector2 worldPos) {
    _target = worldPos;
    _hasTarget = true;
}

void OpponentStrikerView::BeginPositioning(Vector2 worldPos) {
    SetTargetPosition(worldPos);
    _aiming = false;
}

void OpponentStrikerView::SetAim(Vector2 worldPos, Vector2 dir, bool aiming) {
    SetTargetPosition(worldPos);
    _aiming = aiming;
    if (!aiming) {
        HideAim();
        return;
    }
    ShowCircle(true);
    DrawAim(worldPos, dir, kMinDrawnPull);
}

void OpponentStrikerView::Enter(Vector2 knobWorld, Vector2 baseline) {
    gameObject()->SetActive(true);
    // The floor of 0.01 s keeps the division by `dur` in AdvanceGlide defined when the transition
    // duration is zero.
    _glide = {true, knobWorld, baseline, 0, std::max(transitionDuration, 0.01f), false};
    transform().SetPosition({knobWorld.x, knobWorld.y, 0});
    // The glide fades the body in from nothing; without this it could show at its previous opacity
    // until the first Update.
    SetBodyOpacity(0);
}

void OpponentStrikerView::Park(Vector2 knobWorld) {
    // A ghost hidden through its parent has no visible glide to play, so it is switched off at
    // once.
    if (!gameObject()->activeInHierarchy()) {
        gameObject()->SetActive(false);
        return;
    }
    // Dropping the target first ends positioning, so the ring, aim and drag sound are gone before
    // the body starts to fade. The glide then leaves from the current position, which also lets a
    // park interrupt an entry.
    Clear();
    _glide = {true, transform().position().xy(), knobWorld, 0, std::max(transitionDuration, 0.01f), true};
}

void OpponentStrikerView::Clear() {
    _hasTarget = false;
    _aiming = false;
    SetDrag(false);
    HideAim();
    _ring.SetVisible(false);
}

void OpponentStrikerView::AdvanceGlide(float dt) {
    if (!_glide.active) return;
    _glide.t += dt;
    float a = transitionEase.Evaluate(std::clamp(_glide.t / _glide.dur, 0.0f, 1.0f));
    Vector2 p = Vector2::Lerp(_glide.from, _glide.to, a);
    transform().SetPosition({p.x, p.y, 0});
    // Enter and park fade everything but the ring and the power circle.
    float alpha = _glide.out ? 1 - a : a;
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        if (!IsAssistPart(r->gameObject(), false)) r->color.a = alpha;
    // Tested after placing and fading, so the last step lands exactly on the end point with its
    // final opacity.
    if (_glide.t < _glide.dur) return;
    _glide.active = false;
    if (_glide.out) {
        gameObject()->SetActive(false);
        return;
    }
    _aiming = false;
    // Hands over from gliding to following: the baseline becomes the target, so the ghost rests
    // there and counts as positioning until a new report arrives.
    _target = _glide.to;
    _hasTarget = true;
}

void OpponentStrikerView::Update() {
    float dt = static_cast<float>(Time::deltaTime);
    AdvanceGlide(dt);
    // AdvanceGlide may just have deactivated the object at the end of a park.
    if (!gameObject()->activeInHierarchy()) return;
    Vector2 pos = transform().position().xy();
    if (_hasTarget && !_glide.active) {
        // The exponential makes the approach independent of frame rate: with a lerpSpeed of 10,
        // one step of 0.1 s covers about 63% of the distance, and two steps of 0.05 s cover the
        // same.
        float k = std::clamp(1 - std::exp(-lerpSpeed * dt), 0.0f, 1.0f);
        pos = pos + (_target - pos) * k;
        transform().SetPosition({pos.x, pos.y, 0});
    }
    bool positioning = _hasTarget && !_aiming;
    // The first frame after enabling has no earlier position, so it counts as no movement instead
    // of a jump.
    float moved = _hasPrevious ? Vector2::Distance(pos, _previous) : 0.0f;
    _previous = pos;
    _hasPrevious = true;

    double now = Time::time;
    // At a dt of 0.02 s, a step longer than 0.005 units counts as dragging. The hold time bridges
    // short pauses between steps so the loop does not stutter, and the dt test avoids dividing by
    // almost zero.
    if (dt > 0.00001f && positioning && moved / dt > DRAG_MOVE_SPEED) {
        _dragHoldUntil = now + DRAG_MIN_HOLD;
        SetDrag(true);
    } else {
        SetDrag(positioning && now < _dragHoldUntil);
    }
    UpdateRing(dt, positioning);
}

void OpponentStrikerView::UpdateRing(float dt, bool positioning) {
    if (!_ring) return;
    if (positioning) {
        _ring.SetVisible(true);
        _ring.Place(transform().position().xy());
        _ring.Turn(highlightRotateSpeed * dt);
        const GameObject* ignored[] = {gameObject()};
        _blocked = FindBlockingPiece(transform().position().xy(), blockCheckRadius, pieceLayers, pieceTags,
                                     _overlaps, ignored) != nullptr;
        _ring.ShowBlocked(_blocked, blockedStyle, blockedTint, clearTint, blockedSprite);
        SetBodyOpacity(_blocked ? blockedStrikerOpacity : 1.0f);
    } else if (_ring.visible()) {
        // Runs only while the ring is still showing, to undo the opacity of a blocked spot.
        // Restoring it on every other frame would override the fade that AdvanceGlide has just
        // applied.
        _ring.SetVisible(false);
        SetBodyOpacity(1);
    }
}

void OpponentStrikerView::SetBodyOpacity(float alpha) {
    for (SpriteRenderer* r : BodySprites()) {
        // BodySprites returns an assigned list unfiltered, so the ring and the power circle have
        // to be left out here as well.
        if (IsUnder(r->gameObject(), positionRing.get()) || IsUnder(r->gameObject(), powerCircle.get()))
            continue;
        if (std::fabs(r->color.a - alpha) > 1e-6f) r->color.a = alpha;
    }
}

void OpponentStrikerView::ApplySkin(const std::shared_ptr<Sprite>& sprite) {
    if (!sprite) return;
    int touched = 0;
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true)) {
        if (IsAssistPart(r->gameObject(), true)) continue;
        r->sprite = sprite;
        ++touched;
    }
    Log::Info("[Skins] OpponentStrikerView.ApplySkin(\"{}\") touched {} renderer(s) on {}.", sprite->name,
              touched, gameObject()->name());
}

void OpponentStrikerView::ApplyContentFlip(bool flipped) {
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        if (!IsAssistPart(r->gameObject(), true)) CameraScript::ApplyContentFlip(r, flipped);
}

}  // namespace carrom
