#pragma once
// RenderModule: the application's window and drawing. Each frame it polls the OS
// events into the app's input queue, then draws the world through the main camera,
// the overlays (the UI) on top, takes requested screenshots and presents.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/AppModule.h"
#include "platform/core/OpResult.h"
#include "platform/render/Painter.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/WorldRenderer.h"

namespace carrom {

class RenderModule : public AppModule {
public:
    // Without a backend it makes the SDL one (off screen when the app is headless).
    explicit RenderModule(std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderModule() override;

    const char* Name() const override { return "Render"; }
    bool Init(Application& app) override;
    void PollEvents(Application& app) override;
    void Render(Application& app) override;
    void Shutdown(Application& app) override;

    RenderBackend& backend() { return *_backend; }
    // Drawn after the world, in order.
    std::vector<std::function<void(Painter&)>> overlays;

    // Writes the next drawn frame to `path` as PNG, then calls `done` with the outcome.
    void RequestScreenshot(std::string path, std::function<void(const OpResult&)> done);
    // Draws one frame without presenting it (tests read the pixels back).
    void DrawFrame();

private:
    struct ScreenshotRequest {
        std::string path;
        std::function<void(const OpResult&)> done;
    };
    void TakeScreenshots();

    std::unique_ptr<RenderBackend> _backend;
    std::unique_ptr<Painter> _painter;
    WorldRenderer _world;
    std::vector<ScreenshotRequest> _screenshots;
    std::vector<std::uint8_t> _pixels;
    bool _started = false;
};

}  // namespace carrom
