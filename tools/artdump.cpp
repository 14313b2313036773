// artdump: draws the game's art and writes it to a folder for people to look at: one PNG per
// sprite, a contact sheet of the small ones, and one WAV per synthesised sound.
//   artdump [OUTPUT_DIR]   (default: ./artdump)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "art/ArtLibrary.h"
#include "art/SoundLibrary.h"
#include "platform/render/PngFile.h"

using namespace carrom;

namespace {

bool SavePng(const PixelImage& img, const std::filesystem::path& file) {
    return PngFile::Write(file.string(), img.width, img.height, img.rgba).ok;
}

// Small sprites side by side on a checkered grey, so transparency and edges show.
PixelImage ContactSheet(const ArtLibrary& lib) {
    // Each sprite gets a square of 160 pixels, eight to a row.
    const int cell = 160, cols = 8;
    std::vector<const SpriteArt*> items;
    // A sprite over 400 pixels in either direction is left out. The pointers refer into `lib`,
    // which must outlive the loop below.
    for (auto& s : lib.sprites())
        if (s.image.width <= 400 && s.image.height <= 400) items.push_back(&s);
    // Rounds up: 17 sprites give (17 + 7) / 8 = 3 rows, and none give 0 rows and an empty sheet.
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    PixelImage sheet;
    sheet.width = cols * cell;
    sheet.height = rows * cell;
    sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            // Squares of 16 pixels alternate between two greys, with blue raised by 6 for a
            // slightly cool tone.
            const std::uint8_t g = ((x / 16 + y / 16) % 2) ? 92 : 108;
            std::uint8_t* p = sheet.At(x, y);
            p[0] = g, p[1] = g, p[2] = static_cast<std::uint8_t>(g + 6), p[3] = 255;
        }
    for (size_t i = 0; i < items.size(); ++i) {
        const PixelImage& img = items[i]->image;
        // Shrinks to fit 152 pixels, leaving a margin of 4 on each side, but never enlarges. A 400
        // x 200 sprite gets k = 0.38 and comes out about 152 x 76.
        const float k = std::min(1.0f, (cell - 8.0f) / std::max(img.width, img.height));
        const int w = static_cast<int>(img.width * k), h = static_cast<int>(img.height * k);
        const int ox = static_cast<int>(i % cols) * cell + (cell - w) / 2;
        const int oy = static_cast<int>(i / cols) * cell + (cell - h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Nearest pixel sampling; the clamp keeps a rounded-up x / k or y / k inside the
                // image.
                const std::uint8_t* s = img.At(std::min(img.width - 1, static_cast<int>(x / k)),
                                               std::min(img.height - 1, static_cast<int>(y / k)));
                std::uint8_t* d = sheet.At(ox + x, oy + y);
                // The checkered ground is opaque, so a plain mix by the sprite's alpha is enough
                // and the sheet's own alpha stays 255.
                const float a = s[3] / 255.0f;
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(s[c] * a + d[c] * (1 - a));
            }
    }
    return sheet;
}

// Writes a 44-byte WAV header followed by the samples as 16-bit PCM. A stream keeps its failed
// state, so the single test at the end also covers a file that could not be opened.
bool SaveWav(const AudioClip& clip, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long, and format 1 is plain PCM. Then come channels, sample
    // rate, bytes per second, bytes per frame and bits per sample: 44100 Hz mono gives 88200 bytes
    // per second and 2 per frame.
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(clip.channels));
    u32(static_cast<std::uint32_t>(clip.sampleRate));
    u32(static_cast<std::uint32_t>(clip.sampleRate * clip.channels * 2));
    u16(static_cast<std::uint16_t>(clip.channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(clip.samples.data()), bytes);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "artdump";
    std::error_code ec;
    // The error code is not looked at here; a folder that cannot be made shows up as failed writes
    // below, which set the exit code.
    std::filesystem::create_directories(dir, ec);

    const ArtLibrary art = ArtLibrary::Build();
    const SoundLibrary sounds = SoundLibrary::Build();
    // The time and count are taken before BuildDeferred, so the printed line reports the effects
    // apart from the music.
    const double effectsMs = sounds.buildMilliseconds();
    const size_t effects = sounds.clips().size();
    sounds.BuildDeferred();
    std::printf(
        "%zu sprites drawn in %.1f ms; %zu sounds synthesised in %.1f ms, then the music in %.1f ms\n",
        art.sprites().size(), art.buildMilliseconds(), effects, effectsMs, sounds.deferredMilliseconds());

    // One failed file does not stop the run: the rest are still written, and the exit code is 1 if
    // anything failed.
    int failures = 0;
    for (auto& s : art.sprites()) {
        if (!SavePng(s.image, dir / (s.name + ".png"))) {
            std::fprintf(stderr, "artdump: cannot write %s\n", s.name.c_str());
            ++failures;
        }
        std::printf("  %-20s %4d x %-4d  %.3g units wide\n", s.name.c_str(), s.image.width, s.image.height,
                    s.worldWidth());
    }
    if (!SavePng(ContactSheet(art), dir / "contact_sheet.png")) ++failures;
    for (auto& clip : sounds.clips()) {
        if (!SaveWav(*clip, dir / (clip->name + ".wav"))) ++failures;
        std::printf("  %-20s %6.2f s\n", clip->name.c_str(), clip->length());
    }
    std::printf("written to %s\n", dir.c_str());
    return failures ? 1 : 0;
}
