#pragma once
// Pictures the player uploads (avatar, invoice photo): read from a file with bounds on the
// file and on the decoded size, shrunk to a longest side, cropped to a centred square.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace carrom::account_pictures {

// The largest picture decoded, pixels (a 50-megapixel camera), and the largest file read.
inline constexpr std::int64_t MaxPicturePixels = 52'000'000;
inline constexpr std::uintmax_t MaxPictureFileBytes = 48ull * 1024 * 1024;

// The largest invoice photo sent, JPEG bytes after shrinking.
inline constexpr std::size_t MaxUploadBytes = 8388608;
inline bool FitsUploadLimit(std::size_t bytes) {
    return bytes <= MaxUploadBytes;
}

enum class Problem { None, Missing, TooLarge, NotAPicture };

struct Loaded {
    std::optional<DecodedImage> image;
    Problem problem = Problem::None;
};

// The header is read first: a picture whose size exceeds the bound is refused before any
// pixel memory is taken.
Loaded DecodeBounded(std::string_view bytes, int maxDimension);
Loaded LoadBounded(const std::filesystem::path& path, int maxDimension);
// For log lines.
std::string_view Describe(Problem p);

// The centred side x side square (side = the shorter side) scaled to outSize x outSize (at
// least 2), alpha dropped to opaque.
DecodedImage CropToSquare(const DecodedImage& src, int outSize);

}  // namespace carrom::account_pictures
