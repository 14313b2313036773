/*
 * Turns picture bytes or files into bounded RGBA images for the account screens. LoadBounded
 * checks a file's size, reads it and hands the bytes to DecodeBounded, which checks the header's
 * dimensions before it decodes and shrinks. Both report failure as a Problem with no image, and
 * Describe turns that into log text. CropToSquare works on an image already decoded and returns an
 * empty image when it fails.
 */
#include "account/AccountPictures.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace carrom::account_pictures {

Loaded DecodeBounded(std::string_view bytes, int maxDimension) {
    auto size = DecodedImage::Probe(bytes);
    if (!size || size->width <= 0 || size->height <= 0) return {std::nullopt, Problem::NotAPicture};
    // The product is taken in 64 bits, since 70000 x 70000 would overflow an int. 8000 x 6000
    // gives 48,000,000 and passes; 9000 x 6000 gives 54,000,000 and is refused.
    if (std::int64_t{size->width} * size->height > MaxPicturePixels) return {std::nullopt, Problem::TooLarge};
    auto image = DecodedImage::Decode(bytes);
    if (!image || image->empty()) return {std::nullopt, Problem::NotAPicture};
    // A maxDimension of zero or less keeps the decoded size, and a smaller picture is never
    // enlarged.
    if (maxDimension > 0 && std::max(image->width, image->height) > maxDimension) {
        DecodedImage scaled = image->ScaledToLongestSide(maxDimension);
        if (scaled.empty()) return {std::nullopt, Problem::NotAPicture};
        return {std::move(scaled), Problem::None};
    }
    return {std::move(image), Problem::None};
}

Loaded LoadBounded(const std::filesystem::path& path, int maxDimension) {
    std::error_code ec;
    // The error_code overloads report failures without throwing; a directory or a failed lookup
    // counts as Missing.
    if (!std::filesystem::is_regular_file(path, ec)) return {std::nullopt, Problem::Missing};
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, Problem::Missing};
    // Checked before the buffer is allocated, because the file's size decides how much memory is
    // taken.
    if (bytes > MaxPictureFileBytes) return {std::nullopt, Problem::TooLarge};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, Problem::Missing};
    std::string data(static_cast<size_t>(bytes), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(in.gcount()));  // a file cut short while reading
    return DecodeBounded(data, maxDimension);
}

std::string_view Describe(Problem p) {
    switch (p) {
        case Problem::None:
            return "loaded";
        case Problem::Missing:
            return "the file is gone or unreadable";
        case Problem::TooLarge:
            return "the picture is too large";
        case Problem::NotAPicture:
            return "not a picture we can read";
    }
    return "unknown";
}

DecodedImage CropToSquare(const DecodedImage& src, int outSize) {
    DecodedImage out;
    // The row copy below indexes pixels directly, so the buffer must hold exactly four bytes per
    // pixel.
    if (src.empty() || src.pixels.size() != size_t(src.width) * src.height * 4) return out;
    outSize = std::max(outSize, 2);
    // The centred square copied out whole: stb's region resize asserts on some fractional
    // regions, its whole-image resize does not.
    const int side = std::min(src.width, src.height);
    // A 400 x 300 source gives side 300, x0 50 and y0 0: fifty columns are dropped on the left and
    // on the right.
    const int x0 = (src.width - side) / 2, y0 = (src.height - side) / 2;
    DecodedImage square;
    square.width = side;
    square.height = side;
    square.pixels.resize(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        std::copy_n(&src.pixels[(size_t(y0 + y) * src.width + x0) * 4], size_t(side) * 4,
                    &square.pixels[size_t(y) * side * 4]);
    if (side > outSize) {
        out = square.ScaledToLongestSide(outSize);
    } else {
        // Reached when the square is no larger than outSize, so this branch enlarges it or keeps
        // its size.
        out.pixels = DecodedImage::ScaleRegion(square.pixels.data(), side, side, 0, 0, float(side),
                                               float(side), outSize, outSize);
        out.width = out.height = out.pixels.empty() ? 0 : outSize;
    }
    if (out.empty()) return {};
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // read back as RGB
    return out;
}

}  // namespace carrom::account_pictures
