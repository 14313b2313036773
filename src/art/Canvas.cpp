/*
 * Supplies the parts of the drawing surface too long for its header: polygon distances, the point
 * lists of stars and polygons, and the conversion to bytes. Polygon and Star compute their points
 * once, and their Sd calls hand them to SdPolygon for pixels near the shape. ToImage sizes a
 * picture and lets WriteRows fill it. The noise lattice is built on first use and shared from then
 * on.
 */
#include "art/Canvas.h"

#include "art/Noise.h"

namespace carrom::art {

// Keeps the smallest squared distance and takes one root at the end. The sign flips at edges
// crossed level with the point, so either winding works. Neighbouring points must differ, or the
// edge length divides by zero.
float SdPolygon(float x, float y, const float* pts, int n) {
    float d = (x - pts[0]) * (x - pts[0]) + (y - pts[1]) * (y - pts[1]);
    float s = 1;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const float vix = pts[2 * i], viy = pts[2 * i + 1], vjx = pts[2 * j], vjy = pts[2 * j + 1];
        const float ex = vjx - vix, ey = vjy - viy, wx = x - vix, wy = y - viy;
        const float h = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        const bool c1 = y >= viy, c2 = y<vjy, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

Polygon::Polygon(std::initializer_list<float> xy) {
    _n = std::min<int>(16, static_cast<int>(xy.size() / 2));
    std::copy(xy.begin(), xy.begin() + 2 * _n, _pts);
    _x0 = _x1 = _pts[0];
    _y0 = _y1 = _pts[1];
    for (int i = 1; i < _n; ++i) {
        _x0 = std::min(_x0, _pts[2 * i]);
        _x1 = std::max(_x1, _pts[2 * i]);
        _y0 = std::min(_y0, _pts[2 * i + 1]);
        _y1 = std::max(_y1, _pts[2 * i + 1]);
    }
}

Star::Star(float cx, float cy, float r, int n, float inner, float rotation) : _cx(cx), _cy(cy), _r(r) {
    _n = std::min(n, 16);
    for (int i = 0; i < 2 * _n; ++i) {
        // The quarter turn back puts point 0 at the top, because y grows downwards: with no
        // rotation it lies at cy - r.
        const float a = rotation + static_cast<float>(M_PI) * i / _n - static_cast<float>(M_PI) / 2;
        const float rr = (i % 2) ? r * inner : r;
        _pts[2 * i] = cx + rr * std::cos(a);
        _pts[2 * i + 1] = cy + rr * std::sin(a);
    }
}

PixelImage Canvas::ToImage() const {
    PixelImage img;
    img.width = _w;
    img.height = _h;
    img.rgba.resize(static_cast<std::size_t>(_w) * _h * 4);
    WriteRows(img);
    return img;
}

// The image must already have its full size, since a band starts writing at its own first row.
void Canvas::WriteRows(PixelImage& image) const {
    std::uint8_t* out = &image.rgba[static_cast<std::size_t>(_y0) * _w * 4];
    for (std::size_t i = 0; i < _px.size(); i += 4) {
        const float a = _px[i + 3];
        auto q = [](float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
        // Nearly clear pixels become transparent black, which also keeps the division below away
        // from zero.
        if (a <= 1e-6f) {
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
            continue;
        }
        const float inv = 1.0f / a;
        out[i] = q(_px[i] * inv);
        out[i + 1] = q(_px[i + 1] * inv);
        out[i + 2] = q(_px[i + 2] * inv);
        out[i + 3] = q(a);
    }
}

}  // namespace carrom::art

namespace carrom::art {

const float* NoiseLattice() {
    static const std::vector<float> lattice = [] {
        std::vector<float> v(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) v[y * 256 + x] = Hash2(x, y, 0x5bd1e995u) * (1.0f / 4294967295.0f);
        return v;
    }();
    return lattice.data();
}

}  // namespace carrom::art
