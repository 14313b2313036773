/*
 * Builds sprites through two factories; the whole-texture one works out the region and hands over
 * to the other, which fills in the fields.
 */
#include "platform/render/Sprite.h"

namespace carrom {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
    auto s = std::shared_ptr<Sprite>(new Sprite());
    s->name = texture ? texture->name() : std::string{};
    s->_texture = std::move(texture);
    s->_rect = rect;
    s->_pivot = pivot;
    // A zero or negative density becomes 100, so worldSize has a positive divisor.
    s->_pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->_border = border;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vector2 pivot) {
    // Measured before the move below empties the pointer.
    Rect r{0, 0, texture ? static_cast<float>(texture->width()) : 0,
           texture ? static_cast<float>(texture->height()) : 0};
    return Create(std::move(texture), r, pivot, pixelsPerUnit);
}

}  // namespace carrom
