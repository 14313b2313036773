// appicon: draws the program's icon (the board with the queen and two coins in the middle) from
// the game's own art and writes it as a PNG, for the desktop entry that `cmake --install` adds.
//   appicon OUTPUT.png [SIZE]   (default size 256)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "art/ArtLibrary.h"
#include "art/ArtNames.h"
#include "platform/media/DecodedImage.h"
#include "platform/render/PngFile.h"

using namespace carrom;

namespace {

std::vector<std::uint8_t> Scaled(const SpriteArt& s, int size) {
    return DecodedImage::ScaleRegion(s.image.rgba.data(), s.image.width, s.image.height, 0, 0,
                                     static_cast<float>(s.image.width), static_cast<float>(s.image.height),
                                     size, size);
}

// Straight-alpha "over" of `top` (size x size) onto `base` at (x, y).
void Over(std::vector<std::uint8_t>& base, int baseSize, const std::vector<std::uint8_t>& top, int size,
          int x, int y) {
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const std::uint8_t* s = &top[(static_cast<size_t>(j) * size + i) * 4];
            std::uint8_t* d = &base[(static_cast<size_t>(j + y) * baseSize + i + x) * 4];
            const float a = s[3] / 255.0f, b = d[3] / 255.0f, out = a + b * (1 - a);
            if (out <= 0) continue;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * b * (1 - a)) / out + 0.5f);
            d[3] = static_cast<std::uint8_t>(out * 255 + 0.5f);
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: appicon OUTPUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc > 2 ? std::clamp(std::atoi(argv[2]), 32, 1024) : 256;
    const ArtLibrary& art = ArtLibrary::Get();
    const SpriteArt* board = art.Find(art::Board);
    const SpriteArt* queen = art.Find(art::Queen);
    const SpriteArt* white = art.Find(art::CoinWhite);
    const SpriteArt* black = art.Find(art::CoinBlack);
    if (!board || !queen || !white || !black) {
        std::fprintf(stderr, "appicon: the art library lacks a piece\n");
        return 1;
    }
    std::vector<std::uint8_t> icon = Scaled(*board, size);
    // Pieces at three times their size on the board, so they read at icon size.
    const int piece = size / 5, mid = size / 2;
    Over(icon, size, Scaled(*white, piece), piece, mid - piece - piece / 4, mid - piece / 2);
    Over(icon, size, Scaled(*black, piece), piece, mid + piece / 4, mid - piece / 2);
    Over(icon, size, Scaled(*queen, piece), piece, mid - piece / 2, mid - piece / 2 - piece * 3 / 4);
    const OpResult written = PngFile::Write(argv[1], size, size, icon);
    if (!written.ok) {
        std::fprintf(stderr, "appicon: %s\n", written.message.c_str());
        return 1;
    }
    return 0;
}
