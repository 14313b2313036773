#pragma once
// Text: a string drawn in its rectangle with a DejaVu font. Sizes are canvas units. The
// rendered pixels are cached and remade only when the text, size or layout changes.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"

namespace carrom {

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 40;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;      // break lines at the rectangle's width
    bool bestFit = false;  // shrink (down to minFontSize) until the text fits
    float minFontSize = 12;
    float lineSpacing = 1;
    Color shadowColor = Color::Clear();  // a drop shadow when not transparent
    Vector2 shadowOffset{0, -3};

    Text() { raycastTarget = false; }

    void DrawUI(UIDrawContext& ctx) override;
    // Width of the text on one line and height when wrapped to `maxWidth` (0: no
    // wrapping), canvas units, at `fontSize`.
    Vector2 PreferredSize(float maxWidth = 0) const;
    // Where the text ended on screen at the last draw (window pixels): a caret's place.
    Vector2 caretPosition() const { return _caret; }
    float caretHeight() const { return _caretHeight; }

private:
    void Rebuild(Font& font, float wrapWidth, float align);
    int FitSize(const UIFrame& frame, int px);
    bool CutsAWord(const Font& font, float width) const;

    std::shared_ptr<Texture> _texture;
    std::vector<std::string> _lines;
    std::vector<std::uint8_t> _scratch;
    // What the texture shows.
    std::string _builtText;
    int _builtPx = 0, _builtWrap = -1;
    float _builtAlign = -1, _builtSpacing = -1;
    FontStyle _builtStyle = FontStyle::Normal;
    // Best-fit result for the key it was computed for.
    std::string _fitText;
    int _fitFor = 0, _fitPx = 0, _fitW = 0, _fitH = 0;
    float _lastLineWidth = 0;
    Vector2 _caret;
    float _caretHeight = 0;
};

}  // namespace carrom
