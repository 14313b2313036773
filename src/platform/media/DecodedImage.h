#pragma once
// DecodedImage: decoded RGBA pixels with decode (PNG, JPEG, ...), scaling and JPEG encoding.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace carrom {

struct DecodedImage {
    int width = 0;                     // pixels
    int height = 0;                    // pixels
    std::vector<std::uint8_t> pixels;  // RGBA8, rows top to bottom, no padding

    // Larger images are refused, so that a small compressed file cannot claim gigabytes.
    static constexpr std::int64_t MaxPixels = 64LL * 1024 * 1024;
    // Files read by DecodeFile are refused above this size, bytes.
    static constexpr std::uintmax_t MaxFileBytes = 256ULL * 1024 * 1024;

    bool empty() const { return width <= 0 || height <= 0; }

    // Width and height from the header alone (nothing is decoded); none when unreadable.
    struct Size {
        int width = 0;
        int height = 0;
    };
    static std::optional<Size> Probe(std::string_view bytes);

    // Decodes any format stb reads (PNG, JPEG, BMP, GIF's first frame, ...); none on bad input.
    static std::optional<DecodedImage> Decode(std::span<const std::uint8_t> bytes);
    static std::optional<DecodedImage> Decode(std::string_view bytes);
    static std::optional<DecodedImage> DecodeFile(const std::filesystem::path& path);

    // A copy whose longer side is at most `maxSide` pixels, aspect kept; never enlarges.
    DecodedImage ScaledToLongestSide(int maxSide) const;

    // The part [u0, u1) x [v0, v1) of an RGBA8 image (source pixels, fractions allowed) scaled to
    // outWidth x outHeight on straight alpha (area average when shrinking, tent when enlarging).
    // Empty on bad arguments.
    static std::vector<std::uint8_t> ScaleRegion(const std::uint8_t* rgba, int width, int height, float u0,
                                                 float v0, float u1, float v1, int outWidth, int outHeight);

    // JPEG bytes (alpha dropped); quality 1-100. Empty on failure.
    std::string EncodeJpeg(int quality = 90) const;
    // PNG bytes, alpha kept (screenshots, art dumps). Empty on failure.
    std::string EncodePng() const;
};

}  // namespace carrom
