#pragma once
// Canvas: the float drawing surface behind every sprite. Shapes are signed distance
// functions evaluated per pixel, so edges are anti-aliased by their distance; colours are
// composited "over" in premultiplied form and quantised once at the end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "art/PixelImage.h"

namespace carrom::art {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;  // straight alpha, 0..1
};

constexpr Color Hex(std::uint32_t rgb, float a = 1.0f) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
inline Color Mix(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Scales brightness (k > 1 lightens towards white, k < 1 darkens).
inline Color Shade(Color c, float k) {
    if (k >= 1) return Mix(c, {1, 1, 1, c.a}, std::min(1.0f, k - 1));
    return {c.r * k, c.g * k, c.b * k, c.a};
}
inline Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Smoothstep(float e0, float e1, float x) {
    // A multiply by the reciprocal: with constant edges the compiler folds it, saving a division.
    float t = Clamp01((x - e0) * (1.0f / (e1 - e0)));
    return t * t * (3 - 2 * t);
}
// Coverage of a pixel by a shape at signed distance d (pixels, negative inside); `soft`
// widens the edge for blurred shapes.
inline float Cover(float d, float soft = 1.0f) {
    return Clamp01(0.5f - d / soft);
}

// Length of a vector (std::hypot guards against overflow, which pixel distances never need,
// and is several times slower).
inline float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Signed distances (pixels).
inline float SdCircle(float x, float y, float cx, float cy, float r) {
    return Len(x - cx, y - cy) - r;
}
inline float SdRing(float x, float y, float cx, float cy, float r, float halfWidth) {
    return std::fabs(SdCircle(x, y, cx, cy, r)) - halfWidth;
}
inline float SdRoundBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return Len(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}
inline float SdSegment(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float h = Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return Len(px - dx * h, py - dy * h);
}
// A convex or concave polygon given as x, y pairs.
float SdPolygon(float x, float y, const float* pts, int n);

// A polygon (at most 16 points) that answers quickly far from itself: beyond a few pixels
// outside its bounding box the box's distance is close enough for edges and shadows.
class Polygon {
public:
    Polygon(std::initializer_list<float> xy);
    float Sd(float x, float y) const {
        const float dx = std::max({_x0 - x, x - _x1, 0.0f}), dy = std::max({_y0 - y, y - _y1, 0.0f});
        if (dx > 8 || dy > 8) return Len(dx, dy);
        return SdPolygon(x, y, _pts, _n);
    }

private:
    float _pts[32];
    int _n;
    float _x0, _y0, _x1, _y1;
};

// atan2 to within 0.002 radians, several times faster than the library's.
inline float FastAtan2(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float mx = std::max(ax, ay), mn = std::min(ax, ay);
    if (mx == 0) return 0;
    const float a = mn / mx, s = a * a;
    float r = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
    if (ay > ax) r = 1.57079637f - r;
    if (x < 0) r = 3.14159274f - r;
    return y < 0 ? -r : r;
}

// A star of n points (at most 16), outer radius r, inner radius r * inner; the first point
// is straight up, turned by `rotation` radians.
class Star {
public:
    Star(float cx, float cy, float r, int n, float inner, float rotation = 0);
    float Sd(float x, float y) const {
        const float far = Len(x - _cx, y - _cy) - _r;
        return far > 4 ? far : SdPolygon(x, y, _pts, 2 * _n);  // outside the tips: close enough
    }

private:
    float _cx, _cy, _r;
    int _n;
    float _pts[64];
};

class Canvas {
public:
    Canvas(int width, int height) : Canvas(width, height, 0, height) {}
    // Only the rows [rowBegin, rowEnd) of a width x height picture: a large picture is drawn
    // band by band, with the same calls and the same pixels, without holding all of it.
    Canvas(int width, int height, int rowBegin, int rowEnd)
        : _w(width),
          _h(height),
          _y0(std::clamp(rowBegin, 0, height)),
          _y1(std::clamp(rowEnd, _y0, height)),
          _px(static_cast<std::size_t>(width) * (_y1 - _y0) * 4, 0.0f) {}

    int width() const { return _w; }
    int height() const { return _h; }
    int rowBegin() const { return _y0; }
    int rowEnd() const { return _y1; }

    // Composites `c` (its alpha already scaled by coverage) over one pixel (a row of the band).
    void Blend(int x, int y, Color c) {
        if (c.a <= 0) return;
        float* p = &_px[(static_cast<std::size_t>(y - _y0) * _w + x) * 4];
        const float a = std::min(c.a, 1.0f), k = 1 - a;
        p[0] = c.r * a + p[0] * k;
        p[1] = c.g * a + p[1] * k;
        p[2] = c.b * a + p[2] * k;
        p[3] = a + p[3] * k;
    }
    // Calls shade(px, py) for each pixel centre in the box (clipped) and blends its colour.
    template <typename Fn>
    void Paint(float x0, float y0, float x1, float y1, Fn&& shade) {
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
        const int iy0 = std::max(_y0, static_cast<int>(std::floor(y0)));
        const int ix1 = std::min(_w, static_cast<int>(std::ceil(x1)));
        const int iy1 = std::min(_y1, static_cast<int>(std::ceil(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) Blend(x, y, shade(x + 0.5f, y + 0.5f));
    }
    template <typename Fn>
    void PaintAll(Fn&& shade) {
        Paint(0, static_cast<float>(_y0), static_cast<float>(_w), static_cast<float>(_y1), shade);
    }
    // Sets every pixel to fill(px, py), ignoring what was there (a first, opaque layer).
    template <typename Fn>
    void Fill(Fn&& fill) {
        float* p = _px.data();
        for (int y = _y0; y < _y1; ++y)
            for (int x = 0; x < _w; ++x, p += 4) {
                const Color c = fill(x + 0.5f, y + 0.5f);
                p[0] = c.r * c.a;
                p[1] = c.g * c.a;
                p[2] = c.b * c.a;
                p[3] = c.a;
            }
    }
    // Multiplies the alpha of every pixel by mask(px, py) (0..1): cuts shapes out.
    template <typename Fn>
    void Mask(Fn&& mask) {
        for (int y = _y0; y < _y1; ++y)
            for (int x = 0; x < _w; ++x) {
                float m = mask(x + 0.5f, y + 0.5f);
                float* p = &_px[(static_cast<std::size_t>(y - _y0) * _w + x) * 4];
                for (int c = 0; c < 4; ++c) p[c] *= m;
            }
    }

    PixelImage ToImage() const;
    // Quantises the band into its rows of `image` (width x height).
    void WriteRows(PixelImage& image) const;

private:
    int _w, _h;
    int _y0, _y1;            // the rows held
    std::vector<float> _px;  // premultiplied RGBA
};

}  // namespace carrom::art
