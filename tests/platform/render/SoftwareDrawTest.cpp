// Draws through the SDL backend with the software renderer off screen and reads the
// pixels back: what the player would see, without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/Painter.h"
#include "platform/render/PngFile.h"
#include "platform/render/RenderModule.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/SpriteRenderer.h"
#include "support/HeadlessApp.h"

using namespace carrom;

namespace {

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class SoftwareDraw : public ::testing::Test {
protected:
    void SetUp() override {
        AppOptions options;
        options.windowWidth = 200;
        options.windowHeight = 200;
        app = std::make_unique<test::HeadlessApp>(
            [this](Application& a) {
                auto m = std::make_unique<RenderModule>(std::make_unique<SdlRenderBackend>());
                render = m.get();
                a.AddModule(std::move(m));
            },
            options);
        GameObject* cam = GameObject::Create("cam");
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 10;  // 10 px per unit on a 200 px window
        camera->backgroundColor = Color::Black();
    }
    void TearDown() override { app.reset(); }

    Color32 PixelAt(int x, int y) {
        render->DrawFrame();
        int w = 0, h = 0;
        EXPECT_TRUE(render->backend().ReadPixels(pixels, w, h));
        const std::uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    SpriteRenderer* Square(Color32 color, Vector2 at, int order, float units = 4) {
        GameObject* g = GameObject::Create("sq");
        g->transform().SetPosition({at.x, at.y, 0});
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Create(Texture::Solid(8, 8, color), 8 / units);
        r->sortingOrder = order;
        return r;
    }

    std::unique_ptr<test::HeadlessApp> app;
    RenderModule* render = nullptr;
    Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_F(SoftwareDraw, HigherSortingOrderDrawsOnTopWhateverTheEnableOrder) {
    ASSERT_TRUE(render->backend().DrawsPixels());
    Square(kRed, {0, 0}, 5);
    Square(kBlue, {0, 0}, 1);
    EXPECT_EQ(PixelAt(100, 100), kRed);
    Square(kGreen, {0, 0}, 5);  // same order: the later one is on top
    EXPECT_EQ(PixelAt(100, 100), kGreen);
    EXPECT_EQ(PixelAt(10, 10), (Color32{0, 0, 0, 255}));
}

TEST_F(SoftwareDraw, TintAlphaAndFlipReachThePixels) {
    // Left half red, right half green.
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Color32 c = x < 4 ? kRed : kGreen;
            std::uint8_t* p = &px[(y * 8 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    auto tex = Texture::FromPixels(8, 8, px.data());
    tex->linearFilter = false;
    GameObject* g = GameObject::Create("s");
    auto* r = g->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Create(tex, 1.0f);  // 8 x 8 units: 80 px
    EXPECT_EQ(PixelAt(80, 100), kRed);
    EXPECT_EQ(PixelAt(120, 100), kGreen);
    r->flipX = true;
    EXPECT_EQ(PixelAt(80, 100), kGreen);
    r->flipX = false;
    r->color = Color{1, 1, 1, 0.5f};
    Color32 half = PixelAt(80, 100);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.g, 0);
    // A quarter turn counter-clockwise puts the red half at the bottom.
    r->color = Color::White();
    g->transform().SetEulerZ(90);
    EXPECT_EQ(PixelAt(100, 120), kRed);
    EXPECT_EQ(PixelAt(100, 80), kGreen);
}

TEST_F(SoftwareDraw, CameraPositionAndTurnMoveTheWorld) {
    Square(kRed, {5, 0}, 0, 2);  // 20 px square at x = 50 px right of the centre
    EXPECT_EQ(PixelAt(150, 100), kRed);
    camera->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(PixelAt(100, 100), kRed);
    camera->transform().SetPosition({0, 0, 0});
    camera->transform().SetEulerZ(90);  // the view turns, so the world turns the other way
    EXPECT_EQ(PixelAt(100, 150), kRed);
}

TEST_F(SoftwareDraw, RoundedShapesAreFilledInsideAndClearAtTheCorners) {
    struct Probe {
        int x, y;
        bool filled;
    } probes[] = {{100, 100, true}, {51, 51, false}, {100, 52, true}, {52, 100, true}, {148, 148, false}};
    render->overlays.push_back([](Painter& p) { p.FillRoundedRect({50, 50, 100, 100}, 30, kBlue); });
    for (auto& pr : probes) {
        SCOPED_TRACE(testing::Message() << pr.x << "," << pr.y);
        Color32 c = PixelAt(pr.x, pr.y);
        if (pr.filled)
            EXPECT_GT(c.b, 240);
        else
            EXPECT_LT(c.b, 10);
    }
}

TEST_F(SoftwareDraw, TranslucentShapesBlendOnceEverywhereInside) {
    // The inside is drawn as rectangles and the rim as triangles: no seam may blend twice
    // or be left out.
    const Rect box{20.3f, 30.6f, 150.2f, 120.7f};
    const float radius = 25;
    render->overlays.push_back([&](Painter& p) { p.FillRoundedRect(box, radius, {0, 0, 255, 128}); });
    render->DrawFrame();
    int w = 0, h = 0;
    ASSERT_TRUE(render->backend().ReadPixels(pixels, w, h));
    int checked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Signed distance from the rounded rectangle's edge at the pixel's centre.
            float px = x + 0.5f - box.center().x, py = y + 0.5f - box.center().y;
            float qx = std::fabs(px) - (box.width * 0.5f - radius),
                  qy = std::fabs(py) - (box.height * 0.5f - radius);
            float outside =
                std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
            // The rasteriser places edges within about a pixel; stay clear of them.
            if (outside - radius > -2.5f) continue;
            ++checked;
            ASSERT_NEAR(pixels[(static_cast<size_t>(y) * w + x) * 4 + 2], 128, 2) << x << "," << y;
        }
    }
    EXPECT_GT(checked, 15000);
}

TEST_F(SoftwareDraw, RadialFillCoversOnlyTheSweptPart) {
    auto tex = Texture::Solid(4, 4, kGreen);
    render->overlays.push_back([tex](Painter& p) {
        // A quarter from the top, clockwise: the top-right quadrant.
        p.FillRadialTextured(*tex, {0, 0, 1, 1}, {0, 0, 200, 200}, 90, -90, {255, 255, 255, 255});
    });
    EXPECT_EQ(PixelAt(150, 50), kGreen);
    EXPECT_NE(PixelAt(50, 50), kGreen);
    EXPECT_NE(PixelAt(150, 150), kGreen);
    EXPECT_NE(PixelAt(50, 150), kGreen);
}

TEST_F(SoftwareDraw, ScreenshotWritesTheDrawnFrameAsPng) {
    Square(kRed, {0, 0}, 0);
    std::string path = testing::TempDir() + "/carrom_shot.png";
    std::remove(path.c_str());
    OpResult result;
    bool done = false;
    render->RequestScreenshot(path, [&](const OpResult& r) {
        result = r;
        done = true;
    });
    app->Step();
    ASSERT_TRUE(done);
    ASSERT_TRUE(result.ok) << result.message;
    int w = 0, h = 0;
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(PngFile::Read(path, w, h, png));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    const std::uint8_t* centre = &png[(100 * 200 + 100) * 4];
    EXPECT_EQ((Color32{centre[0], centre[1], centre[2], centre[3]}), kRed);
    std::remove(path.c_str());
}

// Left half red, right half green, `n` pixels square.
std::vector<std::uint8_t> HalvesPixels(int n) {
    std::vector<std::uint8_t> px(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            std::uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = x < n / 2 ? 255 : 0;
            p[1] = x < n / 2 ? 0 : 255;
            p[3] = 255;
        }
    return px;
}
std::shared_ptr<Texture> Halves(int n) {
    return Texture::FromPixels(n, n, HalvesPixels(n), "halves");
}

TEST_F(SoftwareDraw, LargeStretchedPicturesLookTheSameOnceKeptAtTheirShownSize) {
    // 16 x 16 texels shown over 30 units (300 px, more than the window): the stretch is made
    // once, cut to the window, and reused while the picture stays where it is.
    SpriteRenderer* big = Square(kRed, {2, 0}, 1, 30);
    big->sprite = Sprite::Create(Halves(16), 16 / 30.0f);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(PixelAt(20, 100), kRed);  // left of the picture's middle (x = 120 px)
        EXPECT_EQ(PixelAt(110, 100), kRed);
        EXPECT_EQ(PixelAt(130, 100), kGreen);  // right of it
        EXPECT_EQ(PixelAt(190, 190), kGreen);
    }
    // Moved, it is stretched again where it now is.
    big->transform().SetPosition({-2, 0, 0});
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(PixelAt(70, 100), kRed);
        EXPECT_EQ(PixelAt(90, 100), kGreen);
    }
}

TEST(SoftwareDrawRestart, APictureKeptByOneRendererIsDrawnByTheNext) {
    // Pictures outlive windows (the art is made once per process): a copy scaled by an earlier
    // renderer must not be reused by a new one.
    auto picture = Halves(16);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        AppOptions options;
        options.windowWidth = options.windowHeight = 200;
        RenderModule* render = nullptr;
        test::HeadlessApp app(
            [&](Application& a) {
                auto m = std::make_unique<RenderModule>(std::make_unique<SdlRenderBackend>());
                render = m.get();
                a.AddModule(std::move(m));
            },
            options);
        GameObject* cam = GameObject::Create("cam");
        cam->AddComponent<Camera>()->orthographicSize = 10;
        GameObject* g = GameObject::Create("big");
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Create(picture, 16 / 30.0f);
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        for (int frame = 0; frame < 3; ++frame) render->DrawFrame();
        ASSERT_TRUE(render->backend().ReadPixels(px, w, h));
        const std::uint8_t* left = &px[(100 * 200 + 50) * 4];
        EXPECT_EQ((Color32{left[0], left[1], left[2], left[3]}), kRed);
    }
}

TEST(SoftwareDrawRestart, APictureThatCanBeRedrawnKeepsNoCopyOnceUploadedAndIsRedrawnForTheNext) {
    // Stretched over more than the window, so a scaled copy is made from the uploaded picture.
    int redraws = 0;
    auto redrawable = Texture::FromPixels(16, 16, HalvesPixels(16), "art", [&] {
        ++redraws;
        return HalvesPixels(16);
    });
    auto plain = Halves(16);
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        const bool canRedraw = run < 2;
        AppOptions options;
        options.windowWidth = options.windowHeight = 200;
        RenderModule* render = nullptr;
        test::HeadlessApp app(
            [&](Application& a) {
                auto m = std::make_unique<RenderModule>(std::make_unique<SdlRenderBackend>());
                render = m.get();
                a.AddModule(std::move(m));
            },
            options);
        GameObject* cam = GameObject::Create("cam");
        cam->AddComponent<Camera>()->orthographicSize = 10;
        auto* r = GameObject::Create("big")->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Create(canRedraw ? redrawable : plain, 16 / 30.0f);
        r->transform().SetPosition({2, 0, 0});  // halves meet at x = 120 px
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        for (int frame = 0; frame < 3; ++frame) render->DrawFrame();
        ASSERT_TRUE(render->backend().ReadPixels(px, w, h));
        auto at = [&](int x) {
            const std::uint8_t* p = &px[(100 * 200 + x) * 4];
            return Color32{p[0], p[1], p[2], p[3]};
        };
        EXPECT_EQ(at(20), kRed);
        EXPECT_EQ(at(110), kRed);
        EXPECT_EQ(at(130), kGreen);
        EXPECT_EQ(at(190), kGreen);
        if (canRedraw) {
            EXPECT_TRUE(redrawable->pixels().empty());
            EXPECT_EQ(redraws, run);  // only the second renderer needs the pixels again
        } else {
            EXPECT_EQ(plain->pixels(), HalvesPixels(16));  // nothing to draw it again from: kept
        }
    }
}

TEST_F(SoftwareDraw, CachedRoundedShapesMatchTheTrianglesTheyReplace) {
    // Frame 0 and 1 draw triangles; from frame 2 on the same shapes come from the shape cache.
    render->overlays.push_back([](Painter& p) {
        p.Shadow({40, 40, 120, 80}, 16, 10, {0, 0, 0, 120});
        p.FillRoundedRect({40, 40, 120, 80}, 16, {200, 120, 40, 255}, {120, 60, 20, 255});
        p.StrokeRoundedRect({40, 40, 120, 80}, 16, 3, {255, 255, 255, 255});
    });
    std::vector<std::uint8_t> triangles, cached;
    int w = 0, h = 0;
    render->DrawFrame();
    ASSERT_TRUE(render->backend().ReadPixels(triangles, w, h));
    for (int frame = 0; frame < 3; ++frame) render->DrawFrame();
    ASSERT_TRUE(render->backend().ReadPixels(cached, w, h));
    int worst = 0;
    long total = 0;
    for (size_t i = 0; i < cached.size(); ++i) {
        const int d = std::abs(static_cast<int>(cached[i]) - triangles[i]);
        worst = std::max(worst, d);
        total += d;
    }
    // An edge pixel may differ by up to half its coverage; nothing is missing or moved (a shift
    // of one pixel averages three times the bound below).
    EXPECT_LE(worst, 128);
    EXPECT_LT(static_cast<double>(total) / cached.size(), 0.5);
    const std::uint8_t* inside = &cached[(80 * 200 + 100) * 4];
    EXPECT_NEAR(inside[0], 160, 6);  // the gradient halfway down
    const std::uint8_t* corner = &cached[(41 * 200 + 41) * 4];
    EXPECT_LT(corner[0], 60);  // the rounded corner leaves the background
}

TEST(NullRender, KeepsTexturesButRefusesScreenshots) {
    test::HeadlessApp app([](Application& a) {
        a.AddModule(std::make_unique<RenderModule>(std::make_unique<NullRenderBackend>()));
    });
    auto tex = Texture::Solid(3, 2, kBlue, "blue");
    EXPECT_EQ(tex->GetPixel(2, 1), kBlue);
    auto* render = app.app().GetModule<RenderModule>();
    OpResult result{true, ""};
    render->RequestScreenshot("/nonexistent/x.png", [&](const OpResult& r) { result = r; });
    app.Step();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("null"), std::string::npos);
}

}  // namespace
