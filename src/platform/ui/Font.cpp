/*
 * Opens, measures and draws text through SDL_ttf, and converts between UTF-8 and code points.
 * Font::Get starts the library on first need and hands out faces from a cache that owns them, so
 * callers must not delete them. BreakLines fits words by measuring them and yields lines in the
 * form Render takes. Render writes glyph coverage into the alpha channel of a white RGBA buffer.
 */
#include "platform/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/core/Log.h"

namespace carrom {
namespace {

// The outcome of the first try is kept, so a failure is logged once and not retried. TTF_Init is
// skipped when the library is already running.
bool StartTtf() {
    static int state = 0;  // 0 untried, 1 ok, -1 failed
    if (state == 0) {
        state = TTF_WasInit() || TTF_Init() == 0 ? 1 : -1;
        if (state < 0) Log::Error("[UI] SDL_ttf failed to start: {}", TTF_GetError());
    }
    return state > 0;
}

}  // namespace

Font* Font::Get(FontStyle style, int pixelSize) {
    static std::map<std::pair<int, int>, std::unique_ptr<Font>> cache;
    static bool warned = false;
    // Clamped before the key is made, so sizes outside the range share a face: 1000 and 400 both
    // give the 400 pixel one, and `pixelSize()` reports 400.
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_pair(static_cast<int>(style), pixelSize);
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    if (!StartTtf()) return nullptr;
    std::string path = directory + (style == FontStyle::Bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    // A failed open is not cached: the next call tries again, with the then current `directory`,
    // but only the first failure is logged. Faces already cached are not affected by a new
    // directory.
    if (!f) {
        if (!warned) Log::Error("[UI] cannot open font {}: {}", path, TTF_GetError());
        warned = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    auto& slot = cache[key];
    // The constructor is private, which rules out `std::make_unique`.
    slot.reset(new Font(f, pixelSize));
    return slot.get();
}

Font::~Font() {
    // Fonts live until exit; SDL_ttf may already be shut down by then.
    if (_font && TTF_WasInit()) TTF_CloseFont(_font);
}

int Font::lineHeight() const {
    return TTF_FontLineSkip(_font);
}
int Font::height() const {
    return TTF_FontHeight(_font);
}

float Font::Measure(std::string_view s) const {
    if (s.empty()) return 0;
    // SDL_ttf needs a null-terminated string, which a view does not promise. If measuring fails,
    // `w` stays 0.
    std::string z(s);
    int w = 0, h = 0;
    TTF_SizeUTF8(_font, z.c_str(), &w, &h);
    return static_cast<float>(w);
}

// Gives at least one line: an empty text yields one empty line, and a trailing new line adds
// another. With 10 pixel characters and a limit of 50, "ab cde fghijklm" becomes "ab", "cde",
// "fghij" and "klm".
void Font::BreakLines(std::string_view text, float maxWidth, std::vector<std::string>& lines) const {
    lines.clear();
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (maxWidth <= 0 || Measure(para) <= maxWidth) {
            lines.emplace_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                size_t end = sp == std::string_view::npos ? para.size() : sp;
                std::string_view word = para.substr(i, end - i);
                // A double space makes an empty word, which keeps the extra space inside a line
                // but vanishes at its start.
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (Measure(candidate) <= maxWidth) {
                    line = std::move(candidate);
                } else {
                    if (!line.empty()) lines.push_back(std::move(line));
                    line.clear();
                    // A word longer than the line is cut between code points.
                    std::string piece;
                    size_t k = 0;
                    while (k < word.size()) {
                        size_t before = k;
                        std::string next = piece;
                        utf8::Append(next, utf8::Next(word, k));
                        // The test for an empty piece ensures progress: a single character wider
                        // than the limit is still placed, where rewinding `k` would loop forever.
                        // Otherwise the character that did not fit is decoded again for the next
                        // piece.
                        if (!piece.empty() && Measure(next) > maxWidth) {
                            lines.push_back(std::move(piece));
                            piece.clear();
                            k = before;
                            continue;
                        }
                        piece = std::move(next);
                    }
                    // The rest of a cut word stays open, so the next word may join it on the same
                    // line.
                    line = std::move(piece);
                }
                i = end + (end < para.size() ? 1 : 0);
            }
            lines.push_back(std::move(line));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

void Font::Render(const std::vector<std::string>& lines, float align, float lineSpacing, int& width,
                  int& height, std::vector<std::uint8_t>& rgba) const {
    int lineStep = std::max(1, static_cast<int>(lineHeight() * lineSpacing + 0.5f));
    width = 1;
    for (auto& l : lines) width = std::max(width, static_cast<int>(Measure(l)) + 2);
    // The last line adds the face height, not a full step: three lines with step 47 and height 46
    // need 2 * 47 + 46 = 140 rows. With no lines the maximum keeps the buffer one row high.
    height = std::max(1, lineStep * (static_cast<int>(lines.size()) - 1) + this->height());
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // Colour is white even where alpha is 0, so filtering at glyph edges mixes in no dark fringe.
    // Only alpha is written from here on.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    const SDL_Color white{255, 255, 255, 255};
    for (size_t li = 0; li < lines.size(); ++li) {
        if (lines[li].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(_font, lines[li].c_str(), white);
        if (!s) continue;
        // RGBA32 fixes the byte order in memory on any platform, so alpha is byte 3 of each pixel
        // below.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!conv) continue;
        // Places the line in the spare width: 200 wide with a 120 pixel line leaves 80, so 0.5
        // starts it at 40 and 1 at 80.
        int x0 = static_cast<int>((width - conv->w) * align + 0.5f);
        int y0 = static_cast<int>(li) * lineStep;
        for (int y = 0; y < conv->h && y0 + y < height; ++y) {
            const auto* src = static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch;
            for (int x = 0; x < conv->w; ++x) {
                int dx = x0 + x;
                if (dx < 0 || dx >= width) continue;
                std::uint8_t& a = rgba[(static_cast<size_t>(y0 + y) * width + dx) * 4 + 3];
                // With tight line spacing neighbouring lines overlap; taking the larger alpha
                // keeps a later line's clear pixels from erasing the one above.
                a = std::max(a, src[x * 4 + 3]);
            }
        }
        SDL_FreeSurface(conv);
    }
}

namespace utf8 {

// `i` must be below the size of `s`. `n` counts the continuation bytes: for E2 82 AC it is 2, the
// first byte gives 2, and the steps make 0x82 and then 0x20AC, with `i` moved by 3. A malformed
// sequence moves `i` by one byte, so callers' loops end and the next byte gets its own try.
char32_t Next(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = n == 0 ? c : (c & (0x7F >> (n + 1)));
    for (int k = 1; k <= n; ++k) {
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += n + 1;
    return cp;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points from 0x10000 up take a surrogate pair and count as 2; an undecodable byte counts as
// 1.
size_t Utf16Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) n += Next(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

// Steps back over continuation bytes to the lead byte, three at most, so malformed text never
// yields more than 4. For "a" followed by E2 82 AC the result is 3.
size_t LastCodePointSize(std::string_view s) {
    if (s.empty()) return 0;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
    return s.size() - i;
}

}  // namespace utf8

}  // namespace carrom
