// The colour-blind marks: in greyscale, and with each piece's own brightness taken out, the
// three kinds still differ in pattern; without the marks the two coins do not.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "art/ArtLibrary.h"
#include "art/ArtNames.h"

namespace carrom {
namespace {

// Radial bands (fractions of the piece's radius) and the ring the angular spread is read on.
struct Pattern {
    float centre = 0, middle = 0, outer = 0, spread = 0;  // divided by the piece's mean grey

    float DistanceTo(const Pattern& o) const {
        return std::max({std::fabs(centre - o.centre), std::fabs(middle - o.middle),
                         std::fabs(outer - o.outer), std::fabs(spread - o.spread)});
    }
};

float Grey(const PixelImage& img, int x, int y) {
    const std::uint8_t* p = img.At(x, y);
    return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;  // luma, as a greyscale print
}

Pattern Measure(const char* sprite) {
    const PixelImage* img = ArtLibrary::Get().Image(sprite);
    EXPECT_NE(img, nullptr) << sprite;
    if (!img) return {};
    const float c = img->width / 2.0f, r = c - 2.5f;  // the disc's radius in the canvas
    std::array<double, 3> sum{}, count{};
    double all = 0, n = 0;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const float t = std::hypot(x + 0.5f - c, y + 0.5f - c) / r;
            if (t > 0.88f) continue;  // leave out the rim bevel, the same on every piece
            const float g = Grey(*img, x, y);
            all += g, ++n;
            const int band = t < 0.2f ? 0 : (t > 0.42f && t < 0.58f) ? 1 : (t > 0.66f && t < 0.84f) ? 2 : -1;
            if (band >= 0) sum[band] += g, ++count[band];
        }
    const double mean = all / n;
    double s = 0, s2 = 0;
    const int samples = 120;
    for (int i = 0; i < samples; ++i) {
        const double a = 2 * 3.14159265 * i / samples;
        const float g = Grey(*img, static_cast<int>(c + 0.35 * r * std::cos(a)),
                             static_cast<int>(c + 0.35 * r * std::sin(a)));
        s += g, s2 += g * g;
    }
    const double spread = std::sqrt(std::max(0.0, s2 / samples - (s / samples) * (s / samples)));
    return {float(sum[0] / count[0] / mean), float(sum[1] / count[1] / mean), float(sum[2] / count[2] / mean),
            float(spread / mean)};
}

TEST(PieceMarksTest, EveryKindIsToldApartInGreyscaleByItsMark) {
    const char* marked[] = {art::CoinWhiteMarked, art::CoinBlackMarked, art::QueenMarked};
    Pattern p[3];
    for (int i = 0; i < 3; ++i) p[i] = Measure(marked[i]);
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            EXPECT_GT(p[i].DistanceTo(p[j]), 0.4f) << marked[i] << " and " << marked[j] << " look alike";
    // What tells them apart: the white coin's dark centre dot, the black coin's light ring
    // between a dark centre and a dark edge, the queen's star points around its centre.
    EXPECT_LT(p[0].centre, 0.5f * p[0].outer);
    EXPECT_GT(p[1].middle, 1.5f * p[1].centre);
    EXPECT_GT(p[1].middle, 1.5f * p[1].outer);
    EXPECT_GT(p[2].spread, 2 * std::max(p[0].spread, p[1].spread));
}

TEST(PieceMarksTest, WithoutTheMarksOnlyBrightnessSeparatesTheCoins) {
    // The measure reads pattern, not brightness: the plain coins share one.
    EXPECT_LT(Measure(art::CoinWhite).DistanceTo(Measure(art::CoinBlack)), 0.4f);
    EXPECT_EQ(std::string(art::PieceSprite("white", true)), art::CoinWhiteMarked);
    EXPECT_EQ(std::string(art::PieceSprite("red", false)), art::Queen);
}

}  // namespace
}  // namespace carrom
