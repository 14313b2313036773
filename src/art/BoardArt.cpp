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

const Color kPly = Hex(0xEFD3A0);
const Color kPlyDark = Hex(0xC9995C);
const Color kFrame = Hex(0x5B2A14);
const Color kFrameDark = Hex(0x2A1007);
const Color kFrameLight = Hex(0x8A4A26);
const Color kInk = Hex(0x2B170C, 0.88f);
const Color kRed = Hex(0xB3231D);

// Slowly varying fields sampled on a coarse grid over the board and read back with bilinear
// interpolation: the broad swirls of the grain cost a few thousand noise calls instead of
// several per pixel.
struct Fields {
    float plyWarp, blotch, sideWarp, endWarp;
};

class Grid {
public:
    Grid() {
        for (int j = 0; j <= kN; ++j)
            for (int i = 0; i <= kN; ++i) {
                const float u = -kBoardHalf + 2 * kBoardHalf * i / kN,
                            v = -kBoardHalf + 2 * kBoardHalf * j / kN;
                _f[j * (kN + 1) + i] = {Fbm(u * 0.22f, v * 0.55f, 3, 11u),
                                        ValueNoise(u * 0.7f, v * 0.7f, 31u), Fbm(v * 0.35f, u * 2.0f, 3, 41u),
                                        Fbm(u * 0.35f, v * 2.0f, 3, 43u)};
            }
    }
    Fields operator()(float u, float v) const {
        constexpr float k = kN / (2 * kBoardHalf);
        const float gx = std::clamp((u + kBoardHalf) * k, 0.0f, kN - 1e-3f);
        const float gy = std::clamp((v + kBoardHalf) * k, 0.0f, kN - 1e-3f);
        const int i = static_cast<int>(gx), j = static_cast<int>(gy);
        const float tx = gx - i, ty = gy - j;
        const Fields& a = _f[j * (kN + 1) + i];
        const Fields& b = (&a)[1];
        const Fields& c = (&a)[kN + 1];
        const Fields& d = (&a)[kN + 2];
        auto lerp = [&](float fa, float fb, float fc, float fd) {
            return (fa + (fb - fa) * tx) * (1 - ty) + (fc + (fd - fc) * tx) * ty;
        };
        return {lerp(a.plyWarp, b.plyWarp, c.plyWarp, d.plyWarp),
                lerp(a.blotch, b.blotch, c.blotch, d.blotch),
                lerp(a.sideWarp, b.sideWarp, c.sideWarp, d.sideWarp),
                lerp(a.endWarp, b.endWarp, c.endWarp, d.endWarp)};
    }

private:
    static constexpr int kN = 96;
    std::vector<Fields> _f = std::vector<Fields>((kN + 1) * (kN + 1));
};

Color Plywood(const Fields& f, float u, float v) {
    // Rotary-cut veneer: broad wavy bands along x, thin dark latewood lines, fine fibres that
    // follow the bands.
    const float t = v * 1.9f + f.plyWarp * 4.2f;
    const float band = Fract(t);
    // Latewood darkens towards the end of each band and falls back softly, never in one
    // pixel step (that would show as jagged lines).
    const float b2 = band * band, late = b2 * b2 * b2 * band * Smoothstep(1.0f, 0.93f, band);
    const float fibre = ValueNoise1(t * 12.0f + u * 0.8f, 23u);
    const float k = 0.10f * band + 0.45f * late + 0.16f * fibre + 0.10f * f.blotch;
    Color c = Mix(kPly, kPlyDark, Clamp01(k * 0.75f));
    // Lacquer: a little brighter towards the middle.
    constexpr float kInvSurface2 = 1.0f / (kSurfaceHalf * kSurfaceHalf);
    const float r2 = (u * u + v * v) * kInvSurface2;
    return Shade(c, 1.0f + 0.05f * (1 - r2) - 0.04f * r2 * std::sqrt(r2));
}

// The frame's grain, running along each side.
Color FrameGrain(const Fields& f, float u, float v) {
    const bool sides = std::fabs(u) > std::fabs(v);
    const float along = sides ? v : u, across = sides ? u : v;
    const float t = across * 7.5f + (sides ? f.sideWarp : f.endWarp) * 5.0f;
    const float band = Fract(t);
    const float fibre = ValueNoise1(t * 4.5f + along * 0.6f, sides ? 47u : 53u);
    Color c = Mix(kFrame, kFrameDark, Clamp01(0.55f * band * band * band + 0.35f * fibre));
    return Mix(c, kFrameLight, 0.22f * Smoothstep(0.6f, 0.95f, fibre) * (1 - band));
}

// The board drawn kPixels across: the same picture at any size, its geometry in pixels.
template <int kPixels>
class BoardPicture {
public:
    static constexpr float kS = kPixels / (2 * kBoardHalf);  // pixels per unit

private:
    static constexpr float kC = kPixels / 2.0f;
    static constexpr float kInvS = 1.0f / kS;
    // Widths given in pixels of the full-size board, at this size.
    static constexpr float kPx = kPixels / static_cast<float>(kBoardPixels);
    static float Px(float u) { return kC + u * kS; }
    static float Py(float v) { return kC - v * kS; }

    // The frame's shape, at full resolution: rounded outer edge, the lip above the playing
    // surface, the mitre joints.
    static Color FrameShape(Color c, float u, float v) {
        const float m = std::max(std::fabs(u), std::fabs(v));
        const float outer = kBoardHalf - m, inner = m - kSurfaceHalf;
        c = Shade(c, 1.0f + 0.35f * Smoothstep(0.09f, 0.03f, outer) * Smoothstep(0.0f, 0.03f, outer));
        c = Shade(c, 0.55f + 0.45f * Smoothstep(0.0f, 0.035f, outer));
        c = Shade(c, 1.0f + 0.30f * Smoothstep(0.07f, 0.02f, inner));
        c = Shade(c, 0.6f + 0.4f * Smoothstep(0.0f, 0.015f, inner));
        const float mitre = std::fabs(std::fabs(u) - std::fabs(v)) * (kS / 1.4142f);
        return Shade(c, 1.0f - 0.45f * Cover(mitre - 0.6f * kPx));
    }

    // The wood colours at half resolution on the full-size board (their finest detail is several
    // pixels wide there), at full resolution on a smaller one, read back with bilinear
    // interpolation; edges and lines are drawn at full resolution on top. Only the wood rows
    // behind the full rows [y0, y1) are kept.
    class WoodImage {
    public:
        WoodImage(const Grid& grid, int y0, int y1)
            : _j0(std::max(0, y0 / kStep - 1)),
              _j1(std::min(kN, y1 / kStep + 2)),
              _ply(static_cast<std::size_t>(kN) * (_j1 - _j0)),
              _frame(_ply.size()) {
            constexpr float margin = 4.0f / kS;  // both woods exist a little beyond their edge
            for (int j = _j0; j < _j1; ++j)
                for (int i = 0; i < kN; ++i) {
                    const float x = (i + 0.5f) * kStep, y = (j + 0.5f) * kStep;
                    const float u = (x - kC) * kInvS, v = (kC - y) * kInvS;
                    const float m = std::max(std::fabs(u), std::fabs(v));
                    const Fields f = grid(u, v);
                    const std::size_t at = static_cast<std::size_t>(j - _j0) * kN + i;
                    if (m < kSurfaceHalf + margin) _ply[at] = Plywood(f, u, v);
                    if (m > kSurfaceHalf - margin) _frame[at] = FrameGrain(f, u, v);
                }
        }
        Color Ply(float x, float y) const { return Sample(_ply, x, y); }
        Color Frame(float x, float y) const { return Sample(_frame, x, y); }

    private:
        static constexpr int kStep = kPixels >= kBoardPixels ? 2 : 1;
        static constexpr int kN = kPixels / kStep;
        Color Sample(const std::vector<Color>& img, float x, float y) const {
            const float gx = std::clamp(x * (1.0f / kStep) - 0.5f, 0.0f, kN - 1.001f),
                        gy = std::clamp(y * (1.0f / kStep) - 0.5f, 0.0f, kN - 1.001f);
            const int i = static_cast<int>(gx), j = static_cast<int>(gy);
            const float tx = gx - i, ty = gy - j;
            const Color* p = &img[static_cast<std::size_t>(j - _j0) * kN + i];
            return Mix(Mix(p[0], p[1], tx), Mix(p[kN], p[kN + 1], tx), ty);
        }
        int _j0, _j1;  // wood rows held
        std::vector<Color> _ply, _frame;
    };

    static void Base(Canvas& cv, const Grid& grid) {
        const WoodImage wood(grid, cv.rowBegin(), cv.rowEnd());
        constexpr float cornerR = 0.28f * kS;
        cv.Fill([&](float x, float y) {
            const float u = (x - kC) * kInvS, v = (kC - y) * kInvS;
            const float m = std::max(std::fabs(u), std::fabs(v));
            const float edge = (m - kSurfaceHalf) * kS;  // px, negative on the surface
            Color c;
            if (edge < -1) {
                c = wood.Ply(x, y);
                // The frame's shadow on the surface.
                if (edge > -0.5f * kS) c = Shade(c, 1.0f - 0.28f * std::exp(edge * (1.0f / (0.10f * kS))));
            } else if (edge > 1) {
                c = FrameShape(wood.Frame(x, y), u, v);
            } else {
                c = Mix(FrameShape(wood.Frame(x, y), u, v), wood.Ply(x, y), Cover(edge));
            }
            // Rounded outer corners.
            c.a = 1;
            if (std::fabs(x - kC) > kC - cornerR - 1 && std::fabs(y - kC) > kC - cornerR - 1)
                c.a = Cover(SdRoundBox(x, y, kC, kC, kC, kC, cornerR));
            return c;
        });
    }

    static void Segment(Canvas& cv, float u0, float v0, float u1, float v1, float halfWidth, Color c) {
        const float ax = Px(u0), ay = Py(v0), bx = Px(u1), by = Py(v1), hw = halfWidth * kS, r = hw + 2;
        // Row by row, only across the part of the row the thick line can touch: a long diagonal
        // line would otherwise visit its whole bounding box.
        const int y0 = static_cast<int>(std::min(ay, by) - r),
                  y1 = static_cast<int>(std::max(ay, by) + r) + 1;
        for (int row = y0; row <= y1; ++row) {
            const float yc = row + 0.5f;
            float lo, hi;
            if (std::fabs(by - ay) < 1e-3f) {
                lo = std::min(ax, bx);
                hi = std::max(ax, bx);
            } else {
                const float t0 = Clamp01((yc - r - ay) / (by - ay)), t1 = Clamp01((yc + r - ay) / (by - ay));
                lo = std::min(ax + (bx - ax) * t0, ax + (bx - ax) * t1);
                hi = std::max(ax + (bx - ax) * t0, ax + (bx - ax) * t1);
            }
            cv.Paint(lo - r, static_cast<float>(row), hi + r, row + 1.0f, [&](float x, float y) {
                return WithAlpha(c, c.a * Cover(SdSegment(x, y, ax, ay, bx, by) - hw));
            });
        }
    }

    static void Ring(Canvas& cv, float u, float v, float r, float halfWidth, Color c) {
        const float cx = Px(u), cy = Py(v), rp = r * kS, hw = halfWidth * kS, e = rp + hw + 2;
        cv.Paint(cx - e, cy - e, cx + e, cy + e,
                 [&](float x, float y) { return WithAlpha(c, c.a * Cover(SdRing(x, y, cx, cy, rp, hw))); });
    }

    static void Disc(Canvas& cv, float u, float v, float r, Color c) {
        const float cx = Px(u), cy = Py(v), rp = r * kS, e = rp + 2;
        cv.Paint(cx - e, cy - e, cx + e, cy + e, [&](float x, float y) {
            // A printed disc: slightly lighter towards its middle, like ink on wood.
            const float t = Len(x - cx, y - cy) / rp;
            return WithAlpha(Shade(c, 1.08f - 0.12f * t * t), c.a * Cover(SdCircle(x, y, cx, cy, rp)));
        });
    }

    static void Lines(Canvas& cv) {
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
                const float pts[6] = {tipX,
                                      tipY,
                                      Px(bx - dy * wing),
                                      Py(by + dx * wing),
                                      Px(bx + dy * wing),
                                      Py(by - dx * wing)};
                cv.Paint(tipX - 0.5f * kS, tipY - 0.5f * kS, tipX + 0.5f * kS, tipY + 0.5f * kS,
                         [&](float x, float y) {
                             return WithAlpha(kInk, kInk.a * Cover(SdPolygon(x, y, pts, 3)));
                         });
                // A small ring closing the arrow's inner end.
                Ring(cv, dx * (t0 - 0.09f), dy * (t0 - 0.09f), 0.09f, lw, kInk);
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

    static void Pockets(Canvas& cv) {
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const float cx = Px(sx * kPocketCentre), cy = Py(sy * kPocketCentre), r = kPocketRadius * kS;
                const float e = r + 0.14f * kS;
                cv.Paint(cx - e, cy - e, cx + e, cy + e, [&](float x, float y) {
                    const float d = SdCircle(x, y, cx, cy, r);
                    if (d > 0) {  // the shadow of the hole's edge around it
                        const float s = 1 - Smoothstep(0, 0.11f * kS, d);
                        return Color{0.06f, 0.03f, 0.01f, 0.5f * s * s};
                    }
                    const float dx = (x - cx) / r, dy = (y - cy) / r, t = Len(dx, dy);
                    // Depth: black at the bottom of the hole, its wall lit where it faces the upper left.
                    Color c = Mix(Hex(0x000000), Hex(0x2A1E16), Smoothstep(0.45f, 1.0f, t));
                    const float wall = Smoothstep(0.6f, 1.0f, t) * Clamp01(0.5f + 0.7f * (dx + dy) * 0.7071f);
                    c = Mix(c, Hex(0x5A4030), 0.6f * wall);
                    // A brass rim around the mouth.
                    const float rim = Cover(std::fabs(d + 2.2f * kPx) - 1.6f * kPx);
                    c = Mix(c, Mix(Hex(0x8A6A3A), Hex(0xE0C080), Clamp01(0.5f - 0.6f * (dx + dy) * 0.7071f)),
                            rim);
                    c.a = Cover(d);
                    return c;
                });
            }
    }

public:
    static PixelImage Draw() {
        PixelImage image;
        image.width = image.height = kPixels;
        image.rgba.resize(static_cast<std::size_t>(kPixels) * kPixels * 4);
        const Grid grid;
        // In bands of rows: the float canvas of the whole board would take 16 MB for a moment.
        constexpr int kBand = 64;
        for (int y0 = 0; y0 < kPixels; y0 += kBand) {
            Canvas cv(kPixels, kPixels, y0, y0 + kBand);
            Base(cv, grid);
            Lines(cv);
            Pockets(cv);
            cv.WriteRows(image);
        }
        return image;
    }
};

}  // namespace

PixelImage BoardImage() {
    return BoardPicture<kBoardPixels>::Draw();
}

void AddBoard(ArtLibrary& lib) {
    // Each drawn when first asked for: the boot screen shows only the small one.
    lib.AddDrawn(Board, BoardPicture<kBoardPixels>::kS, [] { return BoardImage(); });
    lib.AddDrawn(BoardSmall, BoardPicture<kBoardSmallPixels>::kS,
                 [] { return BoardPicture<kBoardSmallPixels>::Draw(); });
}

}  // namespace carrom::art
