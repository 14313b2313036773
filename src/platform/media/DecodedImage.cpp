/*
 * Turns compressed images into RGBA8 pixels and back with the stb libraries, and resizes them.
 * DecodeFile and the string overload both end in the span version of Decode, which checks the
 * header's dimensions before any pixels are decoded. The resize and encode calls depend on four
 * bytes per pixel and unpadded rows. Failures come back as none, an empty image or an empty
 * buffer, so callers have to check for them.
 */
#include "platform/media/DecodedImage.h"

#include <algorithm>
#include <cmath>
#include <fstream>

// stb is compiled here with internal linkage, so no other library's copy can clash with it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Limits each side inside stb; Decode limits the area separately.
#define STBI_MAX_DIMENSIONS 32768
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#pragma GCC diagnostic pop

#include "platform/core/Log.h"

namespace carrom {

std::optional<DecodedImage> DecodedImage::Decode(std::span<const std::uint8_t> bytes) {
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return std::nullopt;
    // The limit is 67,108,864 pixels: 8192 x 8192 just fits and takes 256 MiB as RGBA, while 8193
    // x 8192 is refused.
    if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > MaxPixels) {
        Log::Warning("[Media] image of {}x{} refused: too large", w, h);
        return std::nullopt;
    }
    // The 4 requests RGBA whatever the file holds; `comp` receives the file's own channel count.
    stbi_uc* decoded = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!decoded) return std::nullopt;
    DecodedImage image;
    image.width = w;
    image.height = h;
    // Copied so that the vector owns the pixels and stb's buffer can be freed. The cast comes
    // first so the whole product is computed in size_t.
    image.pixels.assign(decoded, decoded + static_cast<size_t>(w) * h * 4);
    stbi_image_free(decoded);
    return image;
}

std::optional<DecodedImage::Size> DecodedImage::Probe(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                               &w, &h, &comp))
        return std::nullopt;
    // MaxPixels is not applied here, so getting a size does not mean that Decode will accept the
    // image.
    return Size{w, h};
}

std::optional<DecodedImage> DecodedImage::Decode(std::string_view bytes) {
    return Decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<DecodedImage> DecodedImage::DecodeFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before the buffer is allocated; a missing file ends here through `ec`.
    if (ec || size == 0 || size > MaxFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    // A short read fails, for example when the file shrank after its size was taken.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return Decode(bytes);
}

DecodedImage DecodedImage::ScaledToLongestSide(int maxSide) const {
    const int longest = std::max(width, height);
    if (empty() || maxSide <= 0 || longest <= maxSide) return *this;
    // For 4000 x 3000 and a limit of 1024, k is 0.256 and the result is 1024 x 768.
    const double k = static_cast<double>(maxSide) / longest;
    DecodedImage out;
    out.width = std::max(1, static_cast<int>(std::lround(width * k)));
    // A thin image must not lose a side: 2000 x 1 limited to 100 gives a height of 0.05, which
    // rounds to 0 and is raised to 1.
    out.height = std::max(1, static_cast<int>(std::lround(height * k)));
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    // Strides of 0 mean packed rows. Naming channel 3 as alpha makes stb weight colours by it, so
    // hidden colours of transparent pixels do not bleed into the edges.
    if (!stbir_resize_uint8_srgb(pixels.data(), width, height, 0, out.pixels.data(), out.width, out.height, 0,
                                 4, 3, 0))
        return {};
    return out;
}

std::vector<std::uint8_t> DecodedImage::ScaleRegion(const std::uint8_t* rgba, int width, int height, float u0,
                                                    float v0, float u1, float v1, int outWidth,
                                                    int outHeight) {
    std::vector<std::uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 || u1 <= u0 || v1 <= v0)
        return out;
    out.resize(static_cast<size_t>(outWidth) * outHeight * 4);
    // Shrinking averages the covered area: stb's tent filter, when shrinking, fails its own weight
    // check (an assertion) for about a fifth of all size pairs.
    const auto filter = [](float span, int to) {
        // Chosen for each axis separately: 100 source columns into 50 use the box, while 20 rows
        // into 40 use the triangle.
        return to < span ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE;
    };
    // stb wants the region as fractions of the image: u0 = 25 and u1 = 75 at width 100 become 0.25
    // and 0.75. Linear colour space filters the stored values as they are, unlike the sRGB resize
    // in ScaledToLongestSide.
    if (!stbir_resize_region(rgba, width, height, 0, out.data(), outWidth, outHeight, 0, STBIR_TYPE_UINT8, 4,
                             3, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filter(u1 - u0, outWidth),
                             filter(v1 - v0, outHeight), STBIR_COLORSPACE_LINEAR, nullptr, u0 / width,
                             v0 / height, u1 / width, v1 / height))
        out.clear();
    return out;
}

std::string DecodedImage::EncodeJpeg(int quality) const {
    std::string out;
    // The fields are public and can disagree; the encoder would read past a buffer shorter than
    // width * height * 4.
    if (empty() || pixels.size() != static_cast<size_t>(width) * height * 4) return out;
    auto append = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // The clamp turns 0 into 1, since stb takes 0 as its default quality. Output arrives in
    // pieces, so a failure discards what was already appended.
    if (!stbi_write_jpg_to_func(append, &out, width, height, 4, pixels.data(), std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

std::string DecodedImage::EncodePng() const {
    std::string out;
    if (empty() || pixels.size() != static_cast<size_t>(width) * height * 4) return out;
    auto append = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // The last argument is the row stride in bytes.
    if (!stbi_write_png_to_func(append, &out, width, height, 4, pixels.data(), width * 4)) out.clear();
    return out;
}

}  // namespace carrom
