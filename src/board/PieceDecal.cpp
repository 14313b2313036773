/*
 * Keeps decals upright on screen: LateUpdate reads the main camera's angle once and passes it,
 * with its sine and cosine, to Place for each decal. Place copies a followed sprite's visibility
 * and fade, then moves the decal only if its anchor or the view changed.
 */
#include "board/PieceDecal.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {

void PieceDecal::Add(GameObject* decal, Vector2 offset, SpriteRenderer* follow, float followAlpha) {
    Decal d;
    d.object = decal;
    d.own = decal->GetComponent<SpriteRenderer>();
    d.follow = follow;
    d.offset = offset;
    d.followAlpha = followAlpha;
    d.baseScale = decal->transform().localScale();
    _decals.push_back(d);
}

void PieceDecal::LateUpdate() {
    Camera* camera = Camera::main();
    float view = camera ? camera->transform().eulerZ() : 0.0f;
    // Turning the camera leaves the anchors' versions untouched, so a new angle has to force
    // placement.
    bool force = view != _lastView;
    _lastView = view;
    float r = view * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    for (Decal& d : _decals) Place(d, view, c, s, force);
}

void PieceDecal::Place(Decal& d, float view, float c, float s, bool force) {
    GameObject* g = d.object.get();
    if (!g) return;
    SpriteRenderer* follow = d.follow.get();
    const Transform* anchor = follow ? &follow->transform() : g->transform().parent();
    if (!anchor) return;
    if (follow) {
        if (SpriteRenderer* own = d.own.get()) {
            bool shown = follow->gameObject()->activeInHierarchy() && follow->enabled();
            if (own->enabled() != shown) own->SetEnabled(shown);
            own->color.a = follow->color.a * d.followAlpha;
            if (!shown) return;
        }
    } else if (!g->activeInHierarchy()) {
        return;
    }
    std::uint64_t version = anchor->version();
    if (!force && version == d.seenVersion) return;
    d.seenVersion = version;
    Vector2 scale = anchor->lossyScale();
    // A decal without `follow` is a child of its anchor and inherits the scale already.
    if (follow) g->transform().SetLocalScale({d.baseScale.x * scale.x, d.baseScale.y * scale.y});
    Vector2 o{d.offset.x * scale.x, d.offset.y * scale.y};
    Vector3 p = anchor->position();
    // Rotating the offset by the view angle fixes it on screen: at 180 degrees, (0.1, -0.1)
    // becomes (-0.1, 0.1) in the world.
    g->transform().SetPosition(
        {p.x + o.x * c - o.y * s, p.y + o.x * s + o.y * c, g->transform().position().z});
    g->transform().SetEulerZ(view);
}

}  // namespace carrom
