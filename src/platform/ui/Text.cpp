/*
 * Draws a string as one texture placed in the element's frame. Each draw turns the font size into
 * pixels, optionally shrinks it to fit, and calls Rebuild only when a value recorded with the
 * texture differs. The shadow and the text are two draws of that same texture with different
 * tints. Drawing also updates the caret, so its position is as old as the last DrawUI.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace carrom {

void Text::Rebuild(Font& font, float wrapWidth, float align) {
    font.BreakLines(text, wrapWidth, _lines);
    // Kept for the caret, which follows the last line and not the widest one.
    _lastLineWidth = font.Measure(_lines.empty() ? std::string_view{} : std::string_view(_lines.back()));
    int w = 0, h = 0;
    font.Render(_lines, align, lineSpacing, w, h, _scratch);
    if (!_texture)
        _texture = Texture::FromPixels(w, h, std::move(_scratch), "text");
    else
        _texture->SetPixels(w, h, std::move(_scratch));
    // The pixels were moved out, so the buffer is put back to a known empty state.
    _scratch = {};
    // From here on the values the texture was built from are recorded; DrawUI compares them to
    // decide on a rebuild.
    _builtText = text;
    _builtPx = font.pixelSize();
    _builtWrap = static_cast<int>(wrapWidth);
    _builtAlign = align;
    _builtSpacing = lineSpacing;
    _builtStyle = fontStyle;
}

// Wrapping cuts a word wider than the line; a smaller size that keeps it whole fits better.
bool Text::CutsAWord(const Font& font, float width) const {
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string::npos) end = text.size();
        // Repeated spaces or line breaks give an empty span, which is skipped.
        if (end > i && font.Measure(std::string_view(text).substr(i, end - i)) > width) return true;
        i = end + 1;
    }
    return false;
}

int Text::FitSize(const UIFrame& frame, int px) {
    int w = static_cast<int>(frame.rect.width), h = static_cast<int>(frame.rect.height);
    // The search below may try many font sizes, so a repeated request with the same text, starting
    // size and whole-pixel box returns the earlier answer.
    if (_fitText == text && _fitFor == px && _fitW == w && _fitH == h) return _fitPx;
    int minPx = std::max(4, static_cast<int>(std::lround(minFontSize * frame.scale.y)));
    int size = px;
    std::vector<std::string> lines;
    // Steps down a pixel at a time and stops at the first size that fits. If none does, the
    // minimum is used even though the text overflows; a start at or below the minimum is returned
    // unchanged.
    for (; size > minPx; --size) {
        Font* f = Font::Get(fontStyle, size);
        if (!f) break;
        f->BreakLines(text, wrap ? frame.rect.width : 0, lines);
        float widest = 0;
        for (auto& l : lines) widest = std::max(widest, f->Measure(l));
        // Line spacing applies between lines only: three lines with a lineHeight of 20, a height
        // of 24 and spacing 1 need 2 * 20 + 24 = 64.
        float height = f->lineHeight() * lineSpacing * (lines.size() - 1) + f->height();
        if (widest <= frame.rect.width && height <= frame.rect.height &&
            !(wrap && CutsAWord(*f, frame.rect.width)))
            break;
    }
    _fitText = text;
    _fitFor = px;
    _fitW = w;
    _fitH = h;
    _fitPx = size;
    return size;
}

void Text::DrawUI(UIDrawContext& ctx) {
    const UIFrame& f = ctx.frame;
    float hAlign = HorizontalFraction(alignment), vAlign = VerticalFraction(alignment);
    int px = std::max(1, static_cast<int>(std::lround(fontSize * f.scale.y)));
    // Set before the early returns, so an empty field or a draw without pixels still has a caret
    // place.
    _caret = {f.rect.x + f.rect.width * hAlign, f.rect.y + f.rect.height * 0.5f};
    _caretHeight = static_cast<float>(px);
    if (text.empty() || !ctx.drawsPixels) return;
    if (bestFit) px = FitSize(f, px);
    Font* font = Font::Get(fontStyle, px);
    if (!font) return;
    float wrapWidth = wrap ? std::floor(f.rect.width) : 0;
    if (!_texture || _builtText != text || _builtPx != px || _builtWrap != static_cast<int>(wrapWidth) ||
        _builtAlign != hAlign || _builtSpacing != lineSpacing || _builtStyle != fontStyle)
        Rebuild(*font, wrapWidth, hAlign);
    if (_texture->width() <= 1) return;

    float tw = static_cast<float>(_texture->width()), th = static_cast<float>(_texture->height());
    // Whole pixels keep the glyphs from being blurred by resampling when the text is not turned.
    Rect dest{std::round(f.rect.x + (f.rect.width - tw) * hAlign),
              std::round(f.rect.y + (f.rect.height - th) * vAlign), tw, th};
    TextureDraw d;
    d.source = {0, 0, tw, th};
    d.angle = -f.angle;
    auto drawAt = [&](Rect r, Color32 tint) {
        d.destination = r;
        // The pivot is given relative to the destination's corner, so the shadow and the text both
        // turn about the same screen point.
        d.center = {f.pivot.x - r.x, f.pivot.y - r.y};
        d.tint = tint;
        ctx.painter.DrawTexture(*_texture, d);
    };
    if (shadowColor.a > 0) {
        Rect s = dest;
        s.x += std::round(shadowOffset.x * f.scale.x);
        // Offsets are y up and pixels y down: the default -3 at scale 2 moves the shadow 6 pixels
        // down.
        s.y -= std::round(shadowOffset.y * f.scale.y);
        // Multiplying by the text's own alpha lets the shadow fade with it. It is drawn first, so
        // it lies underneath.
        drawAt(s, DrawColor(shadowColor, ctx.alpha * color.a));
    }
    drawAt(dest, DrawColor(color, ctx.alpha));

    float lastWidth = _lastLineWidth;
    // Finds where the last line starts under the current alignment, since it may be narrower than
    // the texture.
    float lineX = dest.x + (tw - 2 - lastWidth) * hAlign;
    float lineTop = dest.y + (th - font->height());
    _caret = f.Rotate({lineX + lastWidth + 1, lineTop + font->height() * 0.5f});
    _caretHeight = static_cast<float>(font->height());
}

Vector2 Text::PreferredSize(float maxWidth) const {
    int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    Font* font = Font::Get(fontStyle, px);
    // Without a font the size is estimated: 10 bytes at size 40 give 220 by 48, ignoring wrapping.
    if (!font) return {fontSize * 0.55f * text.size(), fontSize * 1.2f};
    std::vector<std::string> lines;
    font->BreakLines(text, maxWidth, lines);
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, font->Measure(l));
    return {widest, font->lineHeight() * lineSpacing * (lines.size() - 1) + font->height()};
}

}  // namespace carrom
