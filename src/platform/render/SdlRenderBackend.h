#pragma once
// SdlRenderBackend: an SDL2 window with an SDL_Renderer (vertical sync off; the main
// loop caps the frame rate). Headless, it uses SDL's offscreen video driver and the
// software renderer, so frames and screenshots need no display.
#include <memory>

#include "platform/render/RenderBackend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace carrom {

class SdlRenderBackend : public RenderBackend {
public:
    SdlRenderBackend();
    ~SdlRenderBackend() override;

    const char* Name() const override { return "sdl"; }
    bool Init(const RenderConfig& config) override;
    void Shutdown() override;
    void PollEvents(Application& app) override;
    int outputWidth() const override { return _width; }
    int outputHeight() const override { return _height; }
    bool DrawsPixels() const override { return _renderer != nullptr; }

    void BeginFrame(Color32 clear) override;
    void DrawTexture(const Texture& texture, const TextureDraw& draw) override;
    void FillRect(const Rect& rect, Color32 color) override;
    void DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount) override;
    void SetClip(const Rect* clip) override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    void Present() override;

    // Name of the SDL render driver in use ("software", "opengl", ...).
    const char* driverName() const;

private:
    SDL_Texture* Upload(const Texture& texture);
    // The pre-scaled copy of a large picture for an unrotated draw, or null to draw it as is.
    SDL_Texture* Prescaled(const Texture& texture, SDL_Texture* source, const TextureDraw& draw, int* target);
    void RefreshOutputSize();

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::shared_ptr<bool> _alive;  // textures free their SDL copy only while this renderer lives
    std::uint64_t _id;
    int _width = 0, _height = 0;
    bool _videoStarted = false;
    bool _software = false;       // SDL's software renderer
    int _clip[4] = {0, 0, 0, 0};  // x, y, w, h of the current clip
    bool _clipped = false;
};

}  // namespace carrom
