/*
 * Collects shapes as vertices and indices and hands them to the backend in batches that share one
 * texture. Rounded fills and strokes first try a cached picture and build triangles when there is
 * none. Soft edges come from an extra ring of vertices with zero alpha, which the backend blends
 * across. Whatever bypasses the batch (texture copies, plain rectangles, clip changes) flushes it
 * first, so shapes keep their call order. Vertex indices hold only until the next flush, so a
 * shape calls BeginBatch before it takes its first index.
 */
#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>

namespace carrom {
namespace {
constexpr float kPi = 3.14159265358979f;

// Expects t in 0..1, which the caller clamps; beyond that the rounded value may not fit a byte.
Color32 Lerp(Color32 a, Color32 b, float t) {
    auto l = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
    };
    return {l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)};
}
// Keeps the colour and drops only alpha, so an edge fades out without drifting towards black.
Color32 Transparent(Color32 c) {
    return {c.r, c.g, c.b, 0};
}
// An inset larger than half a side collapses that side onto the centre line instead of going
// negative: 10 by 30 inset by 6 becomes 0 by 18, at x + 5.
Rect Inset(const Rect& r, float d) {
    Rect o{r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d};
    if (o.width < 0) o = {r.x + r.width * 0.5f, o.y, 0, o.height};
    if (o.height < 0) o = {o.x, r.y + r.height * 0.5f, o.width, 0};
    return o;
}
// Segments per quarter circle grow with the square root of the radius: radius 16 gives 8. The
// limits are 2 for tiny corners and 24 for large ones.
int SegmentsFor(float radius) {
    return std::clamp(static_cast<int>(std::sqrt(std::max(radius, 0.0f)) * 2.2f), 2, 24);
}
}  // namespace

// One DrawGeometry call takes one texture, so a change of texture sends the waiting triangles with
// the old one before switching.
void Painter::BeginBatch(const Texture* texture) {
    if (texture != _batchTexture && !_vertices.empty()) Flush();
    _batchTexture = texture;
}

// A cached copy is placed upright, so this declines while a rotation is set. On false nothing has
// been drawn and the caller must build the shape itself.
bool Painter::DrawCachedShape(const Rect& r, const ShapeCache::Shape& shape) {
    if (_rotating || !_backend.DrawsPixels()) return false;
    ShapeCache::Hit hit = _shapes.Find(shape);
    if (!hit.texture) return false;
    Flush();
    TextureDraw d;
    const float w = static_cast<float>(hit.texture->width()), h = static_cast<float>(hit.texture->height());
    d.source = {0, 0, w, h};
    // Whole pixels, so the copy is a plain blit with the crisp edges it was drawn with.
    d.destination = {std::round(r.x) - hit.offset, std::round(r.y) - hit.offset, w, h};
    // White leaves the picture's colours as they are; the shape's own colours were part of the
    // lookup.
    d.tint = {255, 255, 255, 255};
    _backend.DrawTexture(*hit.texture, d);
    return true;
}

void Painter::Flush() {
    if (!_vertices.empty())
        _backend.DrawGeometry(_batchTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                              _indices.data(), static_cast<int>(_indices.size()));
    // Clearing keeps the vectors' capacity, so later batches can reuse the memory.
    _vertices.clear();
    _indices.clear();
}

// Rotation is applied to the position here, so one batch can mix turned and upright shapes. The
// signs suit y pointing down: at 90 degrees an offset of (10, 0) becomes (0, -10), which is up on
// screen.
int Painter::AddVertex(Vector2 p, Color32 c, Vector2 uv) {
    if (_rotating) {
        Vector2 d = p - _pivot;
        p = {_pivot.x + d.x * _cos + d.y * _sin, _pivot.y - d.x * _sin + d.y * _cos};
    }
    _vertices.push_back({p.x, p.y, c, uv.x, uv.y});
    return static_cast<int>(_vertices.size()) - 1;
}

void Painter::AddTriangle(int a, int b, int c) {
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
}

// An angle this close to zero counts as none, which keeps the cache and the whole-pixel rectangles
// available.
void Painter::SetRotation(Vector2 pivot, float degrees) {
    if (std::fabs(degrees) < 1e-3f) {
        _rotating = false;
        return;
    }
    _rotating = true;
    _pivot = pivot;
    _cos = std::cos(degrees * kPi / 180);
    _sin = std::sin(degrees * kPi / 180);
}

// Emits segments + 1 points for each corner, 36 in all for 8 segments. A zero radius still emits
// them, stacked on the corner with fanned-out normals, so the soft edge stays round and two
// outlines with equal segments can be paired by index.
void Painter::Outline(const Rect& r, float radius, int segments, std::vector<Vector2>& points,
                      std::vector<Vector2>& normals) {
    points.clear();
    normals.clear();
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const Vector2 centers[4] = {{r.x + radius, r.y + radius},
                                {r.xMax() - radius, r.y + radius},
                                {r.xMax() - radius, r.yMax() - radius},
                                {r.x + radius, r.yMax() - radius}};
    const float starts[4] = {180, 270, 0, 90};  // y down: clockwise on screen
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= segments; ++i) {
            float a = (starts[c] + 90.0f * i / segments) * kPi / 180;
            Vector2 d{std::cos(a), std::sin(a)};
            points.push_back(centers[c] + d * radius);
            normals.push_back(d);
        }
    }
}

// The colour is solid up to an outline half a feather inside the edge and fades to nothing half a
// feather outside it. With feather 1 that is 0.5 pixel either way.
void Painter::FillRoundedRect(const Rect& r, float radius, Color32 top, Color32 bottom, float feather) {
    if (r.width <= 0 || r.height <= 0 || (top.a == 0 && bottom.a == 0)) return;
    feather = std::max(feather, 0.01f);
    if (DrawCachedShape(r, {r.width, r.height, radius, feather, 0, top, bottom})) return;
    Rect core = Inset(r, feather * 0.5f);
    float coreRadius = std::clamp(radius - feather * 0.5f, 0.0f, std::min(core.width, core.height) * 0.5f);
    // Counts segments for the outer ring, the longer arc of the two.
    int segments = SegmentsFor(coreRadius + feather);
    Outline(core, coreRadius, segments, _points, _normals);
    auto colorAt = [&](float y) { return Lerp(top, bottom, std::clamp((y - r.y) / r.height, 0.0f, 1.0f)); };

    // The inside, in whole pixels, goes as plain rectangles (cheap for the software
    // renderer); triangles cover only the rim between it and the rounded edge.
    float ix0 = std::ceil(core.x + coreRadius), iy0 = std::ceil(core.y + coreRadius);
    float ix1 = std::floor(core.xMax() - coreRadius), iy1 = std::floor(core.yMax() - coreRadius);
    // Plain rectangles cannot be turned, so a rotated shape takes the fan below, as does one whose
    // inside is under 8 pixels in either direction.
    bool split = !_rotating && ix1 - ix0 >= 8 && iy1 - iy0 >= 8;

    if (split) {
        // FillRect goes straight to the backend, so shapes still waiting in the batch must be
        // drawn before it.
        Flush();
        if (top == bottom) {
            _backend.FillRect({ix0, iy0, ix1 - ix0, iy1 - iy0}, top);
        } else {
            // The gradient is cut into strips 2 pixels high, each coloured at its middle; an
            // inside 9 pixels high ends with a strip of 1.
            for (float y = iy0; y < iy1; y += 2) {
                float h = std::min(2.0f, iy1 - y);
                _backend.FillRect({ix0, y, ix1 - ix0, h}, colorAt(y + h * 0.5f));
            }
        }
    }
    BeginBatch(nullptr);
    // Taken after BeginBatch, which may empty the buffer. From here outline point i sits at first
    // + 2 * i and its transparent partner right after it.
    int first = static_cast<int>(_vertices.size());
    int n = static_cast<int>(_points.size());
    for (int i = 0; i < n; ++i) {
        Color32 c = colorAt(_points[i].y);
        AddVertex(_points[i], c);
        AddVertex(_points[i] + _normals[i] * feather, Transparent(c));
    }
    // Two triangles per outline step form the fading ring; the modulo joins the last point to the
    // first.
    for (int i = 0; i < n; ++i) {
        int a = first + 2 * i, b = first + 2 * ((i + 1) % n);
        AddTriangle(a, a + 1, b + 1);
        AddTriangle(a, b + 1, b);
    }
    if (!split) {
        // A rounded rectangle is convex, so a fan from its centre covers the inside.
        Vector2 mid = core.center();
        int center = AddVertex(mid, colorAt(mid.y));
        for (int i = 0; i < n; ++i) AddTriangle(center, first + 2 * i, first + 2 * ((i + 1) % n));
        return;
    }
    // Same corner order as Outline, so corner c owns the points from c * perCorner. With 8
    // segments, corner 1 starts at point 9, vertex first + 18.
    const Vector2 innerCorners[4] = {{ix0, iy0}, {ix1, iy0}, {ix1, iy1}, {ix0, iy1}};
    int corner[4];
    for (int c = 0; c < 4; ++c) corner[c] = AddVertex(innerCorners[c], colorAt(innerCorners[c].y));
    const int perCorner = segments + 1;
    for (int c = 0; c < 4; ++c) {
        int start = c * perCorner;
        for (int i = 0; i < segments; ++i)
            AddTriangle(corner[c], first + 2 * (start + i), first + 2 * (start + i + 1));
        // The straight edge to the next corner.
        int last = first + 2 * (start + segments), next = first + 2 * (((c + 1) % 4) * perCorner);
        AddTriangle(corner[c], last, next);
        AddTriangle(corner[c], next, corner[(c + 1) % 4]);
    }
}

// The added half blur cancels what FillRoundedRect takes off for the feather: radius 8 with blur
// 10 passes 13 and gets a solid core of radius 8, fading out 5 pixels beyond the edge.
void Painter::Shadow(const Rect& r, float radius, float blur, Color32 c) {
    FillRoundedRect(r, radius + blur * 0.5f, c, c, std::max(1.0f, blur));
}

void Painter::StrokeRoundedRect(const Rect& r, float radius, float width, Color32 c) {
    if (width <= 0 || c.a == 0) return;
    // Strokes from both sides would meet and leave no hole, so the shape is filled instead.
    if (width * 2 >= std::min(r.width, r.height)) {
        FillRoundedRect(r, radius, c, c);
        return;
    }
    if (DrawCachedShape(r, {r.width, r.height, radius, 1, width, c, c})) return;
    BeginBatch(nullptr);
    int segments = SegmentsFor(radius + 1);
    // Both outlines use the same segment count, so point i of one faces point i of the other. At
    // width 4 the solid band runs from 0.5 to 3.5 pixels inside the edge, with a 1 pixel fade on
    // either side.
    Outline(Inset(r, 0.5f), std::max(0.0f, radius - 0.5f), segments, _points, _normals);
    Outline(Inset(r, width - 0.5f), std::max(0.0f, radius - width + 0.5f), segments, _points2, _normals2);
    int first = static_cast<int>(_vertices.size());
    int n = static_cast<int>(_points.size());
    for (int i = 0; i < n; ++i) {
        AddVertex(_points[i] + _normals[i], Transparent(c));
        AddVertex(_points[i], c);
        AddVertex(_points2[i], c);
        AddVertex(_points2[i] - _normals[i], Transparent(c));
    }
    // Four vertices per point give three bands: outer fade, solid stroke, inner fade.
    for (int i = 0; i < n; ++i) {
        int a = first + 4 * i, b = first + 4 * ((i + 1) % n);
        for (int k = 0; k < 3; ++k) {
            AddTriangle(a + k, a + k + 1, b + k + 1);
            AddTriangle(a + k, b + k + 1, b + k);
        }
    }
}

void Painter::FillPie(const Rect& r, float startDeg, float sweepDeg, Color32 c) {
    if (r.width <= 0 || r.height <= 0 || c.a == 0 || std::fabs(sweepDeg) < 0.01f) return;
    BeginBatch(nullptr);
    sweepDeg = std::clamp(sweepDeg, -360.0f, 360.0f);
    Vector2 ctr = r.center();
    float rx = r.width * 0.5f, ry = r.height * 0.5f;
    // Steps span at most 5 degrees, so a 90 degree sweep takes 18.
    int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweepDeg) / 5.0f)));
    int center = AddVertex(ctr, c);
    int first = static_cast<int>(_vertices.size());
    // Runs to steps inclusive, so the arc has both its ends and needs no wrap-around. Only the
    // curved edge gets a fading ring; the two straight sides do not.
    for (int i = 0; i <= steps; ++i) {
        float a = (startDeg + sweepDeg * i / steps) * kPi / 180;
        Vector2 d{std::cos(a), -std::sin(a)};
        AddVertex({ctr.x + d.x * (rx - 0.5f), ctr.y + d.y * (ry - 0.5f)}, c);
        AddVertex({ctr.x + d.x * (rx + 0.5f), ctr.y + d.y * (ry + 0.5f)}, Transparent(c));
    }
    for (int i = 0; i < steps; ++i) {
        int a = first + 2 * i, b = a + 2;
        AddTriangle(center, a, b);
        AddTriangle(a, a + 1, b + 1);
        AddTriangle(a, b + 1, b);
    }
}

void Painter::FillRadialTextured(const Texture& t, const Rect& uv, const Rect& r, float startDeg,
                                 float sweepDeg, Color32 tint) {
    if (r.width <= 0 || r.height <= 0 || tint.a == 0 || std::fabs(sweepDeg) < 0.01f) return;
    BeginBatch(&t);
    sweepDeg = std::clamp(sweepDeg, -360.0f, 360.0f);
    Vector2 ctr = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    auto uvAt = [&](Vector2 p) {
        return Vector2{uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height};
    };
    // Follows the ray at this angle to the nearer of the side and the top or bottom. The huge
    // value rules out an edge the ray runs parallel to.
    auto boundary = [&](float deg) {
        float a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
        float k = std::min(std::fabs(c) > 1e-6f ? hw / std::fabs(c) : 1e30f,
                           std::fabs(s) > 1e-6f ? hh / std::fabs(s) : 1e30f);
        return Vector2{ctr.x + c * k, ctr.y - s * k};
    };
    // Between the rectangle's corners the boundary is straight, so the corners and the
    // two ends are the only points the fan needs.
    float corner = std::atan2(hh, hw) * 180 / kPi;
    const float corners[4] = {corner, 180 - corner, 180 + corner, 360 - corner};
    float angles[8];
    int count = 0;
    angles[count++] = startDeg;
    float dir = sweepDeg > 0 ? 1.0f : -1.0f;
    // Corners crossed by the sweep, in sweep order (a full turn crosses each once).
    float rel[4];
    // Degrees from the start to each corner, measured along the sweep. For a square, start 90 and
    // sweep -90 give 45, 135, 225 and 315; only 45 lies inside the sweep, so the fan uses angles
    // 90, 45 and 0.
    for (int i = 0; i < 4; ++i) rel[i] = std::fmod((corners[i] - startDeg) * dir + 720.0f, 360.0f);
    std::sort(rel, rel + 4);
    for (int turn = 0; turn < 2; ++turn)
        for (float r0 : rel) {
            float d = r0 + 360.0f * turn;
            // Corners that coincide with an end are left out, as they would add an empty triangle.
            // The count limit reserves the last slot for the end angle.
            if (d > 0.01f && d < std::fabs(sweepDeg) - 0.01f && count < 7)
                angles[count++] = startDeg + dir * d;
        }
    angles[count++] = startDeg + sweepDeg;

    int center = AddVertex(ctr, tint, uvAt(ctr));
    int first = static_cast<int>(_vertices.size());
    for (int i = 0; i < count; ++i) {
        Vector2 p = boundary(angles[i]);
        AddVertex(p, tint, uvAt(p));
    }
    for (int i = 0; i + 1 < count; ++i) AddTriangle(center, first + i, first + i + 1);
}

void Painter::FillEllipseTextured(const Texture& t, const Rect& uv, const Rect& r, Color32 tint) {
    if (r.width <= 0 || r.height <= 0 || tint.a == 0) return;
    BeginBatch(&t);
    const Vector2 ctr = r.center();
    const float rx = r.width * 0.5f, ry = r.height * 0.5f;
    // Clamped because the fading ring reaches half a pixel outside the rectangle and would
    // otherwise sample beyond the region.
    auto uvAt = [&](Vector2 p) {
        return Vector2{uv.x + std::clamp((p.x - r.x) / r.width, 0.0f, 1.0f) * uv.width,
                       uv.y + std::clamp((p.y - r.y) / r.height, 0.0f, 1.0f) * uv.height};
    };
    const int steps = std::clamp(static_cast<int>(std::max(rx, ry)), 24, 128);
    const int center = AddVertex(ctr, tint, uvAt(ctr));
    const int first = static_cast<int>(_vertices.size());
    for (int i = 0; i <= steps; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
        const Vector2 d{std::cos(a), -std::sin(a)};
        const Vector2 in{ctr.x + d.x * (rx - 0.5f), ctr.y + d.y * (ry - 0.5f)};
        const Vector2 out{ctr.x + d.x * (rx + 0.5f), ctr.y + d.y * (ry + 0.5f)};
        AddVertex(in, tint, uvAt(in));
        AddVertex(out, Transparent(tint), uvAt(out));
    }
    for (int i = 0; i < steps; ++i) {
        const int a = first + 2 * i, b = a + 2;
        AddTriangle(center, a, b);
        AddTriangle(a, a + 1, b + 1);
        AddTriangle(a, b + 1, b);
    }
}

// Lays a 4 by 4 grid of vertices over the target. Corners keep their scaled size, edges stretch
// one way and the middle both ways.
void Painter::DrawSliced(const Texture& t, const Rect& s, const SpriteBorder& border, float borderScale,
                         const Rect& r, Color32 tint) {
    if (t.width() <= 0 || r.width <= 0 || r.height <= 0) return;
    BeginBatch(&t);
    float l = border.left * borderScale, rt = border.right * borderScale;
    float tp = border.top * borderScale, bt = border.bottom * borderScale;
    // Borders wider than the target shrink together.
    if (l + rt > r.width) {
        // Borders of 20 and 30 in a width of 25 are halved to 10 and 15. The texture coordinates
        // still span the full borders, so they are squeezed, not cropped.
        float k = r.width / (l + rt);
        l *= k;
        rt *= k;
    }
    if (tp + bt > r.height) {
        float k = r.height / (tp + bt);
        tp *= k;
        bt *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
    const float ys[4] = {r.y, r.y + tp, r.yMax() - bt, r.yMax()};
    const float us[4] = {s.x, s.x + border.left, s.xMax() - border.right, s.xMax()};
    const float vs[4] = {s.y, s.y + border.top, s.yMax() - border.bottom, s.yMax()};
    int first = static_cast<int>(_vertices.size());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) AddVertex({xs[i], ys[j]}, tint, {us[i] / t.width(), vs[j] / t.height()});
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // A grid row holds 4 vertices, so a + 4 is directly below a and a + 5 is the opposite
            // corner of the cell.
            int a = first + j * 4 + i;
            AddTriangle(a, a + 1, a + 5);
            AddTriangle(a, a + 5, a + 4);
        }
    }
}

void Painter::DrawTexture(const Texture& t, const TextureDraw& d) {
    Flush();
    _backend.DrawTexture(t, d);
}

// Waiting triangles belong to the old clip and are sent before it changes. Intersecting with the
// current clip means a nested one can only shrink the area.
void Painter::PushClip(const Rect& clip) {
    Flush();
    Rect c = _clips.empty() ? clip : Rect::Intersect(clip, _clips.back());
    _clips.push_back(c);
    _backend.SetClip(&_clips.back());
}

// Restores the enclosing clip, or the whole output once the stack is empty; an extra pop is
// harmless to the stack.
void Painter::PopClip() {
    Flush();
    if (!_clips.empty()) _clips.pop_back();
    _backend.SetClip(_clips.empty() ? nullptr : &_clips.back());
}

}  // namespace carrom
