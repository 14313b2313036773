// Coins, the queen and the striker skins. Pieces spin with the physics, so their shading is
// radially symmetric (a dome, a bevelled rim, carved rings); the light that should not turn
// with them is the separate gloss sprite.
#include <algorithm>
#include <cmath>
#include <vector>

#include "art/ArtNames.h"
#include "art/ArtParts.h"
#include "art/Canvas.h"
#include "art/Noise.h"

namespace carrom::art {

namespace {

// Paints the round game pieces pixel by pixel and registers them in the ArtLibrary. Coin and the
// Striker functions pass a colour function to Disc, which sizes the canvas, calls it for pixels
// inside or just outside the circle, then adds the rim and the soft edge. Those functions layer
// colours from bottom to top with Mix, so the order of their lines decides what covers what.
// Shadow, Gloss and DashedRing bypass Disc and paint canvases of their own. AddPieces hands over
// closures, while AddStrikers has its images painted before it returns.
constexpr float kPi = 3.14159265f;

// Rounds up half the size and doubles it, so the side is even and the centre lies at a whole
// coordinate. The extra 1.5 pixels leave room for the soft edge: a radius of 40 gives ceil(41.5) =
// 42 and a side of 84.
int CanvasFor(float radiusPx) {
    return 2 * static_cast<int>(std::ceil(radiusPx + 1.5f));
}

// Draws a round piece: body(dx, dy, t, angle) gives the colour at offset (dx, dy) pixels from
// the centre, t = distance / radius; then the rim bevel and the anti-aliased edge.
template <typename Body>
PixelImage Disc(float radiusPx, Body&& body, float bevel = 1.0f) {
    const int n = CanvasFor(radiusPx);
    Canvas cv(n, n);
    const float c = n / 2.0f;
    cv.PaintAll([&](float x, float y) {
        const float dx = x - c, dy = y - c;
        const float dist = Len(dx, dy);
        const float d = dist - radiusPx;
        if (d > 1) return Color{};
        const float t = dist / radiusPx;
        Color col = body(dx, dy, t, FastAtan2(dy, dx));
        // Rim: a bright rounded band, then the edge falling away into shadow.
        const float band = Smoothstep(0.86f, 0.91f, t) * (1 - Smoothstep(0.93f, 0.97f, t));
        // With bevel 1 the band is full between t = 0.91 and 0.93 and brightens by a factor of
        // 1.22; the shadow starts at 0.95 and reaches 0.62 at the edge.
        col = Shade(col, 1.0f + 0.22f * bevel * band);
        col = Shade(col, 1.0f - 0.38f * bevel * Smoothstep(0.95f, 1.0f, t));
        // Multiplying keeps the alpha chosen by body, such as the 0.94 of StrikerPhantom, and
        // fades it across the edge.
        col.a *= Cover(d);
        return col;
    });
    return cv.ToImage();
}

// A carved ring at radius g (fraction of the radius): a dark groove with a lit far wall.
Color Groove(Color c, float t, float radiusPx, float g, Color dark, Color light, float strength = 1.0f) {
    const float px = (t - g) * radiusPx;  // pixels from the groove's centre line
    const float dk = Cover(std::fabs(px) - 0.8f, 1.2f);
    // The lit wall is centred 1.9 pixels outside the groove's line and spans roughly 1.3 to 2.5
    // pixels. It is mixed in last, so it wins where the two soft edges meet.
    const float lt = Cover(std::fabs(px - 1.9f) - 0.6f, 1.2f);
    c = Mix(c, dark, 0.75f * strength * dk);
    return Mix(c, light, 0.55f * strength * lt);
}

struct CoinLook {
    Color centre, rim, grooveDark, grooveLight;
    float grain;
};

// The colour-blind marks, each a different shape so that greyscale alone tells them apart.
enum class Mark { None, Dot, Ring, BigStar };

// BigStar takes effect only together with queenStar, as it enlarges and recolours that star; Dot
// and Ring are painted over the finished coin.
PixelImage Coin(const CoinLook& k, bool queenStar, std::uint32_t seed, Mark mark = Mark::None) {
    const float r = kCoinRadius * kPiecePixelsPerUnit;
    const bool big = mark == Mark::BigStar;
    const Star star(0, 0, (big ? 0.6f : 0.36f) * r, 5, big ? 0.42f : 0.45f);
    return Disc(r, [&](float dx, float dy, float t, float) {
        Color c = Mix(k.centre, k.rim, t * t);
        c = Shade(c, 1.0f + k.grain * (ValueNoise(dx * 0.15f, dy * 0.9f, seed) - 0.5f));
        c = Groove(c, t, r, 0.76f, k.grooveDark, k.grooveLight);
        c = Groove(c, t, r, 0.52f, k.grooveDark, k.grooveLight, 0.8f);
        if (queenStar) {
            const float d = star.Sd(dx, dy);
            Color gold = Mix(Hex(0xFFE08A), Hex(0xD9A232), Clamp01(t * 2.5f));
            if (big) gold = Mix(Hex(0xFFF6D8), Hex(0xFFD866), Clamp01(t * 2.0f));
            c = Mix(c, gold, Cover(d));
            // The big star's outline is wide and dark so its points read against any body.
            c = Mix(c, Hex(big ? 0x201000 : 0x7A4A00),
                    (big ? 0.9f : 0.5f) * Cover(std::fabs(d) - (big ? 1.6f : 0.5f)));
        } else {
            c = Groove(c, t, r, 0.22f, k.grooveDark, k.grooveLight, 0.6f);
        }
        // The dot fills t below 0.30 and the ring spans 0.39 to 0.61. Multiplying by r turns these
        // fractions into pixels, so the edges are as soft as the others.
        if (mark == Mark::Dot) c = Mix(c, Hex(0x231E1A), Cover((t - 0.30f) * r));
        if (mark == Mark::Ring) c = Mix(c, Hex(0xF4F0E6), Cover((std::fabs(t - 0.5f) - 0.11f) * r));
        return c;
    });
}

// The fade ends 0.26 + 0.11 = 0.37 units from the centre. The canvas is a fixed 112 pixels, so its
// 56-pixel half holds the whole fade only while kPiecePixelsPerUnit is at most about 151.
PixelImage Shadow() {
    const int n = 112;
    Canvas cv(n, n);
    const float c = n / 2.0f, core = 0.26f * kPiecePixelsPerUnit, blur = 0.11f * kPiecePixelsPerUnit;
    cv.PaintAll([&](float x, float y) {
        const float d = Len(x - c, y - c) - core;
        const float s = 1 - Smoothstep(-blur * 0.6f, blur, d);
        return Color{0, 0, 0, 0.55f * s};
    });
    return cv.ToImage();
}

// White with varying alpha, at most 0.42 + 0.10 = 0.52. The mask stops one pixel inside the coin's
// radius so that the light does not spill over the soft edge.
PixelImage Gloss() {
    const float r = kCoinRadius * kPiecePixelsPerUnit;
    const int n = CanvasFor(r);
    Canvas cv(n, n);
    const float c = n / 2.0f;
    cv.PaintAll([&](float x, float y) {
        const float inside = Cover(SdCircle(x, y, c, c, r - 1.0f));
        // A soft crescent of light from the upper left.
        const float hx = (x - (c - 0.30f * r)) / (0.62f * r), hy = (y - (c - 0.36f * r)) / (0.46f * r);
        const float spot = 1 - Smoothstep(0.2f, 1.0f, Len(hx, hy));
        const float lower =
            Smoothstep(0.55f, 1.0f, Len(x - c, y - c) / r) * Smoothstep(-0.2f, 0.8f, (y - c) / r);
        return Color{1, 1, 1, inside * (0.42f * spot + 0.10f * lower)};
    });
    return cv.ToImage();
}

PixelImage DashedRing(float radiusUnits, float halfWidthUnits, int dashes, Color col, float glow) {
    const float r = radiusUnits * kPiecePixelsPerUnit, hw = halfWidthUnits * kPiecePixelsPerUnit;
    const int n = CanvasFor(r + hw + glow);
    Canvas cv(n, n);
    const float c = n / 2.0f;
    cv.PaintAll([&](float x, float y) {
        const float dr = std::fabs(Len(x - c, y - c) - r);
        float dash = 1;
        if (dashes > 0) {
            // Turns the angle into a count of dash periods. As dashes is a whole number, the jump
            // between -pi and pi shifts the count by whole periods and leaves no seam in the ring.
            const float a = FastAtan2(y - c, x - c) / (2 * kPi) * dashes;
            const float f = Fract(a);  // 0..1 within one dash period
            // Distance along the ring to the dash (dashes fill 60 % of the period).
            const float along = std::max(0.0f, std::fabs(f - 0.5f) - 0.3f) * (2 * kPi * r / dashes);
            dash = Cover(along - 0.5f);
        }
        const float core = Cover(dr - hw) * dash;
        const float halo = glow > 0 ? std::exp(-(dr * dr) / (glow * glow)) * 0.5f : 0.0f;
        // Taking the larger of the two instead of their sum keeps alpha at or below col.a. The
        // gaps between dashes keep 40 % of the halo.
        return WithAlpha(col, col.a * std::max(core, halo * (0.4f + 0.6f * dash)));
    });
    return cv.ToImage();
}

// --- striker skins ---

constexpr float kSR = kStrikerRadius * kPiecePixelsPerUnit;

PixelImage StrikerClassic() {
    return Disc(kSR, [](float dx, float dy, float t, float) {
        const float u = dx / kSR, v = dy / kSR;
        const float warp = Fbm(u * 1.2f, v * 3.0f, 3, 101u);
        const float g = v * 5.5f + warp * 3.0f;
        const float band = Fract(g);
        // The sawtooth band makes growth rings: at 0.5 the mix is only about 0.18, near 1 the
        // sixth power lifts it to 0.85, then it drops to 0 for a crisp line.
        Color c = Mix(Hex(0xEDC58C), Hex(0xC08A4E), 0.35f * band + 0.5f * std::pow(band, 6.0f));
        c = Shade(c, 1.0f + 0.05f * (ValueNoise(u * 4, v * 70, 103u) - 0.5f));
        c = Mix(c, Hex(0x6B3A18), Smoothstep(0.80f, 0.84f, t));  // varnished dark edge band
        c = Groove(c, t, kSR, 0.80f, Hex(0x3E200C), Hex(0xF6D9A8));
        c = Groove(c, t, kSR, 0.56f, Hex(0x7A4A22), Hex(0xFBE3B8), 0.8f);
        c = Mix(c, Hex(0x5A2E12), Cover((t - 0.12f) * kSR));
        return c;
    });
}

PixelImage StrikerOcean() {
    return Disc(kSR, [](float dx, float dy, float t, float a) {
        Color c = Mix(Hex(0x1D6FB8), Hex(0x07244D), Smoothstep(0.0f, 1.0f, t));
        const float shimmer = ValueNoise(dx * 0.08f, dy * 0.08f, 201u);
        c = Shade(c, 0.95f + 0.12f * shimmer);
        for (int i = 0; i < 2; ++i) {
            // Eight whole waves fit round the circle, so the line closes where the angle wraps.
            // The two rings sit at 0.64 and 0.38 of the radius.
            const float wr = (0.64f - 0.26f * i) + 0.045f * std::sin(8.0f * a + i * 1.3f);
            const float d = std::fabs(t - wr) * kSR;
            c = Mix(c, Hex(0x63DDF7), Cover(d - (2.2f - 0.6f * i)));
            c = Mix(c, Hex(0xE8FBFF), 0.8f * Cover(std::fabs(t - wr - 0.035f) * kSR - 0.8f));
        }
        c = Mix(c, Hex(0xBFF3FF), Cover((t - 0.10f) * kSR));
        return c;
    });
}

PixelImage StrikerEmber() {
    return Disc(kSR, [](float dx, float dy, float t, float) {
        const float u = dx / kSR, v = dy / kSR;
        Color c = Mix(Hex(0x4A1208), Hex(0x170503), t);
        const float heat = std::exp(-t * t * 2.5f);
        c = Mix(c, Hex(0xC2380E), 0.6f * heat);
        // Glowing cracks where the noise crosses its middle.
        const float n = Fbm(u * 2.6f, v * 2.6f, 3, 301u);
        const float crack = 1 - Smoothstep(0.0f, 0.035f, std::fabs(n - 0.5f));
        c = Mix(c, Mix(Hex(0xFF5A12), Hex(0xFFD27A), heat), crack * (0.55f + 0.45f * heat));
        // Sparks.
        const float spark = Smoothstep(0.82f, 0.9f, ValueNoise(u * 9, v * 9, 307u));
        c = Mix(c, Hex(0xFFE2A0), spark * 0.8f * (1 - t));
        return c;
    });
}

PixelImage StrikerJade() {
    return Disc(kSR, [](float dx, float dy, float t, float) {
        const float u = dx / kSR, v = dy / kSR;
        Color c = Mix(Hex(0x3DBA80), Hex(0x0D5A3A), Smoothstep(0.0f, 1.05f, t));
        const float m = Fbm(u * 1.8f, v * 1.8f, 3, 401u);
        // The sine peaks along slanted stripes that m bends, and the tenth power thins them: a
        // sine of 0.9 contributes only 0.35.
        const float vein = std::pow(std::fabs(std::sin((u * 2.2f + v * 1.1f + m * 5.0f) * kPi)), 10.0f);
        c = Mix(c, Hex(0xCFF7DF), 0.55f * vein);
        c = Shade(c, 0.9f + 0.2f * Fbm(u * 5, v * 5, 2, 409u));
        c = Groove(c, t, kSR, 0.70f, Hex(0x073A24), Hex(0xA9F0C8), 0.7f);
        return c;
    });
}

// Imitates polished metal with two bright lobes on opposite sides. The angle is doubled, so adding
// 1.5 or 1.6 to a shifts the pattern by about half a cycle and makes a part bright where its
// neighbour is dark. The fine noise depends on distance alone, so it forms rings.
Color Gold(float a, float t, float dx, float dy) {
    const float metal = 0.5f + 0.5f * std::cos(2 * a + 0.8f) * (0.6f + 0.4f * t);
    Color c = Mix(Hex(0xA8741A), Hex(0xFFE59A), metal);
    return Shade(c, 1.0f + 0.06f * (ValueNoise(Len(dx, dy) * 1.7f, 0.5f, 503u) - 0.5f));
}

PixelImage StrikerRoyal() {
    const Star star(0, 0, 0.40f * kSR, 8, 0.5f, kPi / 8);
    return Disc(kSR, [&](float dx, float dy, float t, float a) {
        Color c = Mix(Hex(0x7A3FC4), Hex(0x2C0C5E), Smoothstep(0.0f, 0.85f, t));
        const float rays = 0.5f + 0.5f * std::cos(a * 16.0f);
        c = Shade(c, 1.0f + 0.08f * rays * (1 - t));
        c = Mix(c, Gold(a, t, dx, dy), Smoothstep(0.78f, 0.80f, t));  // gold rim
        c = Mix(c, Hex(0x6B4300), 0.6f * Cover(std::fabs(t - 0.79f) * kSR - 0.7f));
        c = Mix(c, Gold(a + 1.5f, t, dx, dy), Cover(std::fabs(t - 0.58f) * kSR - 1.3f));
        const float s = star.Sd(dx, dy);
        c = Mix(c, Gold(a + 0.7f, t * 2, dx, dy), Cover(s));
        c = Mix(c, Hex(0x5A3800), 0.5f * Cover(std::fabs(s) - 0.6f));
        return c;
    });
}

PixelImage StrikerGalaxy() {
    Rng rng(777);
    struct Dot {
        float x, y, r, b;
    };
    std::vector<Dot> stars;
    for (int i = 0; i < 70; ++i) {
        // The square root spreads the stars evenly by area: a draw of 0.25 lands at half the
        // range, which encloses a quarter of the area. The draws must keep their order, or the sky
        // changes.
        const float rr = std::sqrt(rng.Uniform()) * 0.92f * kSR, aa = rng.Range(0, 2 * kPi);
        stars.push_back({rr * std::cos(aa), rr * std::sin(aa), rng.Range(0.5f, 1.6f), rng.Range(0.4f, 1.0f)});
    }
    // Sorted by y so that the binary search below can jump to the rows near a pixel.
    std::sort(stars.begin(), stars.end(), [](const Dot& a, const Dot& b) { return a.y < b.y; });
    return Disc(kSR, [&](float dx, float dy, float t, float a) {
        Color c = Mix(Hex(0x1A1450), Hex(0x05051A), t);
        // A logarithmic spiral with two arms; the floor of 0.02 keeps the logarithm finite at the
        // centre.
        const float phase = 2 * a - std::log(std::max(t, 0.02f)) * 3.2f;
        const float arm = std::pow(0.5f + 0.5f * std::cos(phase), 3.0f);
        const float neb = Fbm(dx * 0.05f, dy * 0.05f, 3, 601u);
        c = Mix(c, Hex(0x8E55FF), 0.55f * arm * neb * (1 - t * 0.6f));
        c = Mix(c, Hex(0xFF6FD8), 0.35f * arm * arm * neb * (1 - t));
        c = Mix(c, Hex(0xFFF1D6), 0.7f * std::exp(-t * t * 40.0f));  // bright core
        // Only stars within 4 rows matter to this pixel: the largest has r = 1.6, a half width of
        // 0.96 plus its soft edge. Much bigger stars would need a wider window here and in the two
        // tests below.
        auto first = std::lower_bound(stars.begin(), stars.end(), dy - 4,
                                      [](const Dot& s, float v) { return s.y < v; });
        for (auto s = first; s != stars.end() && s->y < dy + 4; ++s) {
            const float d = Len(dx - s->x, dy - s->y);
            if (d < 4) c = Mix(c, Hex(0xFFFFFF), s->b * Cover(d - s->r * 0.6f, 1.2f));
        }
        c = Mix(c, Hex(0xC8CCE8), 0.8f * Cover(std::fabs(t - 0.93f) * kSR - 0.8f));
        return c;
    });
}

PixelImage StrikerPhantom() {
    return Disc(
        kSR,
        [](float dx, float dy, float t, float a) {
            const float u = dx / kSR, v = dy / kSR;
            Color c = Mix(Hex(0x1B1D24), Hex(0x050507), t);
            const float w =
                Fbm(u * 1.5f + 0.8f * std::sin(v * 3.0f), v * 1.5f + 0.8f * std::cos(u * 3.0f), 3, 701u);
            c = Mix(c, Hex(0x6E7488), 0.55f * Smoothstep(0.45f, 0.75f, w) * (1 - 0.5f * t));
            // Glass: a bright inner rim and a faint reflected arc.
            c = Mix(c, Hex(0xD8DCEA), 0.7f * Cover(std::fabs(t - 0.90f) * kSR - 0.6f, 1.5f));
            const float arc =
                Cover(std::fabs(t - 0.70f) * kSR - 1.0f, 2.0f) * Smoothstep(0.2f, 1.0f, -std::sin(a + 0.6f));
            c = Mix(c, Hex(0xFFFFFF), 0.35f * arc);
            // Set after the mixes, so the glass gets this alpha whatever they did to it.
            c.a = 0.94f;
            return c;
        },
        0.8f);
}

PixelImage StrikerGold() {
    const Star star(0, 0, 0.30f * kSR, 5, 0.45f);
    return Disc(kSR, [&](float dx, float dy, float t, float a) {
        Color c = Gold(a, t, dx, dy);
        // Brushed concentric finish.
        c = Shade(c, 1.0f + 0.07f * (ValueNoise(t * 90.0f, 0.5f, 801u) - 0.5f));
        c = Groove(c, t, kSR, 0.74f, Hex(0x6B4300), Hex(0xFFF4C8));
        c = Groove(c, t, kSR, 0.48f, Hex(0x6B4300), Hex(0xFFF4C8), 0.8f);
        const float s = star.Sd(dx, dy);
        c = Mix(c, Shade(Gold(a + 1.6f, t, dx, dy), 0.85f), Cover(s));
        c = Mix(c, Hex(0x5A3800), 0.45f * Cover(std::fabs(s) - 0.6f));
        return c;
    });
}

}  // namespace

// The closures copy the looks, so they stay valid after this function returns. Marked versions
// reuse their plain coin's look and seed, which keeps the grain the same under the mark.
void AddPieces(ArtLibrary& lib) {
    const float ppu = kPiecePixelsPerUnit;
    const CoinLook white{Hex(0xFFF8EA), Hex(0xE2D0AC), Hex(0xAE956C), Hex(0xFFFFFF), 0.03f};
    const CoinLook black{Hex(0x3E3430), Hex(0x191311), Hex(0x070504), Hex(0x6A5A52), 0.10f};
    const CoinLook queen{Hex(0xEE3B4A), Hex(0x9A0E1E), Hex(0x5E0610), Hex(0xFF8C96), 0.04f};
    lib.AddDrawn(CoinWhite, ppu, [=] { return Coin(white, false, 11u); });
    lib.AddDrawn(CoinBlack, ppu, [=] { return Coin(black, false, 13u); });
    lib.AddDrawn(Queen, ppu, [=] { return Coin(queen, true, 17u); });
    lib.AddDrawn(CoinWhiteMarked, ppu, [=] { return Coin(white, false, 11u, Mark::Dot); });
    lib.AddDrawn(CoinBlackMarked, ppu, [=] { return Coin(black, false, 13u, Mark::Ring); });
    lib.AddDrawn(QueenMarked, ppu, [=] { return Coin(queen, true, 17u, Mark::BigStar); });
    lib.AddDrawn(PieceShadow, ppu, [=] { return Shadow(); });
    lib.AddDrawn(PieceGloss, ppu, [=] { return Gloss(); });
    lib.AddDrawn(QueenHighlight, ppu, [=] { return DashedRing(0.40f, 0.022f, 12, Hex(0xFFD54A), 4.0f); });
    lib.AddDrawn(StrikerRing, ppu, [=] { return DashedRing(0.56f, 0.018f, 0, Hex(0xFFFFFF), 5.0f); });
}

void AddStrikers(ArtLibrary& lib) {
    const float ppu = kPiecePixelsPerUnit;
    lib.Add({StrikerSprite("classic"), StrikerClassic(), ppu});
    lib.Add({StrikerSprite("ocean"), StrikerOcean(), ppu});
    lib.Add({StrikerSprite("ember"), StrikerEmber(), ppu});
    lib.Add({StrikerSprite("jade"), StrikerJade(), ppu});
    lib.Add({StrikerSprite("royal"), StrikerRoyal(), ppu});
    lib.Add({StrikerSprite("galaxy"), StrikerGalaxy(), ppu});
    lib.Add({StrikerSprite("phantom"), StrikerPhantom(), ppu});
    lib.Add({StrikerSprite("gold"), StrikerGold(), ppu});
}

}  // namespace carrom::art
