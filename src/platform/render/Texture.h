#pragma once
// Texture: an RGBA8 image (rows top first, straight alpha). Backends upload it on first draw
// and again whenever its version changes, so textures can be made before any window exists
// and in the null backend. A texture that can draw its pixels again lets its CPU copy go once
// a backend holds the picture, and draws it again for a new device.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color.h"

namespace carrom {

class Texture {
public:
    // Copies `rgba` (width * height * 4 bytes).
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::uint8_t* rgba,
                                               std::string name = {});
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                               std::string name = {});
    // Draws the same width * height * 4 bytes again.
    using Redraw = std::function<std::vector<std::uint8_t>()>;
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                               std::string name, Redraw redraw);
    // A single colour, for placeholders and tests.
    static std::shared_ptr<Texture> Solid(int width, int height, Color32 color, std::string name = {});

    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& name() const { return _name; }
    // Empty once let go (see ReleasePixels).
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }
    Color32 GetPixel(int x, int y) const;
    bool canRedraw() const { return static_cast<bool>(_redraw); }
    // Lets the CPU copy go, for a backend that keeps its own; only a texture that can redraw.
    void ReleasePixels() const;
    // The pixels as they are, or drawn again once let go (empty when there are none).
    std::vector<std::uint8_t> RedrawPixels() const;
    // Replaces the image; the backend uploads the new pixels before the next draw.
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    std::uint64_t version() const { return _version; }

    bool linearFilter = true;  // smooth when scaled; false for pixel-exact drawing

    // The backend's uploaded copy. `handle` frees itself; `owner` names the backend
    // instance that made it, so a new backend uploads its own.
    struct Native {
        std::shared_ptr<void> handle;
        std::uint64_t owner = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        bool opaque = false;  // every pixel's alpha is 255
        // A copy already scaled to the size (and cut to the part) it is shown at, for
        // large pictures drawn the same way frame after frame; `key` says how.
        std::shared_ptr<void> scaled;
        std::array<int, 13> scaledKey{};
        std::array<int, 13> lastKey{};  // the previous draw's, so only a repeat is scaled
    };
    Native& native() const { return _native; }

private:
    Texture() = default;
    int _width = 0, _height = 0;
    std::string _name;
    mutable std::vector<std::uint8_t> _pixels;
    Redraw _redraw;
    std::uint64_t _version = 1;
    mutable Native _native;
};

}  // namespace carrom
