/*
 * Keeps the list of enabled sprite renderers and works out how large each is drawn and which world
 * box it covers. OnEnable and OnDisable maintain the list that WorldRenderer copies each frame,
 * and bounds builds on DrawnSize.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace carrom {
namespace {
std::vector<SpriteRenderer*>& Registry() {
    static std::vector<SpriteRenderer*> all;
    return all;
}
}  // namespace

const std::vector<SpriteRenderer*>& SpriteRenderer::Enabled() {
    return Registry();
}

void SpriteRenderer::OnEnable() {
    Registry().push_back(this);
}

void SpriteRenderer::OnDisable() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Vector2 SpriteRenderer::DrawnSize() const {
    Vector2 scale = transform().lossyScale();
    Vector2 base = drawMode == SpriteDrawMode::Sliced ? size : (sprite ? sprite->worldSize() : Vector2{});
    // Only the magnitude of the scale counts here; WorldRenderer turns a negative scale into a
    // flip.
    return {base.x * std::fabs(scale.x), base.y * std::fabs(scale.y)};
}

Bounds SpriteRenderer::bounds() const {
    if (!sprite) return {transform().position().xy(), {}};
    Vector2 s = DrawnSize();
    Vector2 pivot = sprite->pivot();
    if (flipX) pivot.x = 1 - pivot.x;
    if (flipY) pivot.y = 1 - pivot.y;
    // Corners relative to the pivot, rotated into the world.
    float r = transform().eulerZ() * kDeg2Rad, c = std::cos(r), sn = std::sin(r);
    Vector2 origin = transform().position().xy();
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks left or right and bit 1 bottom or top: a centred pivot and a size of 2
        // by 1 give x of -1 or 1 and y of -0.5 or 0.5.
        Vector2 local{((i & 1) ? 1 - pivot.x : -pivot.x) * s.x, ((i & 2) ? 1 - pivot.y : -pivot.y) * s.y};
        Vector2 w{origin.x + local.x * c - local.y * sn, origin.y + local.x * sn + local.y * c};
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace carrom
