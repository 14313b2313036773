#pragma once
// PlacementRing: the ring shown around a striker being placed, red when the spot is taken,
// and the overlap test that decides it. Shared by the striker and the opponent's ghost.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace carrom {

class Collider2D;
class GameObject;
class Image;
class Sprite;
class SpriteRenderer;

enum class BlockedStyle { Tint = 0, Swap = 1, Both = 2 };

class PlacementRing {
public:
    // The ring may carry a world sprite, a UI image or both.
    void Bind(GameObject* ring);
    GameObject* object() const { return _object.get(); }
    explicit operator bool() const { return static_cast<bool>(_object); }

    void SetVisible(bool visible);
    bool visible() const;
    void Place(Vector2 world);
    void Turn(float degrees);
    // Colour for Tint and Both (alpha kept); sprite for Swap and Both.
    void ShowBlocked(bool blocked, BlockedStyle style, Color blockedTint, Color clearTint,
                     const std::shared_ptr<Sprite>& blockedSprite);

private:
    Ref<GameObject> _object;
    Ref<SpriteRenderer> _sprite;
    Ref<Image> _image;
    std::shared_ptr<Sprite> _defaultSprite, _defaultImageSprite;
};

// The first collider within `radius` of `center` that counts as a piece: it carries one of
// `tags` (any hit when `tags` is empty) and lies under none of `ignored`. `buffer` bounds
// the number of hits looked at.
Collider2D* FindBlockingPiece(Vector2 center, float radius, std::uint32_t layers,
                              const std::vector<std::string>& tags, std::span<Collider2D*> buffer,
                              std::span<const GameObject* const> ignored);

}  // namespace carrom
