#pragma once
// ArtLibrary: every sprite of the game, drawn procedurally once at start-up. Consumers look
// sprites up by name (ArtNames.h) and turn the pixels into textures; the pixels per world
// unit give the size on the board (the board sprite spans its 9.14 units exactly).
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "art/PixelImage.h"

namespace carrom {

struct SpriteArt {
    std::string name;
    PixelImage image;
    float pixelsPerUnit = 100;  // world size = pixels / pixelsPerUnit; the pivot is the centre
    // Nine-slice borders in pixels: left, top, right, bottom (all 0 for sprites that do not stretch).
    std::array<int, 4> border{0, 0, 0, 0};

    float worldWidth() const { return image.width / pixelsPerUnit; }
};

class ArtLibrary {
public:
    // The process-wide library, drawn on first use.
    static const ArtLibrary& Get();
    // Draws a new library (the same pixels every time).
    static ArtLibrary Build();

    const SpriteArt* Find(std::string_view name) const;
    const PixelImage* Image(std::string_view name) const;
    const std::vector<SpriteArt>& sprites() const { return _sprites; }
    std::vector<std::string> Names() const;
    // How long Build took, milliseconds.
    double buildMilliseconds() const { return _buildMs; }

    void Add(SpriteArt sprite);

private:
    std::vector<SpriteArt> _sprites;
    std::unordered_map<std::string, std::size_t> _index;
    double _buildMs = 0;
};

}  // namespace carrom
