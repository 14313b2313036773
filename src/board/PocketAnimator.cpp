/*
 * Plays a piece's fall into a pocket and undoes it. Pocket freezes the body and starts the shared
 * PocketFall timeline, Update applies each pose and finally deactivates the object, and the next
 * activation runs Restore. The look to restore is recorded once by Cache, so that must happen
 * before a fall changes any of it.
 */
#include "board/PocketAnimator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {

void PocketAnimator::Awake() {
    Cache();
}

void PocketAnimator::Cache() {
    if (_cached) return;
    // Recording once matters: a second pass during a fall would take the shrunken scale and faded
    // colours for the normal ones.
    _cached = true;
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        _sprites.push_back({r, r->color, r->color.a});
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>(true)) _colliders.emplace_back(c);
    _body = GetComponent<Rigidbody2D>();
    _normalScale = transform().localScale();
}

// Coming back on the board always shows the piece whole.
void PocketAnimator::OnEnable() {
    // Before Cache has run, the recorded scale is only the default of 1 by 1, and restoring it
    // would resize the piece.
    if (_cached) Restore();
}

void PocketAnimator::Pocket(Vector2 pocketCenter) {
    // Pocket may be called on a piece that has not been awake yet.
    Cache();
    _pocketing = true;
    // A second call during a fall, or a call on a hidden piece, skips the animation and hides at
    // once. IsPocketing stays true until Restore.
    if (_fall.active || !gameObject()->activeInHierarchy()) {
        _fall.active = false;
        gameObject()->SetActive(false);
        return;
    }
    FreezeBody(_body.get(), _colliders);
    _fall.Begin(transform().position().xy(), pocketCenter, glideToPocket ? glideDistance : 0,
                transform().localScale(), _normalScale * targetScale, duration, glideFraction);
    // The fade starts from the present alpha, so a piece that is already translucent does not
    // jump.
    for (auto& s : _sprites) s.startAlpha = s.renderer ? s.renderer->color.a : 1.0f;
}

void PocketAnimator::Update() {
    if (!_fall.active) return;
    PocketFall::Pose pose = _fall.Advance(static_cast<float>(Time::deltaTime), glideEase, ease);
    if (glideToPocket) transform().SetPosition({pose.position.x, pose.position.y, transform().position().z});
    transform().SetLocalScale(pose.scale);
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get())
            r->color.a = s.startAlpha + (targetOpacity - s.startAlpha) * pose.fade;
    if (_fall.Over()) {
        _fall.active = false;
        gameObject()->SetActive(false);
    }
}

void PocketAnimator::CancelPocketing() {
    Cache();
    Restore();
}

void PocketAnimator::Restore() {
    _fall.active = false;
    _pocketing = false;
    transform().SetLocalScale(_normalScale);
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get()) r->color = s.normal;
    for (auto& c : _colliders)
        if (c) c->SetEnabled(true);
    StopBody(_body.get());
}

}  // namespace carrom
