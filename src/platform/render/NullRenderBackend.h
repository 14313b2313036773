/*
 * Counts draw calls per frame in place of rendering: BeginFrame zeroes the two draw counters, the
 * draw methods raise them, and Present adds to a frame total that keeps growing.
 */
#pragma once
// NullRenderBackend: draws nothing and opens no window; counts what it was asked to draw.
#include "platform/render/RenderBackend.h"

namespace carrom {

class NullRenderBackend : public RenderBackend {
public:
    const char* Name() const override { return "null"; }
    bool Init(const RenderConfig& config) override;
    int outputWidth() const override { return _width; }
    int outputHeight() const override { return _height; }
    // False also makes Painter bypass its shape cache, so rounded shapes reach FillRect and
    // DrawGeometry and are counted as geometry, not as texture draws.
    bool DrawsPixels() const override { return false; }
    void PollEvents(Application& app) override;

    void BeginFrame(Color32) override { textureDraws = geometryDraws = 0; }
    void DrawTexture(const Texture&, const TextureDraw&) override { ++textureDraws; }
    void FillRect(const Rect&, Color32) override { ++geometryDraws; }
    void DrawGeometry(const Texture*, const Vertex*, int, const int*, int) override { ++geometryDraws; }
    void SetClip(const Rect*) override {}
    bool ReadPixels(std::vector<std::uint8_t>&, int&, int&) override { return false; }
    void Present() override { ++frames; }

    int textureDraws = 0, geometryDraws = 0, frames = 0;

private:
    int _width = 540, _height = 960;
};

}  // namespace carrom
