// The wooden board: plywood playing surface, dark mitred frame, the printed lines
// (baselines with their end circles, centre circles and star, corner arrows) and the pockets.
#include <algorithm>
#include <cmath>
#include <vector>

#include "art/ArtNames.h"
#include "art/ArtParts.h"
#include "art/Canvas.h"
#include "art/Noise.h"

namespace carrom::art {

namespace {

constexpr float kS = kBoardPixels / (2 * kBoardHalf);  // pixels per unit
constexpr float kC = kBoardPixels / 2.0f;
constexpr float kInvS = 1.0f / kS;
float Px(float u) { return kC + u * kS; }
float Py(float v) { return kC - v * kS; }

const Color kPly = Hex(0xEFD3A0);
const Color kPlyDark = Hex(0xC9995C);
const Color kFrame = Hex(0x5B2A14);
const Color kFrameDark = Hex(0x2A1007);
const Color kFrameLight = Hex(0x8A4A26);
const Color kInk = Hex(0x2B170C, 0.88f);
const Color kRed = Hex(0xB3231D);

// A slowly varying function sampled on a coarse grid over the board and read back with
// bilinear interpolation: the broad swirls of the grain cost a few thousand noise calls
// instead of one per pixel.
class Grid {
public:
    template <typename Fn>
    explicit Grid(Fn&& fn) {
        for (int j = 0; j <= kN; ++j)
            for (int i = 0; i <= kN; ++i)
                _v[j * (kN + 1) + i] = fn(-kBoardHalf + 2 * kBoardHalf * i / kN, -kBoardHalf + 2 * kBoardHalf * j / kN);
    }
    float operator()(float u, float v) const {
        constexpr float k = kN / (2 * kBoardHalf);
        const float gx = std::clamp((u + kBoardHalf) * k, 0.0f, static_cast<float>(kN));
        const float gy = std::clamp((v + kBoardHalf) * k, 0.0f, static_cast<float>(kN));
        const int i = std::min(static_cast<int>(gx), kN - 1), j = std::min(static_cast<int>(gy), kN - 1);
        const float tx = gx - i, ty = gy - j;
        const float* r0 = &_v[j * (kN + 1) + i];
        const float* r1 = r0 + kN + 1;
        return (r0[0] + (r0[1] - r0[0]) * tx) * (1 - ty) + (r1[0] + (r1[1] - r1[0]) * tx) * ty;
    }

private:
    static constexpr int kN = 96;
    float _v[(kN + 1) * (kN + 1)];
};

struct Grain {
    Grid plyWarp{[](float u, float v) { return Fbm(u * 0.22f, v * 0.55f, 3, 11u); }};
    Grid plyBlotch{[](float u, float v) { return ValueNoise(u * 0.7f, v * 0.7f, 31u); }};
    Grid sideWarp{[](float u, float v) { return Fbm(v * 0.35f, u * 2.0f, 3, 41u); }};
    Grid endWarp{[](float u, float v) { return Fbm(u * 0.35f, v * 2.0f, 3, 43u); }};
};

Color Plywood(const Grain& g, float u, float v) {
    // Rotary-cut veneer: broad wavy bands along x, thin dark latewood lines, fine fibres.
    const float t = v * 1.9f + g.plyWarp(u, v) * 4.2f;
    const float band = Fract(t);
    const float b2 = band * band, late = b2 * b2 * b2 * band;
    const float fibre = ValueNoise(u * 2.2f, v * 46.0f, 23u);
    const float k = 0.10f * band + 0.45f * late + 0.16f * fibre + 0.10f * g.plyBlotch(u, v);
    Color c = Mix(kPly, kPlyDark, Clamp01(k * 0.75f));
    // Lacquer: a little brighter towards the middle.
    constexpr float kInvSurface2 = 1.0f / (kSurfaceHalf * kSurfaceHalf);
    const float r2 = (u * u + v * v) * kInvSurface2;
    return Shade(c, 1.0f + 0.05f * (1 - r2) - 0.04f * r2 * std::sqrt(r2));
}

Color FrameWood(const Grain& g, float u, float v) {
    const bool sides = std::fabs(u) > std::fabs(v);
    const float along = sides ? v : u, across = sides ? u : v;
    const float t = across * 7.5f + (sides ? g.sideWarp(u, v) : g.endWarp(u, v)) * 5.0f;
    const float band = Fract(t);
    const float fibre = ValueNoise(along * 3.0f, across * 60.0f, sides ? 47u : 53u);
    Color c = Mix(kFrame, kFrameDark, Clamp01(0.55f * band * band * band + 0.35f * fibre));
    c = Mix(c, kFrameLight, 0.22f * Smoothstep(0.6f, 0.95f, fibre) * (1 - band));
    // Rounded outer edge and the lip above the playing surface.
    const float m = std::max(std::fabs(u), std::fabs(v));
    const float outer = kBoardHalf - m, inner = m - kSurfaceHalf;
    c = Shade(c, 1.0f + 0.35f * Smoothstep(0.09f, 0.03f, outer) * Smoothstep(0.0f, 0.03f, outer));
    c = Shade(c, 0.55f + 0.45f * Smoothstep(0.0f, 0.035f, outer));
    c = Shade(c, 1.0f + 0.30f * Smoothstep(0.07f, 0.02f, inner));
    c = Shade(c, 0.6f + 0.4f * Smoothstep(0.0f, 0.015f, inner));
    // Mitre joint along the diagonal.
    const float mitre = std::fabs(std::fabs(u) - std::fabs(v)) * kS / 1.4142f;
    return Shade(c, 1.0f - 0.45f * Cover(mitre - 0.6f));
}

void Base(Canvas& cv) {
    const Grain grain;
    cv.PaintAll([&](float x, float y) {
        const float u = (x - kC) * kInvS, v = (kC - y) * kInvS;
        const float m = std::max(std::fabs(u), std::fabs(v));
        const float edge = (m - kSurfaceHalf) * kS;  // px, negative on the surface
        Color c;
        if (edge < -1) {
            c = Plywood(grain, u, v);
            // The frame's shadow on the surface.
            if (edge > -0.5f * kS) c = Shade(c, 1.0f - 0.28f * std::exp(edge * (1.0f / (0.10f * kS))));
        } else if (edge > 1) {
            c = FrameWood(grain, u, v);
        } else {
            c = Mix(FrameWood(grain, u, v), Plywood(grain, u, v), Cover(edge));
        }
        // Rounded outer corners.
        const float d = SdRoundBox(x, y, kC, kC, kC, kC, 0.28f * kS);
        c.a = Cover(d);
        return c;
    });
}

void Segment(Canvas& cv, float u0, float v0, float u1, float v1, float halfWidth, Color c) {
    const float ax = Px(u0), ay = Py(v0), bx = Px(u1), by = Py(v1), hw = halfWidth * kS;
    cv.Paint(std::min(ax, bx) - hw - 2, std::min(ay, by) - hw - 2, std::max(ax, bx) + hw + 2,
             std::max(ay, by) + hw + 2, [&](float x, float y) {
                 return WithAlpha(c, c.a * Cover(SdSegment(x, y, ax, ay, bx, by) - hw));
             });
}

void Ring(Canvas& cv, float u, float v, float r, float halfWidth, Color c) {
    const float cx = Px(u), cy = Py(v), rp = r * kS, hw = halfWidth * kS, e = rp + hw + 2;
    cv.Paint(cx - e, cy - e, cx + e, cy + e,
             [&](float x, float y) { return WithAlpha(c, c.a * Cover(SdRing(x, y, cx, cy, rp, hw))); });
}

void Disc(Canvas& cv, float u, float v, float r, Color c) {
    const float cx = Px(u), cy = Py(v), rp = r * kS, e = rp + 2;
    cv.Paint(cx - e, cy - e, cx + e, cy + e, [&](float x, float y) {
        // A printed disc: slightly lighter towards its middle, like ink on wood.
        const float t = Len(x - cx, y - cy) / rp;
        return WithAlpha(Shade(c, 1.08f - 0.12f * t * t), c.a * Cover(SdCircle(x, y, cx, cy, rp)));
    });
}

// An arc of a circle from angle a0 to a1 (radians, counter-clockwise in world terms).
void Arc(Canvas& cv, float u, float v, float r, float a0, float a1, float halfWidth, Color c) {
    const float cx = Px(u), cy = Py(v), rp = r * kS, hw = halfWidth * kS, e = rp + hw + 2;
    const float mid = (a0 + a1) / 2, half = (a1 - a0) / 2;
    const float e0x = cx + rp * std::cos(a0), e0y = cy - rp * std::sin(a0);
    const float e1x = cx + rp * std::cos(a1), e1y = cy - rp * std::sin(a1);
    cv.Paint(cx - e, cy - e, cx + e, cy + e, [&](float x, float y) {
        float ang = std::atan2(cy - y, x - cx) - mid;
        ang = std::remainder(ang, 2 * static_cast<float>(M_PI));
        float d = std::fabs(ang) <= half ? std::fabs(Len(x - cx, y - cy) - rp)
                                         : std::min(Len(x - e0x, y - e0y), Len(x - e1x, y - e1y));
        return WithAlpha(c, c.a * Cover(d - hw));
    });
}

void Lines(Canvas& cv) {
    constexpr float lw = 0.017f;  // half line width, units
    constexpr float gap = 0.32f;  // half distance between the two baselines = end-circle radius
    constexpr float endX = 2.45f;
    // Four sides: the bottom side's figures turned by 0, 90, 180, 270 degrees.
    for (int k = 0; k < 4; ++k) {
        auto rot = [k](float x, float y) {
            for (int i = 0; i < k; ++i) {
                float t = x;
                x = -y;
                y = t;
            }
            return std::pair{x, y};
        };
        for (float off : {-gap, gap}) {
            auto [ax, ay] = rot(-endX, -kBaselineY + off);
            auto [bx, by] = rot(endX, -kBaselineY + off);
            Segment(cv, ax, ay, bx, by, lw, kInk);
        }
        for (float sx : {-endX, endX}) {
            auto [cx, cy] = rot(sx, -kBaselineY);
            Disc(cv, cx, cy, gap - 0.075f, kRed);
            Ring(cv, cx, cy, gap, lw, kInk);
        }
    }
    // Corner arrows: from near the centre towards each pocket, head at the pocket end.
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const float dx = sx * 0.70710678f, dy = sy * 0.70710678f;
            const float t0 = 1.75f, t1 = 4.62f, head = 0.30f, wing = 0.15f;
            Segment(cv, dx * t0, dy * t0, dx * (t1 - 0.05f), dy * (t1 - 0.05f), lw, kInk);
            const float tipX = Px(dx * t1), tipY = Py(dy * t1);
            const float bx = dx * (t1 - head), by = dy * (t1 - head);
            const float pts[6] = {tipX, tipY, Px(bx - dy * wing), Py(by + dx * wing), Px(bx + dy * wing),
                                  Py(by - dx * wing)};
            cv.Paint(tipX - 0.5f * kS, tipY - 0.5f * kS, tipX + 0.5f * kS, tipY + 0.5f * kS,
                     [&](float x, float y) { return WithAlpha(kInk, kInk.a * Cover(SdPolygon(x, y, pts, 3))); });
            // The arc across the arrow's inner end, open towards the pocket.
            const float a = std::atan2(dy, dx);
            Arc(cv, dx * (t0 + 0.30f), dy * (t0 + 0.30f), 0.30f, a + 1.9f, a + 2 * static_cast<float>(M_PI) - 1.9f,
                lw, kInk);
        }
    // Centre: the big circle, a star and the queen's circle.
    const float cx = Px(0), cy = Py(0);
    const float starR = 0.80f * kS;
    const Star star(cx, cy, starR, 8, 0.48f, static_cast<float>(M_PI) / 8);
    cv.Paint(cx - starR - 4, cy - starR - 4, cx + starR + 4, cy + starR + 4, [&](float x, float y) {
        const float d = star.Sd(x, y);
        const float fill = 0.22f * Cover(d);
        const float line = Cover(std::fabs(d) - lw * kS);
        Color c = WithAlpha(kRed, fill);
        return Mix(c, kInk, line * 0.9f);
    });
    Ring(cv, 0, 0, 0.95f, lw, kInk);
    Ring(cv, 0, 0, 0.88f, lw * 0.6f, WithAlpha(kRed, 0.8f));
    Ring(cv, 0, 0, 0.36f, lw, kInk);
}

void Pockets(Canvas& cv) {
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const float cx = Px(sx * kPocketCentre), cy = Py(sy * kPocketCentre), r = kPocketRadius * kS;
            const float e = r + 0.12f * kS;
            cv.Paint(cx - e, cy - e, cx + e, cy + e, [&](float x, float y) {
                const float d = SdCircle(x, y, cx, cy, r);
                if (d > 0) {  // the shadow of the hole's edge around it
                    const float s = 1 - Smoothstep(0, 0.09f * kS, d);
                    return Color{0.05f, 0.02f, 0.0f, 0.45f * s * s};
                }
                const float t = Len(x - cx, y - cy) / r;
                Color c = Mix(Hex(0x020202), Hex(0x1E1712), t * t * t);
                // The lip of the hole catches a little light.
                c = Mix(c, Hex(0x4A3322), 0.55f * Smoothstep(-3.5f, -1.2f, d));
                c.a = Cover(d);
                return c;
            });
        }
}

}  // namespace

void AddBoard(ArtLibrary& lib) {
    Canvas cv(kBoardPixels, kBoardPixels);
    Base(cv);
    Lines(cv);
    Pockets(cv);
    lib.Add({Board, cv.ToImage(), kS, {0, 0, 0, 0}});
}

}  // namespace carrom::art
