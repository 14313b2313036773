/*
 * Draws an image either from its sprite's texture or, when there is none, as a shape built from
 * layered rounded rectangles. DrawUI sets the painter's rotation, hands over to DrawSprite or
 * DrawShape, and clears the rotation after either returns, so their early returns are harmless to
 * the next drawable. Fills are cut geometrically: linear ones shrink the rectangle, radial ones
 * sweep an angle. Circular sprites go through DrawDisc, which keeps a pixel-exact copy in the
 * image between draws and falls back to a textured ellipse until that copy exists.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/media/DecodedImage.h"

namespace carrom {
namespace {
// Start angles in degrees indexed by fillOrigin (bottom, right, top, left); they grow
// counter-clockwise, which is why a clockwise fill sweeps a negative angle.
constexpr float kOriginAngles[4] = {270, 0, 90, 180};

// Part of `r` kept by a horizontal or vertical fill.
Rect LinearFill(const Rect& r, FillMethod m, int origin, float amount) {
    Rect o = r;
    if (m == FillMethod::Horizontal) {
        o.width = r.width * amount;
        // Moving the left edge keeps the right one fixed: width 200 at amount 0.25 leaves 50
        // pixels starting at x + 150.
        if (origin == 1) o.x = r.xMax() - o.width;
    } else {
        o.height = r.height * amount;
        if (origin != 1) o.y = r.yMax() - o.height;  // from the bottom
    }
    return o;
}
}  // namespace

Rect Image::SpriteRect(const Rect& r) const {
    if (!preserveAspect || !sprite || r.height <= 0) return r;
    float a = sprite->aspect(), ra = r.width / r.height;
    // The rectangle is wider than the sprite, so height decides and the rest is split left and
    // right: a square sprite in 200 x 100 becomes 100 x 100, shifted by 50.
    if (ra > a) {
        float w = r.height * a;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    float h = r.width / a;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

void Image::DrawUI(UIDrawContext& ctx) {
    if (type == ImageType::Filled && fillAmount <= 0) return;
    ctx.painter.SetRotation(ctx.frame.pivot, ctx.frame.angle);
    if (sprite && sprite->texture())
        DrawSprite(ctx);
    else
        DrawShape(ctx);
    ctx.painter.ClearRotation();
}

void Image::DrawShape(UIDrawContext& ctx) {
    Painter& p = ctx.painter;
    const UIFrame& f = ctx.frame;
    float s = f.scale.y;
    Rect r = f.rect;
    float radius = cornerRadius * s;
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    bool radial = type == ImageType::Filled && fillMethod == FillMethod::Radial360;
    if (type == ImageType::Filled && !radial) r = LinearFill(r, fillMethod, fillOrigin, amount);

    if (shadowColor.a > 0) {
        // The offset's y points up while screen y grows downwards, so the default of -8 drops the
        // shadow 8 units below. It uses the already cut rectangle, so a linear fill's shadow
        // shrinks with it.
        Rect sh{r.x + shadowOffset.x * f.scale.x, r.y - shadowOffset.y * s, r.width, r.height};
        p.Shadow(sh, radius, shadowBlur * s, DrawColor(shadowColor, ctx.alpha * color.a));
    }
    if (radial) {
        float start = kOriginAngles[std::clamp(fillOrigin, 0, 3)];
        p.FillPie(r, start, amount * 360.0f * (fillClockwise ? -1 : 1), DrawColor(color, ctx.alpha));
        // A pie ends here: bevel, gradient, gloss and outline apply to the rounded rectangle only.
        return;
    }
    // Drawn before the face, which then covers all but the strip of bevelDepth at the bottom.
    if (bevelDepth > 0) {
        Rect bv{r.x, r.y + bevelDepth * s, r.width, r.height};
        p.FillRoundedRect(bv, radius, DrawColor(bevelColor, ctx.alpha * color.a));
    }
    Color32 top = DrawColor(color, ctx.alpha);
    // The gradient's end fades with the image's own alpha.
    p.FillRoundedRect(r, radius, top, gradient ? DrawColor(gradientColor, ctx.alpha * color.a) : top);
    if (gloss > 0) {
        // At scale 1 a face 100 high is lit from 3 to 49, so the band stays within the upper half.
        Rect g{r.x + 3 * s, r.y + 3 * s, r.width - 6 * s, r.height * 0.46f};
        Color shine{1, 1, 1, 0.35f * gloss};
        p.FillRoundedRect(g, std::max(0.0f, radius - 3 * s), DrawColor(shine, ctx.alpha),
                          DrawColor(shine.WithAlpha(0.04f * gloss), ctx.alpha));
    }
    if (outlineWidth > 0)
        p.StrokeRoundedRect(r, radius, outlineWidth * s, DrawColor(outlineColor, ctx.alpha));
}

void Image::DrawSprite(UIDrawContext& ctx) {
    const UIFrame& f = ctx.frame;
    const Texture& tex = *sprite->texture();
    Rect r = SpriteRect(f.rect);
    Rect src = sprite->rect();
    Color32 tint = DrawColor(color, ctx.alpha);
    if (tint.a == 0) return;
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    // A full radial fill skips the pie and falls through to the plain textured draw at the end.
    if (type == ImageType::Filled && fillMethod == FillMethod::Radial360 && amount < 1) {
        Rect uv{src.x / tex.width(), src.y / tex.height(), src.width / tex.width(),
                src.height / tex.height()};
        float start = kOriginAngles[std::clamp(fillOrigin, 0, 3)];
        ctx.painter.FillRadialTextured(tex, uv, r, start, amount * 360.0f * (fillClockwise ? -1 : 1), tint);
        return;
    }
    if (type == ImageType::Sliced) {
        ctx.painter.DrawSliced(tex, src, sprite->border(), f.scale.y, r, tint);
        return;
    }
    if (type == ImageType::Filled && fillMethod != FillMethod::Radial360) {
        Rect kept = LinearFill(r, fillMethod, fillOrigin, amount);
        // The same fraction of the texture region.
        Rect s2 = src;
        // Source and destination must lose the same side by the same fraction, otherwise the
        // picture would be squeezed instead of cut.
        if (fillMethod == FillMethod::Horizontal) {
            s2.width = src.width * amount;
            if (fillOrigin == 1) s2.x = src.xMax() - s2.width;
        } else {
            s2.height = src.height * amount;
            if (fillOrigin != 1) s2.y = src.yMax() - s2.height;
        }
        r = kept;
        src = s2;
    }
    // DrawDisc passes no angle on and its copy is aligned to whole pixels, so a rotated image
    // takes the ordinary path.
    if (circular && type == ImageType::Simple && f.angle == 0) return DrawDisc(ctx, tex, r, src, tint);
    TextureDraw d;
    d.source = src;
    d.destination = r;
    // The pivot is measured from the corner of the drawn rectangle, which aspect fitting or a
    // linear fill may have moved inside the frame.
    d.center = {f.pivot.x - r.x, f.pivot.y - r.y};
    d.angle = -f.angle;
    d.tint = tint;
    ctx.painter.DrawTexture(tex, d);
}

void Image::DrawDisc(UIDrawContext& ctx, const Texture& tex, const Rect& r, const Rect& src, Color32 tint) {
    // Whole pixel sizes, together with the rounded position below, let each pixel of the copy land
    // on exactly one screen pixel.
    const int w = static_cast<int>(std::lround(r.width)), h = static_cast<int>(std::lround(r.height));
    if (std::shared_ptr<Texture> copy = DiscAtSize(tex, src, w, h)) {
        TextureDraw d;
        d.source = {0, 0, static_cast<float>(w), static_cast<float>(h)};
        d.destination = {std::round(r.x), std::round(r.y), static_cast<float>(w), static_cast<float>(h)};
        d.tint = tint;
        ctx.painter.DrawTexture(*copy, d);
        return;
    }
    const Rect uv{src.x / tex.width(), src.y / tex.height(), src.width / tex.width(),
                  src.height / tex.height()};
    ctx.painter.FillEllipseTextured(tex, uv, r, tint);
}

std::shared_ptr<Texture> Image::DiscAtSize(const Texture& tex, const Rect& src, int w, int h) {
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024) return nullptr;
    // The key holds the source texture weakly and includes its version, so a replaced, released or
    // updated texture makes the copy stale.
    if (_disc.texture && _disc.Same(tex, src, w, h)) return _disc.texture;
    // A size that changes from frame to frame (a pop-in) is drawn the plain way until it rests.
    const bool repeat = _lastDiscDraw.Same(tex, src, w, h);
    // Only the key is stored, without a texture. The first draw at a size returns null, the second
    // identical one builds the copy, and later ones reuse it.
    _lastDiscDraw = {nullptr, sprite->texture(), tex.version(), src, w, h};
    if (!repeat) return nullptr;
    const std::vector<std::uint8_t> px = tex.RedrawPixels();
    if (px.empty() || src.x < 0 || src.y < 0 || src.xMax() > tex.width() || src.yMax() > tex.height())
        return nullptr;
    std::vector<std::uint8_t> out = DecodedImage::ScaleRegion(px.data(), tex.width(), tex.height(), src.x,
                                                              src.y, src.xMax(), src.yMax(), w, h);
    if (out.empty()) return nullptr;
    // Alpha times the share of each pixel inside the ellipse, measured across its edge.
    const float rx = w * 0.5f, ry = h * 0.5f, scale = std::min(rx, ry);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float nx = (x + 0.5f - rx) / rx, ny = (y + 0.5f - ry) / ry;
            // The distance to the edge, roughly in pixels, becomes coverage: a pixel centre on the
            // edge gets 0.5, half a pixel further in gets 1 and half a pixel further out gets 0.
            const float inside = std::clamp((1.0f - std::sqrt(nx * nx + ny * ny)) * scale + 0.5f, 0.0f, 1.0f);
            std::uint8_t& a = out[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
            a = static_cast<std::uint8_t>(std::lround(a * inside));
        }
    _disc = {Texture::FromPixels(w, h, std::move(out), tex.name() + "#disc"),
             sprite->texture(),
             tex.version(),
             src,
             w,
             h};
    return _disc.texture;
}

}  // namespace carrom
