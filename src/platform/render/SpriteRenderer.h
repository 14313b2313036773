#pragma once
// SpriteRenderer: draws a sprite at its object's transform in the world, tinted by
// `color` (alpha included), mirrored by the flips, ordered by `sortingOrder` (higher on
// top; equal orders keep the order in which the renderers were enabled).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Color.h"
#include "platform/render/Sprite.h"

namespace carrom {

enum class SpriteDrawMode {
    Simple,  // the sprite's own size times the transform's scale
    Sliced,  // `size` (world units) with the sprite's border kept unstretched
};

class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vector2 size{1, 1};  // world units, used when sliced

    // World-space box of what is drawn (rotation included); zero size without a sprite.
    Bounds bounds() const;
    // Drawn size in world units before rotation (scale and draw mode applied).
    Vector2 DrawnSize() const;

    // Enabled renderers on active objects, in enable order.
    static const std::vector<SpriteRenderer*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    std::uint64_t _enableSerial = 0;
    friend class WorldRenderer;
};

}  // namespace carrom
