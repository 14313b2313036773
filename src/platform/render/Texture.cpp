/*
 * Makes RGBA8 images and looks after their CPU pixels. The factories end in SetPixels, which
 * checks the buffer and raises the version; a redraw callback is attached after that, because
 * SetPixels drops the one it finds. ReleasePixels frees the buffer only when such a callback
 * exists, and RedrawPixels returns the buffer or runs the callback to make it again.
 */
#include "platform/render/Texture.h"

#include <cstring>

namespace carrom {

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::uint8_t* rgba,
                                             std::string name) {
    std::vector<std::uint8_t> copy;
    // A null pointer or an empty size leaves the copy empty, which SetPixels turns into a 0 by 0
    // texture.
    if (width > 0 && height > 0 && rgba) copy.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return FromPixels(width, height, std::move(copy), std::move(name));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name) {
    auto t = std::shared_ptr<Texture>(new Texture());
    t->_name = std::move(name);
    t->SetPixels(width, height, std::move(rgba));
    return t;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name, Redraw redraw) {
    auto t = FromPixels(width, height, std::move(rgba), std::move(name));
    if (t->_width > 0) t->_redraw = std::move(redraw);
    return t;
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color32 color, std::string name) {
    std::vector<std::uint8_t> px(static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = color.r;
        px[i + 1] = color.g;
        px[i + 2] = color.b;
        px[i + 3] = color.a;
    }
    return FromPixels(width, height, std::move(px), std::move(name));
}

Color32 Texture::GetPixel(int x, int y) const {
    // After ReleasePixels the size stays but the buffer is gone, so reads give transparent black.
    if (x < 0 || y < 0 || x >= _width || y >= _height || _pixels.empty()) return {0, 0, 0, 0};
    const std::uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // A buffer of the wrong size would be read past its end by the upload.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        width = height = 0;
        rgba.clear();
    }
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
    _redraw = nullptr;  // the new pixels are not the ones it draws
    ++_version;
}

void Texture::ReleasePixels() const {
    // Assigning a fresh vector gives the memory back, where clear would keep the capacity.
    if (_redraw) _pixels = std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> Texture::RedrawPixels() const {
    if (!_pixels.empty() || !_redraw) return _pixels;
    std::vector<std::uint8_t> px = _redraw();
    // A callback result of the wrong length counts as no pixels; a 4 by 2 texture needs 32 bytes.
    if (px.size() != static_cast<std::size_t>(_width) * _height * 4) px.clear();
    return px;
}

}  // namespace carrom
