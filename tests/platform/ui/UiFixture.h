#pragma once
// A headless app with the UI wired in and no pixels: a 540 x 960 window, so the canvas's
// 1080 x 1920 reference maps at half scale (canvas units = 2 x pixels).
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "support/HeadlessApp.h"

namespace carrom::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); });
        canvas = UIFactory::CreateCanvas("Canvas")->gameObject();
        app->Step();
    }
    void TearDown() override { app.reset(); }

    // A press and release at a window point, delivered in the next frame.
    void Click(Vector2 p) {
        app->PointerDown(p.x, p.y);
        app->PointerUp(p.x, p.y);
        app->Step();
    }
    // Press, moves in `steps` frames, release, each frame stepped.
    void Drag(Vector2 from, Vector2 to, int steps = 5) {
        app->PointerDown(from.x, from.y);
        app->Step();
        for (int i = 1; i <= steps; ++i) {
            Vector2 p = Vector2::Lerp(from, to, static_cast<float>(i) / steps);
            app->PointerMove(p.x, p.y);
            app->Step();
        }
        app->PointerUp(to.x, to.y);
        app->Step();
    }
    static Vector2 Centre(Component* c) { return c->GetComponent<RectTransform>()->screenRect().center(); }
    // Places a widget: `at` and `size` in canvas units from the canvas's bottom-left.
    static RectTransform* Put(Component* c, Vector2 at, Vector2 size) {
        auto* rt = c->GetComponent<RectTransform>();
        rt->Place({0, 0}, at, size);
        return rt;
    }

    std::unique_ptr<HeadlessApp> app;
    GameObject* canvas = nullptr;
};

}  // namespace carrom::test
