/*
 * Checks JPEG encoding, decoding, scaling and refusal of bad input on generated pictures.
 * Quadrants paints four known colours and ExpectQuadrants looks for them again after each step,
 * within a tolerance that grows as losses add up. Pixels are four bytes each, red, green, blue and
 * alpha, stored row by row from the top without padding.
 */
#include "platform/media/DecodedImage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/Log.h"

namespace carrom {
namespace {

struct Rgb {
    int r, g, b;
};

// Four solid quadrants: a swapped channel, a flipped axis or a wrong stride moves a colour.
DecodedImage Quadrants(int w, int h) {
    // Order is top left, top right, bottom left, bottom right.
    const Rgb colours[4] = {{220, 30, 30}, {30, 200, 40}, {30, 40, 210}, {240, 240, 240}};
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each comparison gives 0 or 1. In a 200 x 100 picture, the point (150, 75) gives 1 *
            // 2 + 1 = 3, the bottom right colour.
            const Rgb c = colours[(y >= h / 2) * 2 + (x >= w / 2)];
            // The cast comes first so that the offset is computed in size_t rather than int.
            uint8_t* p = &img.pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    }
    return img;
}

void ExpectQuadrants(const DecodedImage& img, int tolerance) {
    const Rgb expected[4] = {{220, 30, 30}, {30, 200, 40}, {30, 40, 210}, {240, 240, 240}};
    for (int q = 0; q < 4; ++q) {
        // Samples the middle of each quadrant, away from the borders where JPEG and scaling blend
        // colours. A 50 x 25 picture is read at x 12 or 37 and y 6 or 18.
        const int x = (q % 2) ? img.width * 3 / 4 : img.width / 4;
        const int y = (q / 2) ? img.height * 3 / 4 : img.height / 4;
        const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
        SCOPED_TRACE("quadrant " + std::to_string(q));
        EXPECT_NEAR(p[0], expected[q].r, tolerance);
        EXPECT_NEAR(p[1], expected[q].g, tolerance);
        EXPECT_NEAR(p[2], expected[q].b, tolerance);
        // JPEG stores no alpha, so a decoded picture must come back fully opaque, with no
        // tolerance.
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageTest, DecodeScaleEncodeRoundTripKeepsLayoutAndColours) {
    const std::string jpeg = Quadrants(200, 100).EncodeJpeg(95);
    ASSERT_GT(jpeg.size(), 100u);
    // A JPEG stream starts with the bytes FF D8. Where char is signed, FF would read as -1 without
    // the cast.
    ASSERT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    ASSERT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);

    auto decoded = DecodedImage::Decode(jpeg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 200);
    ASSERT_EQ(decoded->height, 100);
    ASSERT_EQ(decoded->pixels.size(), 200u * 100 * 4);
    ExpectQuadrants(*decoded, 12);

    const DecodedImage small = decoded->ScaledToLongestSide(50);
    ASSERT_EQ(small.width, 50);
    ASSERT_EQ(small.height, 25);
    ExpectQuadrants(small, 14);

    auto again = DecodedImage::Decode(small.EncodeJpeg(90));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, 50);
    EXPECT_EQ(again->height, 25);
    // The widest tolerance, since these pixels went through JPEG twice and were scaled in between.
    ExpectQuadrants(*again, 20);
}

TEST(ImageTest, ScalingFitsTheLongestSideAndNeverEnlarges) {
    struct Case {
        int w, h, maxSide, expectW, expectH;
    };
    // The portrait width is 100 * 64 / 300 = 21.3, so 21. The strip's height would be 0.01 and is
    // raised to 1, because a picture with no rows could not be used.
    const Case cases[] = {
        {200, 100, 50, 50, 25},  // landscape
        {100, 300, 64, 21, 64},  // portrait, rounded
        {30, 20, 64, 30, 20},    // already small: untouched
        {1000, 1, 10, 10, 1},    // a thin strip keeps one row
        {64, 64, 64, 64, 64},    // exactly at the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.maxSide));
        const DecodedImage out = Quadrants(c.w, c.h).ScaledToLongestSide(c.maxSide);
        EXPECT_EQ(out.width, c.expectW);
        EXPECT_EQ(out.height, c.expectH);
        EXPECT_EQ(out.pixels.size(), static_cast<size_t>(c.expectW) * c.expectH * 4);
    }
}

TEST(ImageTest, ARegionScaledToAnySizeKeepsAFlatColourFlat) {
    // Shrinking 7 -> 5 or 13 -> 9 tripped stb's own weight assertion with the tent filter.
    struct Case {
        int from, to;
        float u0, u1;
    };
    // The bounds are source pixels and may be fractional: 3.5 to 37.25 spans 33.75 pixels, or 3.75
    // for each of the 9 outputs. Unlike ScaledToLongestSide, this call also enlarges, as in 8 to
    // 50.
    const Case cases[] = {{7, 5, 0, 7},      {13, 9, 0, 13},        {17, 11, 0, 17}, {128, 100, 0, 128},
                          {256, 80, 0, 256}, {40, 9, 3.5f, 37.25f}, {8, 50, 0, 8},   {9, 9, 1.5f, 7}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> rgba(static_cast<size_t>(c.from) * c.from * 4, 200);
        const std::vector<std::uint8_t> out =
            DecodedImage::ScaleRegion(rgba.data(), c.from, c.from, c.u0, c.u0, c.u1, c.u1, c.to, c.to);
        ASSERT_EQ(out.size(), static_cast<size_t>(c.to) * c.to * 4) << c.from << " -> " << c.to;
        // Averaging equal values gives the same value, so a larger difference than rounding means
        // the filter weights do not add up to one.
        for (std::uint8_t v : out) ASSERT_NEAR(v, 200, 1) << c.from << " -> " << c.to;
    }
}

TEST(ImageTest, BadInputDecodesToNone) {
    const std::string jpeg = Quadrants(40, 40).EncodeJpeg();
    // The last case begins like a real JPEG but is cut off, so checking the first bytes is not
    // enough.
    const std::string cases[] = {"", "not an image at all", jpeg.substr(0, 20)};
    for (const std::string& bytes : cases)
        EXPECT_FALSE(DecodedImage::Decode(bytes)) << bytes.size() << " bytes";
}

TEST(ImageTest, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    // A PNG header announcing 12000 x 12000 pixels (576 MB decoded) and no data.
    std::string png = "\x89PNG\r\n\x1a\n";
    // Lengths are passed explicitly because a plain literal would end at its first zero byte. The
    // 0d is the chunk's length: 8 bytes of size plus 5 of format make 13.
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    png += std::string("\0\0\x2e\xe0\0\0\x2e\xe0", 8);  // width, height = 12000
    png += std::string("\x08\x06\0\0\0", 5);            // 8-bit RGBA
    png += std::string("\0\0\0\0", 4);                  // CRC
    LogCapture log;
    EXPECT_FALSE(DecodedImage::Decode(png));
    // Decoding would fail anyway for lack of data; the warning shows that the size check was what
    // refused it.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "too large"));
}

TEST(ImageTest, DecodeFileReadsWhatWasWritten) {
    char dir[] = "/tmp/carrom-image-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::filesystem::path file = std::filesystem::path(dir) / "photo.jpg";
    {
        // The inner scope closes the stream, so all bytes are in the file before it is decoded.
        std::ofstream out(file, std::ios::binary);
        out << Quadrants(120, 80).EncodeJpeg(95);
    }
    auto img = DecodedImage::DecodeFile(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 120);
    EXPECT_EQ(img->height, 80);
    ExpectQuadrants(*img, 12);
    EXPECT_FALSE(DecodedImage::DecodeFile(std::filesystem::path(dir) / "missing.jpg"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace carrom
