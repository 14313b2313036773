#pragma once
// PieceDecal: shadows and glosses laid over round pieces that must not spin with them: each
// keeps its screen offset and upright orientation whatever its piece's rotation. One component
// serves the whole board and touches only the decals whose piece moved.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace carrom {

class GameObject;
class SpriteRenderer;

class PieceDecal : public Component {
public:
    // `decal` sits on `anchor` (its parent, or with `follow` any sprite it trails from outside
    // the piece's hierarchy: shown, faded and scaled with it). `offset` is in world units on
    // screen at the piece's scale (down-right for a shadow).
    void Add(GameObject* decal, Vector2 offset, SpriteRenderer* follow = nullptr, float followAlpha = 1);
    size_t count() const { return _decals.size(); }

    void LateUpdate() override;

private:
    struct Decal {
        Ref<GameObject> object;
        Ref<SpriteRenderer> own;
        Ref<SpriteRenderer> follow;
        Vector2 offset;
        float followAlpha = 1;
        Vector2 baseScale{1, 1};
        std::uint64_t seenVersion = ~0ull;  // the anchor's transform version last placed for
    };
    void Place(Decal& d, float view, float c, float s, bool force);

    std::vector<Decal> _decals;
    float _lastView = 1e9f;
};

}  // namespace carrom
