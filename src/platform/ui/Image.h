#pragma once
// Image: a sprite in its rectangle, or without one a drawn shape: a rounded rectangle
// (a pill or a circle when the radius reaches half the shorter side) with an optional
// vertical gradient, gloss, bevel, outline and drop shadow. Sizes are canvas units.
// `Filled` shows `fillAmount` of it: horizontally, vertically or radially (origin 0
// bottom, 1 right, 2 top, 3 left for radial; 0 left/bottom, 1 right/top otherwise).
#include <cstdint>
#include <memory>

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace carrom {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // A simple sprite drawn as the disc inscribed in its rectangle: a square photo in a round
    // avatar frame.
    bool circular = false;

    // Shape, when there is no sprite.
    float cornerRadius = 0;
    bool gradient = false;
    Color gradientColor = Color::White();  // bottom colour of the gradient
    float gloss = 0;                       // 0..1: light band over the top half
    float bevelDepth = 0;                  // a darker edge this far below the face
    Color bevelColor{0, 0, 0, 0.35f};
    float outlineWidth = 0;
    Color outlineColor = Color::White();
    Color shadowColor = Color::Clear();
    Vector2 shadowOffset{0, -8};
    float shadowBlur = 16;

    void DrawUI(UIDrawContext& ctx) override;
    // Rectangle the sprite fills inside `r` (aspect kept when asked).
    Rect SpriteRect(const Rect& r) const;

private:
    void DrawShape(UIDrawContext& ctx);
    void DrawSprite(UIDrawContext& ctx);
    void DrawDisc(UIDrawContext& ctx, const Texture& tex, const Rect& r, const Rect& src, Color32 tint);
    std::shared_ptr<Texture> DiscAtSize(const Texture& tex, const Rect& src, int width, int height);

    // The disc cut and scaled once to the size it is shown at: textured triangles are sampled
    // by the nearest pixel in the software renderer, a copy at its own size is exact.
    struct DiscCopy {
        std::shared_ptr<Texture> texture;
        std::weak_ptr<const Texture> from;
        std::uint64_t version = 0;
        Rect source;
        int width = 0, height = 0;
        bool Same(const Texture& t, const Rect& s, int w, int h) const {
            return !from.expired() && from.lock().get() == &t && version == t.version() && source.x == s.x &&
                   source.y == s.y && source.width == s.width && source.height == s.height && width == w &&
                   height == h;
        }
    };
    DiscCopy _disc, _lastDiscDraw;  // the copy, and the previous draw's size (only a repeat is copied)
};

}  // namespace carrom
