/*
 * Sorts the enabled renderers into a reused list and turns each drawable one into a Painter call
 * in screen pixels. Draw sorts, skips and counts; DrawOne converts from world units, where y runs
 * up, to the screen, where it runs down.
 */
#include "platform/render/WorldRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Painter.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {

int WorldRenderer::Draw(Painter& painter) {
    Camera* camera = Camera::main();
    if (!camera) return 0;
    const auto& enabled = SpriteRenderer::Enabled();
    // Sorting a copy leaves the registry in enable order, which equal sorting orders fall back on.
    _order.assign(enabled.begin(), enabled.end());
    // Insertion sort: stable without the buffer std::stable_sort allocates each frame.
    for (size_t i = 1; i < _order.size(); ++i)
        for (size_t j = i; j > 0 && _order[j]->sortingOrder < _order[j - 1]->sortingOrder; --j)
            std::swap(_order[j], _order[j - 1]);
    int drawn = 0;
    for (SpriteRenderer* r : _order) {
        if (!r->sprite || !r->sprite->texture() || r->color.a <= 0) continue;
        DrawOne(painter, *camera, *r);
        ++drawn;
    }
    painter.Flush();
    return drawn;
}

void WorldRenderer::DrawOne(Painter& painter, const Camera& camera, const SpriteRenderer& r) {
    const Sprite& sprite = *r.sprite;
    const Transform& t = r.transform();
    Vector2 scale = t.lossyScale();
    // A negative scale is itself a mirror, so together with a flip on the same axis it cancels
    // out.
    bool flipX = r.flipX != (scale.x < 0);
    bool flipY = r.flipY != (scale.y < 0);
    float ppu = camera.pixelsPerUnit();
    Vector2 size = r.DrawnSize() * ppu;
    Vector2 pivot = sprite.pivot();
    // Flipping mirrors about the pivot, so the pivot mirrors within the drawn box.
    if (flipX) pivot.x = 1 - pivot.x;
    if (flipY) pivot.y = 1 - pivot.y;
    Vector2 at = camera.WorldToScreenPoint(t.position().xy());
    float turn = t.eulerZ() - camera.transform().eulerZ();  // counter-clockwise
    Color32 tint = r.color.ToColor32();
    if (r.drawMode == SpriteDrawMode::Sliced) {
        // The pivot is measured from the bottom and the box from its top: with pivot.y 0.25 and a
        // height of 80, the top edge sits 60 pixels above the pivot.
        Rect box{at.x - pivot.x * size.x, at.y - (1 - pivot.y) * size.y, size.x, size.y};
        painter.SetRotation(at, turn);
        // The ratio is screen pixels per texture pixel: 50 over 100 gives 0.5.
        painter.DrawSliced(*sprite.texture(), sprite.rect(), sprite.border(), ppu / sprite.pixelsPerUnit(),
                           box, tint);
        painter.ClearRotation();
        return;
    }
    TextureDraw d;
    d.source = sprite.rect();
    d.destination = {at.x - pivot.x * size.x, at.y - (1 - pivot.y) * size.y, size.x, size.y};
    d.center = {pivot.x * size.x, (1 - pivot.y) * size.y};
    // The angle here has the opposite sign to the one given to SetRotation above.
    d.angle = -turn;
    d.flipX = flipX;
    d.flipY = flipY;
    d.tint = tint;
    painter.DrawTexture(*sprite.texture(), d);
}

}  // namespace carrom
