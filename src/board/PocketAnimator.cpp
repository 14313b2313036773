#include "board/PocketAnimator.h"

#include <algorithm>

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
    _cached = true;
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        _sprites.push_back({r, r->color, r->color.a});
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>(true)) _colliders.emplace_back(c);
    _body = GetComponent<Rigidbody2D>();
    _normalScale = transform().localScale();
}

// Coming back on the board always shows the piece whole.
void PocketAnimator::OnEnable() {
    if (_cached) Restore();
}

void PocketAnimator::Pocket(Vector2 pocketCenter) {
    Cache();
    _center = pocketCenter;
    if (_animating || !gameObject()->activeInHierarchy()) {
        _pocketing = true;
        _animating = false;
        gameObject()->SetActive(false);
        return;
    }
    _animating = true;
    _pocketing = true;
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
        rb->SetBodyType(RigidbodyType2D::Kinematic);
    }
    for (auto& c : _colliders)
        if (c) c->SetEnabled(false);

    _t = 0;
    _startScale = transform().localScale();
    _endScale = _normalScale * targetScale;
    _start = transform().position().xy();
    _settle = glideToPocket ? _start + (_center - _start) * glideDistance : _start;
    for (auto& s : _sprites) s.startAlpha = s.renderer ? s.renderer->color.a : 1.0f;
    _dur = std::max(duration, 0.01f);
    _glideEnd = _dur * std::clamp(glideFraction, 0.0f, 1.0f);
}

void PocketAnimator::Update() {
    if (!_animating) return;
    if (_t >= _dur) {
        _animating = false;
        gameObject()->SetActive(false);
        return;
    }
    _t += static_cast<float>(Time::deltaTime);
    if (glideToPocket) {
        float u = _glideEnd > 0 ? std::clamp(_t / _glideEnd, 0.0f, 1.0f) : 1.0f;
        Vector2 p = Vector2::Lerp(_start, _settle, glideEase.Evaluate(u));
        transform().SetPosition({p.x, p.y, transform().position().z});
    }
    float f = ease.Evaluate(std::clamp(_t / _dur, 0.0f, 1.0f));
    Vector2 scale = _startScale + (_endScale - _startScale) * f;
    transform().SetLocalScale(scale);
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get())
            r->color.a = s.startAlpha + (targetOpacity - s.startAlpha) * f;
    if (_t >= _dur) {
        _animating = false;
        gameObject()->SetActive(false);
    }
}

void PocketAnimator::CancelPocketing() {
    Cache();
    Restore();
}

void PocketAnimator::Restore() {
    _animating = false;
    _pocketing = false;
    transform().SetLocalScale(_normalScale);
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get()) r->color = s.normal;
    for (auto& c : _colliders)
        if (c) c->SetEnabled(true);
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
    }
}

}  // namespace carrom
