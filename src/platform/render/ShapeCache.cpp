#include "platform/render/ShapeCache.h"

#include <algorithm>
#include <cmath>

namespace carrom {
namespace {

// Signed distance from `p` to a rounded rectangle (negative inside).
float RoundedDistance(float px, float py, const Rect& r, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    const float qx = std::fabs(px - cx) - (r.width * 0.5f - radius);
    const float qy = std::fabs(py - cy) - (r.height * 0.5f - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

Rect Inset(const Rect& r, float d) {
    Rect o{r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d};
    if (o.width < 0) o = {r.x + r.width * 0.5f, o.y, 0, o.height};
    if (o.height < 0) o = {o.x, r.y + r.height * 0.5f, o.width, 0};
    return o;
}

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}

}  // namespace

float ShapeCache::Margin(const Shape& s) {
    return s.stroke <= 0 ? std::ceil(std::max(s.feather, 0.01f) * 0.5f) + 1 : 2;
}

std::size_t ShapeCache::PicturePixels(const Shape& s) {
    const float m = Margin(s);
    return static_cast<std::size_t>(std::ceil(s.width + 2 * m)) *
           static_cast<std::size_t>(std::ceil(s.height + 2 * m));
}

std::shared_ptr<Texture> ShapeCache::Rasterize(const Shape& s, float& offset) {
    const bool fill = s.stroke <= 0;
    const float feather = std::max(s.feather, 0.01f);
    offset = Margin(s);
    const int w = static_cast<int>(std::ceil(s.width + 2 * offset));
    const int h = static_cast<int>(std::ceil(s.height + 2 * offset));
    const Rect shape{offset, offset, s.width, s.height};
    // The same geometry as the triangle path: a fill's solid core sits feather/2 inside the
    // shape and fades out over `feather`; an outline fades over one pixel on both sides.
    const Rect core = Inset(shape, feather * 0.5f);
    const float coreRadius =
        std::clamp(s.radius - feather * 0.5f, 0.0f, std::min(core.width, core.height) * 0.5f);
    const Rect outer = Inset(shape, 0.5f), inner = Inset(shape, s.stroke - 0.5f);
    const float outerRadius = std::max(0.0f, s.radius - 0.5f);
    const float innerRadius = std::max(0.0f, s.radius - s.stroke + 0.5f);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        // The software renderer's triangles sample one pixel down and right of the pixel's
        // corner; sampling the same way keeps the cached picture where the triangles put it.
        const float py = y + 1.0f;
        const float t = fill ? std::clamp((py - shape.y) / s.height, 0.0f, 1.0f) : 0.0f;
        const Color32 c{Mix(s.top.r, s.bottom.r, t), Mix(s.top.g, s.bottom.g, t), Mix(s.top.b, s.bottom.b, t),
                        Mix(s.top.a, s.bottom.a, t)};
        for (int x = 0; x < w; ++x) {
            const float pxc = x + 1.0f;
            float cover;
            if (fill) {
                cover = 1.0f - std::max(RoundedDistance(pxc, py, core, coreRadius), 0.0f) / feather;
            } else {
                const float out = 1.0f - std::max(RoundedDistance(pxc, py, outer, outerRadius), 0.0f);
                const float in = 1.0f + std::min(RoundedDistance(pxc, py, inner, innerRadius), 0.0f);
                cover = std::clamp(out, 0.0f, 1.0f) * std::clamp(in, 0.0f, 1.0f);
            }
            cover = std::clamp(cover, 0.0f, 1.0f);
            if (cover <= 0) continue;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = static_cast<std::uint8_t>(std::lround(c.a * cover));
        }
    }
    auto texture = Texture::FromPixels(w, h, std::move(px), "shape");
    texture->linearFilter = false;
    return texture;
}

void ShapeCache::BeginFrame() {
    ++_frame;
    std::erase_if(_entries, [this](const Entry& e) {
        if (_frame - e.lastFrame <= kKeepFrames) return false;
        if (e.texture) _pixels -= static_cast<std::size_t>(e.texture->width()) * e.texture->height();
        return true;
    });
}

bool ShapeCache::Evict(std::size_t need) {
    // Least recently drawn first, and never a picture still being drawn (this frame or the last):
    // when a screen's shapes do not all fit, evicting one of them only has it rasterised again
    // next frame, evicting another — a full-size rasterisation every frame.
    auto evictable = [this](const Entry& e) { return e.texture && e.lastFrame + 1 < _frame; };
    std::size_t freeable = 0;
    for (const Entry& e : _entries)
        if (evictable(e)) freeable += static_cast<std::size_t>(e.texture->width()) * e.texture->height();
    if (_pixels - freeable + need > kPixelBudget) return false;  // nothing given up for no room
    while (_pixels + need > kPixelBudget) {
        auto oldest = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (evictable(*it) && (oldest == _entries.end() || it->lastFrame < oldest->lastFrame))
                oldest = it;
        _pixels -= static_cast<std::size_t>(oldest->texture->width()) * oldest->texture->height();
        oldest->texture.reset();
    }
    return true;
}

ShapeCache::Hit ShapeCache::Find(const Shape& shape) {
    if (shape.width * shape.height > static_cast<float>(kLargestShape)) return {};
    auto it =
        std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.shape == shape; });
    if (it == _entries.end()) {
        _entries.push_back({shape, nullptr, 0, _frame});
        return {};
    }
    const bool seenLastFrame = it->lastFrame + 1 >= _frame;
    it->lastFrame = _frame;
    if (!it->texture) {
        if (!seenLastFrame) return {};
        // Room first: a shape that does not fit stays on the triangle path, unrasterised.
        const std::size_t size = PicturePixels(shape);
        if (!Evict(size)) return {};
        float offset = 0;
        auto texture = Rasterize(shape, offset);
        ++_rasterised;
        _pixels += size;
        it->texture = std::move(texture);
        it->offset = offset;
    }
    return {it->texture.get(), it->offset};
}

}  // namespace carrom
