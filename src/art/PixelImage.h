#pragma once
// PixelImage: RGBA pixels drawn by the art code, ready to become a texture.
// 8 bits per channel, straight (not premultiplied) alpha, rows top to bottom, no padding.
#include <cstdint>
#include <vector>

namespace carrom {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

}  // namespace carrom
