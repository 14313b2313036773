// The program itself, headless, driven through --automation: a click on a gallery button
// changes a text, and a screenshot of the frame is written.
#include <algorithm>
#include <functional>

#include "e2e/AppProcess.h"
#include "platform/media/DecodedImage.h"

namespace carrom::test {
namespace {

constexpr const char* kCount = "GalleryCanvas/Scroll/Content/Buttons/Row/PressCount";
constexpr const char* kButton = "GalleryCanvas/Scroll/Content/Buttons/Row/PressMe";

// The widget gallery needs no server: the program runs on its own.
class Gallery : public AppE2E {
protected:
    AppProcess& LaunchGallery() {
        apps.push_back(std::make_unique<AppProcess>(dir / "gallery", "",
                                                    std::vector<std::string>{"--scene", "WidgetGallery"}));
        AppProcess& app = *apps.back();
        EXPECT_TRUE(app.Start()) << app.problem();
        return app;
    }
};

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const DecodedImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The share of pixels in the rectangle for which `is` holds.
double Share(const DecodedImage& image, const nlohmann::json& rect, const std::function<bool(Rgb)>& is) {
    const int x0 = static_cast<int>(rect["x"].get<double>()), y0 = static_cast<int>(rect["y"].get<double>());
    const int x1 = x0 + static_cast<int>(rect["width"].get<double>());
    const int y1 = y0 + static_cast<int>(rect["height"].get<double>());
    int hits = 0, all = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x, ++all)
            hits += is(PixelAt(image, x, y));
    return all ? static_cast<double>(hits) / all : 0;
}

TEST_F(Gallery, ClickingTheButtonChangesTheTextAndAScreenshotIsWritten) {
    AppProcess& app = LaunchGallery();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(app.Screen(), "WidgetGallery");
    EXPECT_EQ(app.Text(kCount), "Not pressed yet");

    json click = app.Click(kButton);
    EXPECT_EQ(click, (json{{"ok", true}, {"routed", true}}));
    json waited = app.WaitText(kCount, "Pressed 1 time", 10);
    EXPECT_TRUE(Ok(waited)) << waited.dump();
    EXPECT_EQ(app.Text(kCount), "Pressed 1 time");

    const auto shot = dir / "gallery.png";
    json s = app.Screenshot(shot.string());
    EXPECT_TRUE(Ok(s)) << s.dump();
    ASSERT_TRUE(std::filesystem::exists(shot));
    auto image = DecodedImage::DecodeFile(shot.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    // Where the driver says the button and its counter are, the picture shows them: an orange
    // button, and light text on the dark card.
    json button = app.Get(kButton)["rect"];
    json count = app.Get(kCount)["rect"];
    ASSERT_TRUE(button.is_object() && count.is_object());
    auto orange = [](Rgb c) { return c.r > 200 && c.g > 80 && c.g < 200 && c.b < 100; };
    auto light = [](Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; };
    auto dark = [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 120; };
    EXPECT_GT(Share(*image, button, orange), 0.6);
    EXPECT_GT(Share(*image, count, light), 0.03);
    EXPECT_GT(Share(*image, count, dark), 0.5);
    EXPECT_LT(Share(*image, count, orange), 0.01);

    EXPECT_EQ(app.Quit(), 0) << "the program quits cleanly";
}

}  // namespace
}  // namespace carrom::test
