// Icons (coin, gem, lock, checkmark, chat, settings and a few more) and placeholder avatars,
// 128 x 128 each, lit from the upper left.
#include <cmath>

#include "art/ArtNames.h"
#include "art/ArtParts.h"
#include "art/Canvas.h"
#include "art/Noise.h"

namespace carrom::art {

namespace {

// Side of the square canvas in pixels. The shapes below are placed in absolute pixels with y
// downwards, so changing this alone would not scale them.
constexpr int N = 128;
constexpr float kPi = 3.14159265f;

// Soft drop shadow of a shape under the icon.
template <typename Sd>
void DropShadow(Canvas& cv, Sd&& sd, float dy = 3.0f, float blur = 5.0f, float alpha = 0.35f) {
    // Sampling the shape dy higher moves its shadow dy lower. The shadow fades from full strength
    // blur pixels inside the edge to nothing blur pixels outside; with the defaults the edge
    // itself gets 0.175. It has to be painted before the icon, which is composited over it.
    cv.PaintAll([&](float x, float y) {
        const float d = sd(x, y - dy);
        return Color{0, 0, 0, alpha * (1 - Smoothstep(-blur, blur, d))};
    });
}

// The gold darkens along the diagonal: t is 0 at the top left corner and 0.5 at (64, 64). A light
// above 1 then moves the colour towards white, below 1 towards black.
Color GoldAt(float x, float y, float light) {
    const float t = Clamp01((x + y) / (2.0f * N));
    Color c = Mix(Hex(0xFFE27A), Hex(0xD08A12), t);
    return Shade(c, light);
}

// Painted from back to front: shadow, edge disc, face. The edge disc sits 6 pixels lower, so only
// a crescent of it stays visible under the face. Its bottom is at 60 + 6 + 50 = 116, and the
// shadow ends 8 pixels further down at 124, still on the canvas.
PixelImage CoinIcon() {
    Canvas cv(N, N);
    const float cx = 64, cy = 60, r = 50;
    DropShadow(cv, [&](float x, float y) { return SdCircle(x, y, cx, cy + 6, r); });
    // The coin's edge, seen below its face.
    cv.PaintAll([&](float x, float y) {
        Color c = Mix(Hex(0xB8700A), Hex(0x7A4300), Clamp01((y - cy) / r));
        c.a = Cover(SdCircle(x, y, cx, cy + 6, r));
        return c;
    });
    const Star starShape(cx, cy, 22, 5, 0.48f);
    auto star = [&](float x, float y) { return starShape.Sd(x, y); };
    cv.PaintAll([&](float x, float y) {
        const float d = SdCircle(x, y, cx, cy, r);
        const float t = Len(x - cx, y - cy) / r;
        Color c = GoldAt(x, y, 1.0f);
        // The rim begins about 38 pixels from the centre (0.76 of the radius); everything inside
        // it is darkened by 12 percent.
        const float rimBand = Smoothstep(0.74f, 0.78f, t);
        c = Shade(c, 1.0f - 0.12f * (1 - rimBand));  // recessed face
        // A thin line where rim meets face, 25 percent lighter in the upper half and 15 percent
        // darker in the lower half.
        c = Shade(c, 1.0f + 0.25f * Cover(std::fabs(t - 0.76f) * r - 0.8f) * (y < cy ? 1.0f : -0.6f));
        const float s = star(x, y);
        // Shifting the sample point by 10 pixels both ways picks a lighter gold, which lifts the
        // star off the face.
        c = Mix(c, GoldAt(x - 10, y - 10, 1.08f), Cover(s));
        if (std::fabs(s) < 2.5f) {  // lit and shaded edges of the raised star
            // The change in distance along the light's diagonal tells which way the edge faces:
            // positive means towards the lower right, so it is darkened, and negative edges are
            // lightened. The effect reaches zero at 2.5 pixels, where the surrounding test stops,
            // so no step shows.
            const float e = star(x + 1.2f, y + 1.2f) - star(x - 1.2f, y - 1.2f);
            c = Shade(c, 1.0f - 0.35f * e * (1 - Smoothstep(0.0f, 2.5f, std::fabs(s))));
        }
        // A streak of shine.
        const float shine =
            Cover(std::fabs((x - cx) + (y - cy) * 0.9f + 22) - 5, 3) * (1 - Smoothstep(0.6f, 0.95f, t));
        c = Mix(c, Hex(0xFFFFFF), 0.35f * shine);
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

PixelImage GemIcon() {
    Canvas cv(N, N);
    // Outline: table, girdle and the pavilion's point.
    const Polygon outline{38, 26, 90, 26, 114, 50, 64, 112, 14, 50};
    DropShadow(
        cv, [&](float x, float y) { return outline.Sd(x, y); }, 4, 6, 0.35f);
    struct Facet {
        Polygon shape;
        Color c;
    };
    // These triangles share corners and tile the outline without gaps. A corner that moves must
    // move in each triangle using it, and in the outline if it lies there.
    const Facet facets[] = {
        {{38, 26, 64, 26, 52, 50}, Hex(0xB8F4FF)},  {{64, 26, 90, 26, 76, 50}, Hex(0x8EE6FA)},
        {{38, 26, 52, 50, 14, 50}, Hex(0x7AD6F2)},  {{90, 26, 114, 50, 76, 50}, Hex(0x4FBDE6)},
        {{64, 26, 76, 50, 52, 50}, Hex(0xD6FAFF)},  {{14, 50, 52, 50, 64, 112}, Hex(0x3DA9DB)},
        {{52, 50, 76, 50, 64, 112}, Hex(0x64C8EE)}, {{76, 50, 114, 50, 64, 112}, Hex(0x1F7FB8)},
    };
    const Star sparkle(44, 38, 11, 4, 0.18f);
    cv.Paint(8, 20, 120, 118, [&](float x, float y) {
        const float o = outline.Sd(x, y);
        // Coverage is already zero half a pixel outside, so leaving here only saves the facet
        // loop.
        if (o > 1.5f) return Color{};
        // The facet under the pixel, blended with its neighbours along the edges.
        Color c{};
        float edge = 1e9f, weight = 0;
        for (const Facet& f : facets) {
            const float d = f.shape.Sd(x, y);
            edge = std::min(edge, std::fabs(d));
            // A facet counts fully up to its edge and fades out over the next pixel. The mix below
            // is a running weighted mean: on an edge shared by two facets both weigh 1, so the
            // first sets the colour and the second is mixed in by 1 / (1 + 1) = 0.5. The first
            // facet found replaces the empty start colour entirely.
            const float w = Cover(d - 0.5f);
            if (w > 0) {
                c = Mix(c, f.c, w / (weight + w));
                weight += w;
            }
        }
        // White lines along the facet edges. The second factor is zero until 1 pixel inside the
        // gem, because the outer facet edges coincide with the outline and would otherwise turn it
        // white.
        c = Mix(c, Hex(0xFFFFFF), 0.45f * Cover(edge - 0.5f) * Cover(o + 1.5f));
        if (o > -2.5f) c = Mix(c, Hex(0x0B4F7A), Cover(std::fabs(o + 0.5f) - 1.2f));
        c = Mix(c, Hex(0xFFFFFF), 0.95f * Cover(sparkle.Sd(x, y)));
        c.a = Cover(o);
        return c;
    });
    return cv.ToImage();
}

PixelImage LockIcon() {
    Canvas cv(N, N);
    auto body = [](float x, float y) { return SdRoundBox(x, y, 64, 82, 40, 32, 10); };
    // The upper half of a ring, continued below y = 48 by two straight legs measured by horizontal
    // distance alone, so both parts agree where they meet. The legs stop abruptly at y = 66; the
    // body starts at y = 50 and is painted later, which hides the cut.
    auto shackle = [](float x, float y) {
        const float ring = SdRing(x, y, 64, 48, 24, 7);
        const float top = y <= 48 ? ring : std::min(std::fabs(Len(x - 64, 0.0f) - 24) - 7, 1e9f);
        return y <= 48 ? ring : (y < 66 ? top : 1e9f);
    };
    auto all = [&](float x, float y) { return std::min(body(x, y), shackle(x, y)); };
    DropShadow(cv, all, 4, 5, 0.35f);
    cv.PaintAll([&](float x, float y) {
        const float d = shackle(x, y);
        Color c = Mix(Hex(0xE8EDF2), Hex(0x8A97A6), Clamp01((x - 40) / 48.0f));
        c.a = Cover(d);
        return c;
    });
    cv.PaintAll([&](float x, float y) {
        const float d = body(x, y);
        Color c = GoldAt(x, y, 1.0f);
        c = Shade(c, 1.0f + 0.25f * Cover(std::fabs(d + 3) - 1.2f) * (y < 70 ? 1.0f : -0.8f));
        // Keyhole.
        const float kh = std::min(SdCircle(x, y, 64, 78, 7.5f), SdRoundBox(x, y, 64, 90, 3.5f, 10, 2));
        c = Mix(c, Hex(0x4A2A00), Cover(kh));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

PixelImage CheckIcon() {
    Canvas cv(N, N);
    auto disc = [](float x, float y) { return SdCircle(x, y, 64, 62, 56); };
    DropShadow(cv, disc, 4, 5, 0.3f);
    // Two strokes meeting at (56, 84); taking 9 off the distance makes them 18 pixels thick with
    // round ends.
    auto tick = [](float x, float y) {
        return std::min(SdSegment(x, y, 36, 64, 56, 84), SdSegment(x, y, 56, 84, 94, 44)) - 9;
    };
    cv.PaintAll([&](float x, float y) {
        Color c = Mix(Hex(0x4BD97A), Hex(0x1A8A3E), Clamp01((y - 10) / 104.0f));
        c = Shade(c, 1.0f + 0.3f * Cover(std::fabs(disc(x, y) + 3) - 1.2f) * (y < 62 ? 1.0f : -0.7f));
        c = Mix(c, Hex(0x0E5A26),
                0.35f * (1 - Smoothstep(-4.0f, 4.0f, tick(x, y - 4))));  // shadow of the tick
        c = Mix(c, Hex(0xFFFFFF), Cover(tick(x, y)));
        c.a = Cover(disc(x, y));
        return c;
    });
    return cv.ToImage();
}

PixelImage ChatIcon() {
    Canvas cv(N, N);
    const Polygon tail{30, 74, 58, 84, 20, 110};
    // The tail reaches up into the bubble, and the minimum joins them into one shape. The border
    // below follows this joint distance, so no line crosses where they meet.
    auto bubble = [&](float x, float y) {
        return std::min(SdRoundBox(x, y, 64, 54, 52, 38, 24), tail.Sd(x, y));
    };
    DropShadow(cv, bubble, 4, 5, 0.3f);
    cv.PaintAll([&](float x, float y) {
        const float d = bubble(x, y);
        Color c = Mix(Hex(0xFFFFFF), Hex(0xD8E4F2), Clamp01((y - 16) / 90.0f));
        c = Mix(c, Hex(0x8AA2BE), Cover(std::fabs(d + 0.8f) - 1.0f));
        for (float dx : {40.0f, 64.0f, 88.0f}) c = Mix(c, Hex(0x3B7DE0), Cover(SdCircle(x, y, dx, 54, 8)));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

PixelImage SettingsIcon() {
    Canvas cv(N, N);
    const float cx = 64, cy = 62;
    // The cosine gives eight teeth, and the narrow Smoothstep flattens their tops and gaps: the
    // radius is 54 at angle 0 and 42 at an eighth of pi. The cosine also repeats across the jump
    // of the angle at pi, so no seam appears. Radial distance overstates the true one on the tooth
    // flanks, which the 0.85 reduces. The second term cuts the hole of radius 17.
    auto gear = [&](float x, float y) {
        const float a = FastAtan2(y - cy, x - cx), r = Len(x - cx, y - cy);
        const float tooth = Smoothstep(-0.25f, 0.25f, std::cos(8 * a));
        const float outer = r - (42 + 12 * tooth);
        return std::max(outer * 0.85f, -(r - 17));
    };
    DropShadow(cv, gear, 4, 5, 0.35f);
    cv.PaintAll([&](float x, float y) {
        const float d = gear(x, y);
        Color c = Mix(Hex(0xF2F5F8), Hex(0x9AA6B4), Clamp01((x + y - 30) / 170.0f));
        c = Shade(c, 1.0f - 0.12f * Cover(std::fabs(Len(x - cx, y - cy) - 30) - 1.5f));
        c = Mix(c, Hex(0x5C6878), Cover(std::fabs(d + 0.8f) - 1.0f));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

// White glyphs (tinted by the UI) with a faint dark outline so they read on light buttons too.
template <typename Sd>
PixelImage Glyph(Sd&& sd) {
    // The shape function must return pixels, negative inside. The dark outline holds its 0.28
    // alpha to 1.75 pixels outside the shape and is gone at 3.25; the white is mixed over it by
    // coverage.
    Canvas cv(N, N);
    cv.PaintAll([&](float x, float y) {
        const float d = sd(x, y);
        const float outline = Cover(d - 2.5f, 1.5f) * 0.28f;
        return Mix(Color{0, 0, 0, outline}, Color{1, 1, 1, 1}, Cover(d));
    });
    return cv.ToImage();
}

// A box and cone in one polygon, symmetric about y = 64. Taking off 2 grows it by 2 pixels and
// rounds its corners.
float Speaker(float x, float y) {
    const float cone[] = {22, 50, 42, 50, 66, 28, 66, 100, 42, 78, 22, 78};
    return SdPolygon(x, y, cone, 6) - 2;
}

// An arc opening around the rightward direction, `half` radians to either side. Past its ends the
// distance is to the end point on the pixel's side, giving round caps: with centre (66, 64),
// radius 20 and half 0.8 the ends lie near (79.9, 49.7) and (79.9, 78.3).
float Arc(float x, float y, float cx, float cy, float r, float hw, float half) {
    const float a = FastAtan2(y - cy, x - cx);
    if (std::fabs(a) <= half) return std::fabs(Len(x - cx, y - cy) - r) - hw;
    const float ex = cx + r * std::cos(half), ey = cy + r * std::sin(half) * (y < cy ? -1.0f : 1.0f);
    return Len(x - ex, y - ey) - hw;
}

PixelImage TrophyIcon() {
    Canvas cv(N, N);
    auto cup = [](float x, float y) {
        // The maximum intersects the circle with the area below y = 24, leaving its lower half.
        const float bowl = std::max(SdCircle(x, y, 64, 24, 36), 24 - y);
        const float rim = SdRoundBox(x, y, 64, 24, 38, 5, 3);
        // Only the parts of the rings at least 32 pixels sideways from the middle remain, so they
        // read as handles outside the bowl.
        const float handles = std::max(
            std::min(SdRing(x, y, 30, 38, 13, 4.5f), SdRing(x, y, 98, 38, 13, 4.5f)), 32 - std::fabs(x - 64));
        // Stem, plinth and base overlap by a pixel or more, as do bowl and stem, so the border
        // runs around one silhouette.
        const float stem = SdRoundBox(x, y, 64, 70, 6, 12, 2);
        const float plinth = SdRoundBox(x, y, 64, 86, 16, 5, 2);
        const float base = SdRoundBox(x, y, 64, 98, 28, 8, 4);
        return std::min({bowl, rim, handles, stem, plinth, base});
    };
    DropShadow(cv, cup, 4, 5, 0.35f);
    cv.PaintAll([&](float x, float y) {
        const float d = cup(x, y);
        Color c = GoldAt(x, y, 1.0f);
        c = Mix(c, Hex(0x8A5300), Cover(std::fabs(d + 0.6f) - 1.0f));
        const float shine = Cover(std::fabs(x - 48) - 4, 3) * (y < 50 ? 1.0f : 0.0f);
        // The streak is kept about 4 pixels inside the shape, clear of the dark border.
        c = Mix(c, Hex(0xFFFFFF), 0.35f * shine * Cover(d + 4));
        c.a = Cover(d);
        return c;
    });
    return cv.ToImage();
}

// The index picks one of eight colours and, when odd, long hair; 8 is even, so i and i + 8 give
// the same picture. It must not be negative, as it indexes the table. Figure and hair are shades
// of the background colour, so a new colour needs no others.
PixelImage Avatar(int i) {
    static const std::uint32_t colours[] = {0xE76F51, 0x2A9D8F, 0xE9B949, 0x3D5A80,
                                            0xF4A261, 0x8E7DBE, 0x43AA8B, 0xD1495B};
    const Color bg = Hex(colours[i % 8]);
    const bool longHair = i % 2 == 1;
    Canvas cv(N, N);
    cv.PaintAll([&](float x, float y) {
        const float disc = SdCircle(x, y, 64, 64, 62);
        Color c = Mix(Shade(bg, 1.25f), Shade(bg, 0.8f), Clamp01((y - 2) / 124.0f));
        const Color figure = Shade(bg, 1.7f);
        const Color hair = Shade(bg, 0.55f);
        // Long hair is painted before shoulders and head so that it falls behind them; the short
        // fringe comes after the head and lies on it.
        if (longHair) {
            const float h = std::min(SdCircle(x, y, 64, 50, 28), SdRoundBox(x, y, 64, 68, 28, 18, 10));
            c = Mix(c, hair, 0.9f * Cover(h));
        }
        // Shoulders: a wide ellipse rising from the bottom; then the head.
        const float sx = (x - 64) / 46, sy = (y - 118) / 34;
        // The scaled ellipse distance is turned back into pixels by its vertical half-axis: exact
        // straight above the centre, where the top is at y = 84, and approximate at the sides.
        const float shoulders = (Len(sx, sy) - 1) * 34;
        c = Mix(c, figure, 0.95f * Cover(shoulders));
        const float head = SdCircle(x, y, 64, 52, 22);
        c = Mix(c, Shade(bg, 0.6f),
                0.25f * (1 - Smoothstep(-2.0f, 6.0f, head - 2)) * Cover(-shoulders));  // neck shadow
        c = Mix(c, figure, Cover(head));
        if (!longHair) {
            // A circle slightly larger than the head, cut off below a wavy line that swings 4
            // pixels around y = 44.
            const float fringe =
                std::max(SdCircle(x, y, 64, 50, 23), y - 44 + 4 * std::sin((x - 64) * 0.15f));
            c = Mix(c, hair, 0.9f * Cover(fringe));
        }
        c = Mix(c, Hex(0xFFFFFF), 0.55f * Cover(std::fabs(disc + 1.5f) - 1.5f));
        c.a = Cover(disc);
        return c;
    });
    return cv.ToImage();
}

}  // namespace

void AddIcons(ArtLibrary& lib) {
    const float ppu = 100;
    lib.AddDrawn(IconCoin, ppu, [=] { return CoinIcon(); });
    lib.AddDrawn(IconGem, ppu, [=] { return GemIcon(); });
    lib.AddDrawn(IconLock, ppu, [=] { return LockIcon(); });
    lib.AddDrawn(IconCheck, ppu, [=] { return CheckIcon(); });
    lib.AddDrawn(IconChat, ppu, [=] { return ChatIcon(); });
    lib.AddDrawn(IconSettings, ppu, [=] { return SettingsIcon(); });
    lib.AddDrawn(IconClose, ppu, [=] {
        return Glyph([](float x, float y) {
            return std::min(SdSegment(x, y, 36, 36, 92, 92), SdSegment(x, y, 92, 36, 36, 92)) - 9;
        });
    });
    lib.AddDrawn(IconBack, ppu, [=] {
        return Glyph([](float x, float y) {
            // Three strokes share the tip at (30, 64); the common 8 makes them 16 pixels thick.
            return std::min({SdSegment(x, y, 30, 64, 62, 32), SdSegment(x, y, 30, 64, 62, 96),
                             SdSegment(x, y, 30, 64, 100, 64)}) -
                   8;
        });
    });
    lib.AddDrawn(IconSoundOn, ppu, [=] {
        return Glyph([](float x, float y) {
            // Both waves are centred on the speaker's mouth. With half width 4.5 they cover radii
            // 15.5 to 24.5 and 31.5 to 40.5, leaving a gap of 7 pixels.
            return std::min(
                {Speaker(x, y), Arc(x, y, 66, 64, 20, 4.5f, 0.8f), Arc(x, y, 66, 64, 36, 4.5f, 0.8f)});
        });
    });
    lib.AddDrawn(IconSoundOff, ppu, [=] {
        return Glyph([](float x, float y) {
            // The strokes subtract their own half width, because Speaker already returns a
            // finished distance.
            return std::min(
                {Speaker(x, y), SdSegment(x, y, 80, 46, 108, 82) - 5, SdSegment(x, y, 108, 46, 80, 82) - 5});
        });
    });
    lib.AddDrawn(IconMusic, ppu, [=] {
        return Glyph([](float x, float y) {
            // Dividing x by 1.3 stretches the circles into ovals 15.6 pixels to each side and 12
            // up and down. The stems stand 14 right of the centres, so they touch the heads inside
            // their right edge.
            const float heads =
                std::min(Len((x - 40) / 1.3f, y - 94) - 12, Len((x - 90) / 1.3f, y - 84) - 12);
            const float stems =
                std::min(SdSegment(x, y, 54, 94, 54, 30), SdSegment(x, y, 104, 84, 104, 20)) - 4.5f;
            const float beam = SdSegment(x, y, 54, 32, 104, 22) - 8;
            return std::min({heads, stems, beam});
        });
    });
    lib.AddDrawn(IconTrophy, ppu, [=] { return TrophyIcon(); });
    // The index is captured by value, so a drawing made after the loop has ended still has its own
    // number.
    for (int i = 0; i < AvatarCount; ++i) lib.AddDrawn(AvatarSprite(i), ppu, [=] { return Avatar(i); });
}

}  // namespace carrom::art
