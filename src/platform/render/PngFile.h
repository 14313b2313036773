#pragma once
// PngFile: RGBA images to and from PNG files (screenshots, test fixtures).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/OpResult.h"

namespace carrom {

class PngFile {
public:
    static OpResult Write(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba);
    static bool Read(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba);
};

}  // namespace carrom
