/*
 * Drives one ring object, which is moved, turned, shown and recoloured through references taken
 * once in Bind, and separately answers whether a spot on the board is taken. The two halves share
 * no state: a caller passes the result of FindBlockingPiece on to ShowBlocked as a plain flag.
 */
#include "board/PlacementRing.h"

#include <algorithm>

#include "board/SceneQuery.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace carrom {

void PlacementRing::Bind(GameObject* ring) {
    _object = ring;
    _sprite = ring ? ring->GetComponent<SpriteRenderer>() : nullptr;
    _image = ring ? ring->GetComponent<Image>() : nullptr;
    // The sprites found at binding are what ShowBlocked puts back when the spot clears, so Bind
    // has to run while the ring still wears its normal look.
    if (_sprite) _defaultSprite = _sprite->sprite;
    if (_image) _defaultImageSprite = _image->sprite;
}

void PlacementRing::SetVisible(bool visible) {
    if (GameObject* g = _object.get(); g && g->activeSelf() != visible) g->SetActive(visible);
}

bool PlacementRing::visible() const {
    GameObject* g = _object.get();
    return g && g->activeSelf();
}

void PlacementRing::Place(Vector2 world) {
    if (GameObject* g = _object.get())
        g->transform().SetPosition({world.x, world.y, g->transform().position().z});
}

void PlacementRing::Turn(float degrees) {
    if (GameObject* g = _object.get()) g->transform().SetLocalEulerZ(g->transform().localEulerZ() + degrees);
}

void PlacementRing::ShowBlocked(bool blocked, BlockedStyle style, Color blockedTint, Color clearTint,
                                const std::shared_ptr<Sprite>& blockedSprite) {
    if (!_object) return;
    if (style == BlockedStyle::Tint || style == BlockedStyle::Both) {
        Color c = blocked ? blockedTint : clearTint;
        // Only the hue comes from the tint. The alpha already on the renderer stays, so a fade
        // applied elsewhere survives.
        if (SpriteRenderer* s = _sprite.get()) s->color = c.WithAlpha(s->color.a);
        if (Image* i = _image.get()) i->color = c.WithAlpha(i->color.a);
    }
    if (style == BlockedStyle::Swap || style == BlockedStyle::Both) {
        // Without a blocked sprite the default one stays, even when the spot is taken.
        bool swap = blocked && blockedSprite;
        if (SpriteRenderer* s = _sprite.get()) s->sprite = swap ? blockedSprite : _defaultSprite;
        if (Image* i = _image.get()) i->sprite = swap ? blockedSprite : _defaultImageSprite;
    }
}

Collider2D* FindBlockingPiece(Vector2 center, float radius, std::uint32_t layers,
                              const std::vector<std::string>& tags, std::span<Collider2D*> buffer,
                              std::span<const GameObject* const> ignored) {
    // Hits beyond the buffer's size are not examined, so a buffer filled by ignored colliders can
    // hide a real piece.
    std::size_t n = Physics2D::OverlapCircle(center, radius, buffer, layers);
    for (std::size_t i = 0; i < n; ++i) {
        Collider2D* hit = buffer[i];
        if (!hit || !hit->gameObject()) continue;
        const GameObject* g = hit->gameObject();
        // Ignoring a root ignores its whole subtree, so colliders on child objects are skipped
        // too. Null entries in the list are passed over.
        if (std::any_of(ignored.begin(), ignored.end(),
                        [g](const GameObject* root) { return root && IsUnder(g, root); }))
            continue;
        if (tags.empty() || std::find(tags.begin(), tags.end(), g->tag) != tags.end()) return hit;
    }
    return nullptr;
}

}  // namespace carrom
