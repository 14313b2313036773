#pragma once
// Font: a DejaVu face at one pixel size (SDL_ttf), with measuring, line breaking and
// rendering of white text into RGBA pixels (tinted when drawn). Faces are opened once
// per style and size and kept for the process.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace carrom {

enum class FontStyle { Normal, Bold };

class Font {
public:
    // Null when the font files or SDL_ttf are unavailable (logged once).
    static Font* Get(FontStyle style, int pixelSize);
    // Directory of the DejaVu fonts.
    static inline std::string directory = "/usr/share/fonts/truetype/dejavu";

    int pixelSize() const { return _size; }
    int lineHeight() const;  // recommended distance between baselines
    int height() const;      // ascent + descent
    float Measure(std::string_view utf8) const;
    // Splits at new lines, then at spaces so no line is wider than `maxWidth` pixels
    // (0: no limit); a word wider than the limit is broken between characters.
    void BreakLines(std::string_view utf8, float maxWidth, std::vector<std::string>& lines) const;
    // White glyphs on transparent pixels; each line aligned by `align` (0 left, 0.5
    // centre, 1 right) within the widest; `lineSpacing` scales the line distance.
    void Render(const std::vector<std::string>& lines, float align, float lineSpacing, int& width,
                int& height, std::vector<std::uint8_t>& rgba) const;

    ~Font();

private:
    Font(TTF_Font* font, int size) : _font(font), _size(size) {}
    TTF_Font* _font;
    int _size;
};

// UTF-8 helpers shared by the text widgets.
namespace utf8 {
// Length in UTF-16 code units (how text lengths are counted).
size_t Utf16Length(std::string_view s);
// Byte length of the last code point (0 for an empty string).
size_t LastCodePointSize(std::string_view s);
// Decodes the code point at `i` and advances `i`; invalid bytes decode as U+FFFD.
char32_t Next(std::string_view s, size_t& i);
void Append(std::string& out, char32_t cp);
}  // namespace utf8

}  // namespace carrom
