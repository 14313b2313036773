#pragma once
// RenderBackend: where frames are drawn. The SDL backend draws into a window (or off
// screen with --headless); the null backend draws nothing, for tests that only need
// layout and hit-testing. Coordinates are window pixels, origin top-left, y down.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace carrom {

class Application;

// Same layout as SDL_Vertex, so geometry passes through without copying.
struct Vertex {
    float x = 0, y = 0;
    Color32 color;
    float u = 0, v = 0;
};

struct RenderConfig {
    int width = 540, height = 960;
    bool headless = false;  // SDL's offscreen video driver with the software renderer
    std::string title = "Carrom";
};

struct TextureDraw {
    Rect source;       // texture pixels
    Rect destination;  // before rotation
    float angle = 0;   // degrees, clockwise on screen, about `center`
    Vector2 center;    // relative to the destination's top-left
    bool flipX = false, flipY = false;
    Color32 tint;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool Init(const RenderConfig& config) = 0;
    virtual void Shutdown() {}
    // OS events into app.Events(); window size changes into app.SetWindowSize.
    virtual void PollEvents(Application& app) {}
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    // False for backends that keep no pixels (screenshots are impossible there).
    virtual bool DrawsPixels() const = 0;

    virtual void BeginFrame(Color32 clear) = 0;
    virtual void DrawTexture(const Texture& texture, const TextureDraw& draw) = 0;
    // A blended rectangle; whole pixels (the painter snaps the rectangles it sends).
    virtual void FillRect(const Rect& rect, Color32 color) = 0;
    // Triangles; `texture` may be null for coloured geometry. `uv` are 0..1.
    virtual void DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount) = 0;
    // Limits drawing to `clip` (null: the whole output).
    virtual void SetClip(const Rect* clip) = 0;
    // The frame drawn so far, as RGBA rows top first.
    virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
    virtual void Present() = 0;
};

}  // namespace carrom
