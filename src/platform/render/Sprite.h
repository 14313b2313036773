#pragma once
// Sprite: a region of a texture with a pivot and a pixels-per-world-unit density.
// `rect` is in texture pixels from the top-left; `pivot` is normalised from the
// bottom-left of the region ((0.5, 0.5) is the centre); `border` (left, bottom, right,
// top, in pixels) marks the edges kept unstretched when drawn sliced.
#include <memory>
#include <string>

#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace carrom {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
};

class Sprite {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                          SpriteBorder border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100,
                                          Vector2 pivot = {0.5f, 0.5f});

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    const Rect& rect() const { return _rect; }
    Vector2 pivot() const { return _pivot; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    const SpriteBorder& border() const { return _border; }
    // Size in world units at scale 1.
    Vector2 worldSize() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }
    // Aspect of the region (width / height), 1 for an empty one.
    float aspect() const { return _rect.height > 0 ? _rect.width / _rect.height : 1.0f; }

    std::string name;

private:
    Sprite() = default;
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot{0.5f, 0.5f};
    float _pixelsPerUnit = 100;
    SpriteBorder _border;
};

}  // namespace carrom
