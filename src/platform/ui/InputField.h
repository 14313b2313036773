#pragma once
// InputField: a text entry. A click (press and release without a drag, so scrolling a
// list over it does not) focuses it; while focused, typed text is appended
// (filtered by `contentType`, cut at `characterLimit` UTF-16 units), Backspace removes
// the last character, Enter submits and ends editing (a new line when multiLine), and a
// press elsewhere or Escape ends editing. Password and Pin fields show `asteriskChar`
// for each character. The placeholder shows while the text is empty.
#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDrawable.h"

namespace carrom {

enum class ContentType {
    Standard,
    Password,       // any characters, masked
    DigitsOnly,     // 0-9
    Pin,            // 0-9, masked
    IntegerNumber,  // 0-9 with an optional leading minus
};

class InputField : public Selectable, public IPointerClickHandler, public UIDrawable {
public:
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // UTF-16 units; 0 = no limit
    char32_t asteriskChar = U'\u2022';
    bool multiLine = false;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Ref<Graphic> focusHighlight;  // shown while focused
    Color caretColor = Color::White();
    float caretBlinkRate = 0.85f;  // blinks per second
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmit;

    const std::string& text() const { return _text; }
    // Filtered and cut like typed text; notifies when it changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    // What the field shows (masked for passwords and pins).
    std::string displayText() const;
    bool isFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();

    // Keyboard input, applied while focused.
    void ProcessText(std::string_view utf8);
    void ProcessBackspace();
    void ProcessEnter();

    // Whether `cp` may be added to `current` under the content type.
    bool IsAllowed(char32_t cp, std::string_view current) const;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& e) override;
    void DrawUIAfterChildren(UIDrawContext& ctx) override;

private:
    // Appends what is allowed of `text` to `out`; returns whether anything was dropped.
    bool AppendFiltered(std::string& out, std::string_view text) const;
    void Changed();
    void RefreshDisplay();
    std::string _text;
    bool _focused = false;
    double _focusTime = 0;
};

}  // namespace carrom
