/*
 * Drives a RenderBackend through each frame: Render draws the world and then the overlays through
 * one Painter, serves the waiting screenshot requests and presents last. Until Init succeeds,
 * Render does nothing and Shutdown leaves the backend alone. A screenshot request waits in a list
 * until the next rendered frame, or until Shutdown fails it, and its callback hears the outcome
 * either way.
 */
#include "platform/render/RenderModule.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/PngFile.h"
#include "platform/render/Screen.h"
#include "platform/render/SdlRenderBackend.h"

namespace carrom {

RenderModule::RenderModule(std::unique_ptr<RenderBackend> backend) : _backend(std::move(backend)) {
    if (!_backend) _backend = std::make_unique<SdlRenderBackend>();
    _painter = std::make_unique<Painter>(*_backend);
}

RenderModule::~RenderModule() = default;

bool RenderModule::Init(Application& app) {
    RenderConfig config;
    config.width = app.options().windowWidth;
    config.height = app.options().windowHeight;
    config.headless = app.options().headless;
    if (!_backend->Init(config)) return false;
    _started = true;
    Screen::Set(_backend->outputWidth(), _backend->outputHeight());
    app.SetWindowSize(_backend->outputWidth(), _backend->outputHeight());
    return true;
}

void RenderModule::PollEvents(Application& app) {
    _backend->PollEvents(app);
    Screen::Set(_backend->outputWidth(), _backend->outputHeight());
}

void RenderModule::DrawFrame() {
    Camera* camera = Camera::main();
    Color background = camera ? camera->backgroundColor : Color::Hex(0x14181f);
    _backend->BeginFrame(background.ToColor32());
    _painter->BeginFrame();
    _world.Draw(*_painter);
    for (auto& overlay : overlays) {
        overlay(*_painter);
        _painter->Flush();
    }
}

void RenderModule::Render(Application& app) {
    if (!_started) return;
    DrawFrame();
    TakeScreenshots();
    _backend->Present();
}

void RenderModule::RequestScreenshot(std::string path, std::function<void(const OpResult&)> done) {
    _screenshots.push_back({std::move(path), std::move(done)});
}

void RenderModule::TakeScreenshots() {
    if (_screenshots.empty()) return;
    // The list is moved out first, so a callback that asks for another screenshot adds to the
    // member list and not to the one being walked; that request waits for the next frame. The
    // clear matters because a moved-from vector has no guaranteed content.
    auto requests = std::move(_screenshots);
    _screenshots.clear();
    int w = 0, h = 0;
    // One readback serves all the requests of this frame. It has to come before Present, after
    // which SDL no longer guarantees the drawn pixels.
    bool haveFrame = _backend->DrawsPixels() && _backend->ReadPixels(_pixels, w, h);
    for (auto& r : requests) {
        OpResult result =
            haveFrame ? PngFile::Write(r.path, w, h, _pixels)
                      : OpResult::Fail(std::string("the ") + _backend->Name() + " renderer keeps no pixels");
        if (result.ok) Log::Info("[Render] screenshot {}x{} written to {}", w, h, r.path);
        if (r.done) r.done(result);
    }
}

void RenderModule::Shutdown(Application& app) {
    for (auto& r : _screenshots)
        if (r.done) r.done(OpResult::Fail("the renderer stopped"));
    _screenshots.clear();
    if (_started) _backend->Shutdown();
    _started = false;
}

}  // namespace carrom
