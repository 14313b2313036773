// The stake rooms' themes: for each paid room of the catalogue a board (the wooden board toned
// and framed in the room's colours), a screen background, a logo and a game-over background.
#include <cmath>

#include "art/ArtNames.h"
#include "art/ArtParts.h"
#include "art/Canvas.h"
#include "art/Noise.h"

namespace carrom::art {
namespace {

struct Palette {
    const char* code;
    Color deep, light, accent;  // background bottom and glow, frame and logo metal
    Color tint;                 // multiplies the board's wood
    int points;                 // the logo's star points (0: a gem)
};

constexpr Palette kThemes[] = {
    {"BRONZE", Hex(0x2A140A), Hex(0x8A4A22), Hex(0xD08A4A), {1.0f, 0.86f, 0.72f, 1}, 5},
    {"SILVER", Hex(0x141A22), Hex(0x5C6E84), Hex(0xD8E2EE), {0.90f, 0.94f, 1.0f, 1}, 6},
    {"GOLD", Hex(0x241A04), Hex(0x9A7412), Hex(0xFFD24A), {1.0f, 0.95f, 0.70f, 1}, 8},
    {"POINTS", Hex(0x1A0A2A), Hex(0x6A2A9A), Hex(0xFF7AD8), {0.95f, 0.85f, 1.0f, 1}, 4},
    {"GEMS", Hex(0x04202A), Hex(0x147A8A), Hex(0x5AF0FF), {0.82f, 1.0f, 1.0f, 1}, 0},
};

PixelImage Background(const Palette& p, bool soft) {
    const int w = 270, h = 480;
    Canvas cv(w, h);
    cv.Fill([&](float x, float y) {
        Color c = Mix(p.light, p.deep, Smoothstep(0.0f, 1.0f, y * (1.0f / h)));
        const float gx = (x - w / 2.0f) * (1.0f / 150.0f), gy = (y - 120) * (1.0f / 180.0f);
        c = Mix(c, p.accent, (soft ? 0.12f : 0.25f) * std::exp(-(gx * gx + gy * gy)));
        // Rays from the glow, and a light grain.
        const float a = FastAtan2(y - 120, x - w / 2.0f);
        c = Shade(c, 1.0f + 0.05f * Cover(std::fabs(std::sin(a * 9.0f)) * 12 - 10));
        c = Shade(c, 1.0f + 0.04f * (ValueNoise(x * 0.7f, y * 0.7f, 733u) - 0.5f));
        c.a = 1;
        return c;
    });
    return cv.ToImage();
}

// A round badge: the metal rim, the room's star (or a gem) in the middle.
PixelImage Logo(const Palette& p) {
    const int s = 256;
    const float c = s / 2.0f;
    Canvas cv(s, s);
    cv.PaintAll([&](float x, float y) {
        const float r = Len(x - c, y - c);
        Color base = Mix(p.light, p.deep, Clamp01((y - 20) / 220.0f));
        base.a = Cover(r - 118);
        return base;
    });
    cv.PaintAll([&](float x, float y) {
        const float d = std::fabs(Len(x - c, y - c) - 110) - 8;
        Color m = Mix(p.accent, Shade(p.accent, 0.6f), Clamp01((y - 20) / 220.0f));
        m.a = Cover(d);
        return m;
    });
    float pts[32];
    int n;
    if (p.points > 0) {
        n = 2 * p.points;
        for (int i = 0; i < n; ++i) {
            const float a = -1.5707963f + i * 3.14159265f / p.points;
            const float rr = i % 2 ? 34.0f : 78.0f;
            pts[2 * i] = c + rr * std::cos(a);
            pts[2 * i + 1] = c + rr * std::sin(a);
        }
    } else {
        const float gem[] = {c - 70, c - 22, c - 36, c - 62, c + 36, c - 62, c + 70, c - 22, c, c + 72};
        n = 5;
        for (int i = 0; i < 10; ++i) pts[i] = gem[i];
    }
    cv.PaintAll([&](float x, float y) {
        Color m = Mix(Shade(p.accent, 1.25f), Shade(p.accent, 0.75f), Clamp01((x - y) / 160.0f + 0.5f));
        m.a = Cover(SdPolygon(x, y, pts, n));
        return m;
    });
    return cv.ToImage();
}

// The board in the room's colours: the wood toned, the frame banded with the room's metal.
PixelImage ThemedBoard(PixelImage out, const Palette& p) {
    const float k = kBoardPixels / (2 * kBoardHalf);
    const float inner = kSurfaceHalf * k, outer = kBoardHalf * k, c = kBoardPixels / 2.0f;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::uint8_t* px = out.At(x, y);
            const float e = std::max(std::fabs(x + 0.5f - c), std::fabs(y + 0.5f - c));
            // On the frame: a band of the room's metal halfway between the cushion and the edge.
            const float band = Cover(std::fabs(e - (inner + outer) / 2) - (outer - inner) * 0.12f);
            const Color t = e > inner ? Mix(p.tint, p.accent, 0.55f * band) : p.tint;
            const float mix = e > inner ? band : 0.0f;
            for (int ch = 0; ch < 3; ++ch) {
                const float v = px[ch] / 255.0f;
                const float tc = ch == 0 ? t.r : ch == 1 ? t.g : t.b;
                const float accent = ch == 0 ? p.accent.r : ch == 1 ? p.accent.g : p.accent.b;
                const float toned = v * tc * (1 - mix) + (0.35f * v + 0.65f * accent) * mix;
                px[ch] = static_cast<std::uint8_t>(std::lround(Clamp01(toned) * 255));
            }
        }
    return out;
}

}  // namespace

void AddRoomThemes(ArtLibrary& lib) {
    const float boardPpu = kBoardPixels / (2 * kBoardHalf);
    // Each picture on first use: a room shows its own four, and each board draws its own wood
    // (keeping one shared wood would hold 4 MB for boards that may never be asked for).
    for (const Palette& p : kThemes) {
        lib.AddDrawn(ThemeSprite(p.code, ThemePart::Board), boardPpu,
                     [&p] { return ThemedBoard(BoardImage(), p); });
        lib.AddDrawn(ThemeSprite(p.code, ThemePart::Background), 100, [&p] { return Background(p, false); });
        lib.AddDrawn(ThemeSprite(p.code, ThemePart::GameOverBackground), 100,
                     [&p] { return Background(p, true); });
        lib.AddDrawn(ThemeSprite(p.code, ThemePart::Logo), 100, [&p] { return Logo(p); });
    }
}

}  // namespace carrom::art
