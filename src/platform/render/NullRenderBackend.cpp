#include "platform/render/NullRenderBackend.h"

#include "platform/app/Application.h"

namespace carrom {

bool NullRenderBackend::Init(const RenderConfig& config) {
    _width = config.width;
    _height = config.height;
    return true;
}

void NullRenderBackend::PollEvents(Application& app) {
    // Follows the size tests give the application, as a window would report it.
    _width = app.windowWidth();
    _height = app.windowHeight();
}

}  // namespace carrom
