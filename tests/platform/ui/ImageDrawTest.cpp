// UI drawing through the SDL backend off screen, read back as pixels.
#include <gtest/gtest.h>

#include "platform/render/RenderModule.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/UIFactory.h"
#include "support/HeadlessApp.h"

using namespace carrom;

namespace {

constexpr Color32 kGreen{0, 255, 0, 255};

// Renders into a 270 x 480 window and compares single pixels. Tests change an image's fields
// directly and then call PixelAt, which draws a new frame itself, so no app step is needed in
// between.
class ImageDraw : public ::testing::Test {
protected:
    void SetUp() override {
        AppOptions options;
        options.windowWidth = 270;  // a quarter of the reference: 4 canvas units per pixel
        options.windowHeight = 480;
        app = std::make_unique<test::HeadlessApp>([](Application& a) { InstallPresentation(a); }, options);
        canvas = UIFactory::CreateCanvas("Canvas")->gameObject();
    }
    // Draws one frame per call and leaves the whole picture in `pixels`; tests that scan an area
    // call it once for that effect and ignore the result.
    Color32 PixelAt(int x, int y) {
        auto* render = app->app().GetModule<RenderModule>();
        render->DrawFrame();
        int w = 0, h = 0;
        // EXPECT rather than ASSERT, because ASSERT works only in functions that return void.
        EXPECT_TRUE(render->backend().ReadPixels(pixels, w, h));
        // Rows run from the top with 4 bytes per pixel: (125, 75) in a 270-wide window starts at
        // byte (75 * 270 + 125) * 4 = 81500.
        const std::uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // An image covering window pixels (x, y) .. (x + 100, y + 100).
    Image* Square(std::shared_ptr<Sprite> sprite, float x, float y) {
        Image* img = UIFactory::CreateImage(canvas, "Image", std::move(sprite), {400, 400});
        // Canvas y points up from the top-left anchor, hence the minus. Window pixel (50, 50)
        // becomes canvas position (200, -200), and 400 units become 100 pixels.
        img->GetComponent<RectTransform>()->Place({0, 1}, {x * 4, -y * 4}, {400, 400});
        img->GetComponent<RectTransform>()->pivot = {0, 1};
        return img;
    }
    std::unique_ptr<test::HeadlessApp> app;
    GameObject* canvas = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_F(ImageDraw, RadialFillStartsAtItsOriginAndTurnsClockwise) {
    Image* img = Square(Sprite::Create(Texture::Solid(8, 8, kGreen)), 50, 50);
    img->preserveAspect = false;
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Radial360;
    img->fillOrigin = 2;  // top
    // The square spans 50..150 with its centre at (100, 100). A quarter turn clockwise from the
    // top covers x 100..150, y 50..100, which holds (125, 75).
    img->fillAmount = 0.25f;
    EXPECT_EQ(PixelAt(125, 75), kGreen);  // top-right quadrant
    EXPECT_NE(PixelAt(75, 75), kGreen);
    EXPECT_NE(PixelAt(125, 125), kGreen);
    // The same quarter now sweeps the other way from the top, so it covers the top-left part with
    // (75, 75).
    img->fillClockwise = false;
    EXPECT_EQ(PixelAt(75, 75), kGreen);
    EXPECT_NE(PixelAt(125, 75), kGreen);
}

TEST_F(ImageDraw, PreserveAspectFitsTheSpriteInsideItsRectangle) {
    Image* img = Square(Sprite::Create(Texture::Solid(16, 8, kGreen)), 50, 50);  // 2:1
    // At 2:1 the width of 100 px allows a height of 50, centred in the square: y 75..125. Rows 60
    // and 140 fall outside it.
    img->preserveAspect = true;
    EXPECT_EQ(PixelAt(100, 100), kGreen);
    EXPECT_NE(PixelAt(100, 60), kGreen);  // above the 100 x 50 band
    EXPECT_NE(PixelAt(100, 140), kGreen);
    img->preserveAspect = false;
    EXPECT_EQ(PixelAt(100, 60), kGreen);
}

TEST_F(ImageDraw, ACircularSpriteIsTheDiscInsideItsRectangleWithEachRowWhereItWas) {
    constexpr Color32 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Color32 c = x < 4 ? kRed : kBlue;  // left half red, right half blue
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    Image* img = Square(Sprite::Create(Texture::FromPixels(8, 8, std::move(rgba), "halves")), 50, 50);
    img->circular = true;
    // The disc has radius 50 around (100, 100); this point is 47 px off on both axes, about 66 px
    // from the centre.
    EXPECT_NE(PixelAt(53, 53), kRed) << "a corner is outside the disc";
    EXPECT_NE(PixelAt(146, 146), kBlue);
    EXPECT_EQ(PixelAt(60, 100), kRed);  // near the left edge on the middle row
    EXPECT_EQ(PixelAt(140, 100), kBlue);
    // Row 56 is 44 px above the centre, where the disc is about 47 px wide, x 76..124. The points
    // at 90 and 110 lie inside it, on either side of the colour split at x = 100.
    EXPECT_EQ(PixelAt(90, 56), kRed) << "a short row near the top keeps its part of the picture";
    EXPECT_EQ(PixelAt(110, 56), kBlue);
    img->circular = false;
    EXPECT_EQ(PixelAt(53, 53), kRed);
}

TEST_F(ImageDraw, ACircularPhotoShownTwiceAtOneSizeIsScaledSmoothlyNotByTheNearestPixel) {
    // A one-pixel black and white checker shrunk from 128 to 100 px: every screen pixel covers a
    // mix, so a smooth copy is grey and a nearest-pixel one black or white.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Neighbouring pixels differ in both directions, so any blend of adjacent ones moves
            // away from 0 and 255.
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    Image* img = Square(Sprite::Create(Texture::FromPixels(128, 128, std::move(rgba), "checker")), 50, 50);
    img->circular = true;
    PixelAt(0, 0);  // the first frame at a size draws it the plain way
    const auto sample = [&] {
        // Draws again at the unchanged size, so the pixels examined come from the second frame or
        // a later one.
        PixelAt(0, 0);
        int extreme = 0;
        for (int y = 90; y < 110; ++y)
            for (int x = 90; x < 110; ++x) {
                const int g = pixels[(static_cast<size_t>(y) * 270 + x) * 4 + 1];
                // Counts near-black and near-white pixels in a 20 x 20 block; the green channel is
                // enough because the picture is grey.
                extreme += g < 60 || g > 195;
            }
        return extreme;
    };
    EXPECT_EQ(sample(), 0) << "pixels in the middle of the disc";
    EXPECT_NE(PixelAt(53, 53), (Color32{0, 0, 0, 255})) << "a corner is still outside the disc";
    EXPECT_NE(PixelAt(53, 53), (Color32{255, 255, 255, 255}));
}

TEST_F(ImageDraw, TextPutsGlyphsInItsRectangle) {
    Text* t = UIFactory::CreateText(canvas, "T", "WWWW", 80, TextAnchor::MiddleLeft, Color{1, 0, 0, 1});
    // With the pivot at the top left, the rectangle covers window pixels x 0..250, y 50..100, the
    // area scanned below.
    t->GetComponent<RectTransform>()->Place({0, 1}, {0, -200}, {1000, 200});
    t->GetComponent<RectTransform>()->pivot = {0, 1};
    int red = 0;
    PixelAt(0, 0);
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 250; ++x) red += pixels[(static_cast<size_t>(y) * 270 + x) * 4] > 200;
    EXPECT_GT(red, 100);
    t->text.clear();
    PixelAt(0, 0);
    // The second scan covers the same area without text, which also shows that the background
    // added nothing to the first count.
    red = 0;
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 250; ++x) red += pixels[(static_cast<size_t>(y) * 270 + x) * 4] > 200;
    EXPECT_EQ(red, 0);
}

}  // namespace
