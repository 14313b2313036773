/*
 * Passes RGBA pixels to and from PNG files through DecodedImage; Write reports failure as a
 * message, while Read returns false and leaves its outputs untouched.
 */
#include "platform/render/PngFile.h"

#include <fstream>

#include "platform/media/DecodedImage.h"

namespace carrom {

OpResult PngFile::Write(const std::string& path, int width, int height,
                        const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return OpResult::Fail("no image to write");
    DecodedImage image;
    image.width = width;
    image.height = height;
    // Takes exactly 4 bytes per pixel, 24 for a 2 by 3 image, so extra bytes at the end of the
    // buffer are ignored.
    image.pixels.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(width) * height * 4);
    const std::string png = image.EncodePng();
    if (png.empty()) return OpResult::Fail("cannot encode \"" + path + "\"");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Flushing here brings out write errors that would go unnoticed if the destructor did it.
    if (!out.write(png.data(), static_cast<std::streamsize>(png.size())) || !out.flush())
        return OpResult::Fail("cannot write \"" + path + "\"");
    return OpResult::Ok();
}

bool PngFile::Read(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    auto image = DecodedImage::DecodeFile(path);
    if (!image || image->empty()) return false;
    width = image->width;
    height = image->height;
    rgba = std::move(image->pixels);
    return true;
}

}  // namespace carrom
