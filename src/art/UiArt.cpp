// UI elements, drawn white (widgets tint them) with soft shading, and the screen background.
#include <cmath>

#include "art/ArtNames.h"
#include "art/ArtParts.h"
#include "art/Canvas.h"
#include "art/Noise.h"

namespace carrom::art {

namespace {

// A raised white shape: soft shadow below, top-to-bottom gradient, a darker lip at the
// bottom and a thin highlight along the top edge.
template <typename Sd>
PixelImage Raised(int w, int h, Sd&& sd, float lip = 5.0f) {
    Canvas cv(w, h);
    cv.PaintAll([&](float x, float y) {
        // Sampling at y - 3 moves the shadow 3 px down, and it fades out 5 px beyond the shape.
        // Callers must leave that room: the 192x96 button ends at y 84, so its shadow ends at 92.
        const float s = sd(x, y - 3);
        return Color{0, 0, 0, 0.28f * (1 - Smoothstep(-4.0f, 5.0f, s))};
    });
    cv.PaintAll([&](float x, float y) {
        const float d = sd(x, y);
        const float t = y / h;
        Color c = Mix(Hex(0xFFFFFF), Hex(0xE4E7EB), Smoothstep(0.1f, 0.9f, t));
        // The lip: the shape shifted up, seen as a darker band at the bottom.
        const float above = sd(x, y + lip);
        c = Mix(c, Hex(0xC4C9D0), Smoothstep(-1.0f, 1.0f, above));
        const float below = sd(x, y - 2.0f);
        // The shape moved down 2 px leaves a strip uncovered at the top, which becomes the
        // highlight; the second factor keeps it off the lip.
        c = Mix(c, Hex(0xFFFFFF),
                0.9f * Smoothstep(-1.0f, 1.0f, below) * (1 - Smoothstep(-1.0f, 1.0f, above)));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

PixelImage Panel() {
    const int n = 128;
    Canvas cv(n, n);
    // Centred at y 62 rather than 64 to make room for the shadow: the box ends at 118, and the 3
    // px offset plus 6 px fade reach 127 of 128.
    auto sd = [](float x, float y) { return SdRoundBox(x, y, 64, 62, 56, 56, 26); };
    cv.PaintAll([&](float x, float y) {
        const float s = sd(x, y - 3);
        return Color{0, 0, 0, 0.30f * (1 - Smoothstep(-5.0f, 6.0f, s))};
    });
    cv.PaintAll([&](float x, float y) {
        const float d = sd(x, y);
        Color c = Mix(Hex(0xFFFFFF), Hex(0xEEF1F4), Clamp01((y - 6) / 112.0f));
        // The expression is negative for d between -2 and 0, so the grey border lies just inside
        // the edge and leaves the outline unchanged.
        c = Mix(c, Hex(0xD3D8DE), Cover(std::fabs(d + 1.0f) - 1.0f));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

PixelImage Pill() {
    Canvas cv(128, 48);
    cv.PaintAll([](float x, float y) {
        const float d = SdRoundBox(x, y, 64, 24, 62, 22, 22);
        // Recessed: darker at the top inside edge.
        const float inner = SdRoundBox(x, y - 3, 64, 24, 62, 22, 22);
        // At the top edge the lowered shape is 3 px away, which gives the full 0.6 of grey; lower
        // down the distance turns negative and the fill stays white.
        Color c = Mix(Hex(0xFFFFFF), Hex(0xC9CED5), 0.6f * Smoothstep(-1.0f, 3.0f, inner));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

PixelImage Knob() {
    Canvas cv(80, 80);
    cv.PaintAll([](float x, float y) {
        // The shadow circle sits 4 px below the knob and ends at y 74; its 6 px fade uses up the
        // 80 px canvas exactly, so a larger radius or offset would be cut off.
        const float s = SdCircle(x, y, 40, 42, 32);
        return Color{0, 0, 0, 0.35f * (1 - Smoothstep(-4.0f, 6.0f, s))};
    });
    cv.PaintAll([](float x, float y) {
        const float d = SdCircle(x, y, 40, 38, 32);
        Color c = Mix(Hex(0xFFFFFF), Hex(0xDCE0E5), Clamp01((y - 6) / 64.0f));
        c = Mix(c, Hex(0xBFC5CC), Cover(std::fabs(d + 0.8f) - 0.8f));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

PixelImage Circle(int n) {
    Canvas cv(n, n);
    const float c = n / 2.0f;
    // The radius stops 1 px short of the border so that the soft edge is not clipped.
    cv.PaintAll([&](float x, float y) { return Color{1, 1, 1, Cover(SdCircle(x, y, c, c, c - 1))}; });
    return cv.ToImage();
}

PixelImage GlowRing() {
    const int n = 256;
    Canvas cv(n, n);
    cv.PaintAll([](float x, float y) {
        const float dr = std::fabs(Len(x - 128, y - 128) - 100);
        // 48 is four times the glow's spread of 12; the glow there is about exp(-8), too faint to
        // show, so the rest is skipped.
        if (dr > 48) return Color{};
        const float core = Cover(dr - 3.0f);
        const float glow = std::exp(-dr * dr * (1.0f / (2 * 12.0f * 12.0f)));
        // Taking the larger of the two, not their sum, keeps alpha from passing 1 where the core
        // and glow overlap.
        return Color{1, 1, 1, std::max(core, 0.65f * glow)};
    });
    return cv.ToImage();
}

PixelImage TimerRing() {
    Canvas cv(128, 128);
    cv.PaintAll([](float x, float y) { return Color{1, 1, 1, Cover(SdRing(x, y, 64, 64, 58, 5))}; });
    return cv.ToImage();
}

PixelImage Arrow() {
    Canvas cv(64, 256);
    // Tip, right barb, notch, left barb. The arrow points up the image, which is why the board
    // layout can put the pivot at the bottom and set no sprite offset.
    const Polygon head{32, 3, 61, 62, 32, 50, 3, 62};
    cv.PaintAll([&](float x, float y) {
        const float h = head.Sd(x, y) - 1.0f;
        // Runs from y 50, the notch of the head, to y 250, so the two shapes join without a gap.
        const float shaft = SdRoundBox(x, y, 32, 150, 7, 100, 6);
        const float d = std::min(h, shaft);
        // Fades towards the tail so the arrow seems to grow out of the striker.
        const float fade = 0.35f + 0.65f * Smoothstep(252.0f, 60.0f, y);
        Color c = Mix(Hex(0xFFFFFF), Hex(0xE8ECF0), Clamp01((x - 20) / 30.0f));
        // The head stays solid and the shaft drops to 0.35 at the tail. Near the head's base the
        // fade is already almost 1, so no seam shows.
        c.a = Cover(d) * (h < 0 ? 1.0f : fade);
        return c;
    });
    return cv.ToImage();
}

PixelImage AimDot() {
    Canvas cv(32, 32);
    cv.PaintAll([](float x, float y) {
        const float d = SdCircle(x, y, 16, 16, 8);
        // Distance is clamped to zero inside the dot, so the glow only falls off outside it; 8 px
        // out, at the canvas border, it is down to about 1%.
        const float glow = std::exp(-std::max(0.0f, d) * std::max(0.0f, d) / 18.0f);
        return Color{1, 1, 1, std::max(Cover(d), 0.45f * glow)};
    });
    return cv.ToImage();
}

PixelImage PowerCircle() {
    const int n = 256;
    Canvas cv(n, n);
    cv.PaintAll([](float x, float y) {
        const float r = Len(x - 128, y - 128);
        // The fill rises from 0.10 near the centre to 0.26 at the rim. The rim radius of 122 is
        // also used in MakeAimParts, as 128/122, to size the circle in the world; change both
        // together.
        const float fill = Cover(r - 122) * (0.10f + 0.16f * Smoothstep(40.0f, 122.0f, r));
        const float ring = Cover(std::fabs(r - 122) - 2.5f);
        return Color{1, 1, 1, std::max(fill, 0.9f * ring)};
    });
    return cv.ToImage();
}

PixelImage Background() {
    // Smooth, so a quarter of the window's pixels is plenty.
    const int w = 270, h = 480;
    Canvas cv(w, h);
    cv.Fill([&](float x, float y) {
        Color c = Mix(Hex(0x145A63), Hex(0x071E24), Smoothstep(0.0f, 1.0f, y * (1.0f / h)));
        const float gx = (x - w / 2.0f) * (1.0f / 165.0f), gy = (y - 112) * (1.0f / 195.0f);
        c = Mix(c, Hex(0x2A8C8C), 0.45f * std::exp(-(gx * gx + gy * gy)));
        // A faint diamond lattice, like a cloth table.
        const float u = (x + y) * (1.0f / 21.0f), v = (x - y) * (1.0f / 21.0f);
        const float lu = std::fabs(u - FloorInt(u + 0.5f)), lv = std::fabs(v - FloorInt(v + 0.5f));
        c = Shade(c, 1.0f + 0.04f * (Cover(lu * 14.8f - 0.5f) + Cover(lv * 14.8f - 0.5f)));
        c = Shade(c, 1.0f + 0.03f * (ValueNoise(x * 0.8f, y * 0.8f, 901u) - 0.5f));
        c.a = 1;
        return c;
    });
    return cv.ToImage();
}

}  // namespace

void AddUi(ArtLibrary& lib) {
    const float ppu = 100;
    // The corner ends 44 px from the left (6 margin + 38 radius), inside the 46 given here, so
    // only straight edge lies between. Keep these values in step with the shape.
    lib.AddDrawn(UiButton, ppu, {46, 46, 46, 46}, [=] {
        return Raised(192, 96, [](float x, float y) { return SdRoundBox(x, y, 96, 44, 90, 40, 38); });
    });
    lib.AddDrawn(UiButtonRound, ppu, [=] {
        return Raised(
            128, 128, [](float x, float y) { return SdCircle(x, y, 64, 60, 56); }, 6);
    });
    lib.AddDrawn(UiPanel, ppu, {36, 36, 36, 36}, [=] { return Panel(); });
    // 2 px of margin and a 22 px radius make 24, half the 48 px height, so the two round ends fill
    // the whole height.
    lib.AddDrawn(UiPill, ppu, {24, 24, 24, 24}, [=] { return Pill(); });
    lib.AddDrawn(UiKnob, ppu, [=] { return Knob(); });
    lib.AddDrawn(UiCircle, ppu, [=] { return Circle(128); });
    lib.AddDrawn(UiGlowRing, ppu, [=] { return GlowRing(); });
    lib.AddDrawn(UiTimerRing, ppu, [=] { return TimerRing(); });
    lib.AddDrawn(UiArrow, ppu, [=] { return Arrow(); });
    lib.AddDrawn(UiAimDot, ppu, [=] { return AimDot(); });
    lib.AddDrawn(UiPowerCircle, ppu, [=] { return PowerCircle(); });
    lib.AddDrawn(UiBackground, ppu, [=] { return Background(); });
}

}  // namespace carrom::art
