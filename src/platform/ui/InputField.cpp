/*
 * Keeps the typed text as UTF-8, filters what goes into it and mirrors it to the text component,
 * placeholder and focus highlight. Typed and assigned text both pass through AppendFiltered, so
 * the content type and limit hold either way. Keyboard input counts only between
 * ActivateInputField and DeactivateInputField, which also keep the event system's focus in step.
 * Edits refresh the display before listeners hear of them.
 */
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Font.h"

namespace carrom {

bool InputField::IsAllowed(char32_t cp, std::string_view current) const {
    if (cp == '\n') return multiLine && contentType == ContentType::Standard;
    if (cp < 0x20 || cp == 0x7F) return false;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::DigitsOnly:
        case ContentType::Pin:
            return cp >= '0' && cp <= '9';
        case ContentType::IntegerNumber:
            // AppendFiltered passes the text built so far, so a minus counts only in first place:
            // "5-3" becomes "53".
            return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty());
    }
    return false;
}

bool InputField::AppendFiltered(std::string& out, std::string_view text) const {
    bool dropped = false;
    size_t units = utf8::Utf16Length(out);
    for (size_t i = 0; i < text.size();) {
        char32_t cp = utf8::Next(text, i);
        if (cp == '\r') cp = '\n';
        if (!IsAllowed(cp, out)) {
            dropped = true;
            continue;
        }
        // Code points above U+FFFF take a surrogate pair in UTF-16, hence two units of the limit.
        size_t add = cp >= 0x10000 ? 2 : 1;
        // Stops at the first character that does not fit instead of trying later, shorter ones:
        // with a limit of 5 and 4 units used, an emoji ends the input.
        if (characterLimit > 0 && units + add > static_cast<size_t>(characterLimit)) return true;
        utf8::Append(out, cp);
        units += add;
    }
    return dropped;
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    _text.clear();
    AppendFiltered(_text, text);
    RefreshDisplay();
}

void InputField::SetText(std::string_view text) {
    std::string before = _text;
    SetTextWithoutNotify(text);
    if (_text != before) onValueChanged.Raise(_text);
}

std::string InputField::displayText() const {
    if (contentType != ContentType::Password && contentType != ContentType::Pin) return _text;
    std::string masked;
    for (size_t i = 0; i < _text.size();) {
        // One mask character per code point, not per byte, so a two-byte letter shows a single
        // one.
        utf8::Next(_text, i);
        utf8::Append(masked, asteriskChar);
    }
    return masked;
}

void InputField::Changed() {
    RefreshDisplay();
    onValueChanged.Raise(_text);
}

void InputField::RefreshDisplay() {
    if (auto* t = textComponent.get()) {
        std::string shown = displayText();
        if (t->text != shown) t->text = std::move(shown);
    }
    if (auto* p = placeholder.get()) p->SetEnabled(_text.empty());
    if (auto* h = focusHighlight.get()) h->SetEnabled(_focused);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (!_focused) {
        // Set before the event system is told, so a nested activation does not restart the focus.
        _focused = true;
        _focusTime = Time::realtimeSinceStartup;
        EventSystem::Get().SetFocus(this);
    }
    RefreshDisplay();
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared first, so a call made from the focus change or from an onEndEdit listener returns at
    // once and the event is raised once.
    _focused = false;
    // If focus has already moved to another field, it is left there.
    if (EventSystem::Get().focusedField() == this) EventSystem::Get().SetFocus(nullptr);
    RefreshDisplay();
    onEndEdit.Raise(_text);
}

void InputField::ProcessText(std::string_view s) {
    if (!_focused || s.empty()) return;
    std::string next = _text;
    AppendFiltered(next, s);
    // Input that was filtered out entirely raises no change event and does not restart the caret.
    if (next == _text) return;
    _text = std::move(next);
    _focusTime = Time::realtimeSinceStartup;  // the caret stays lit while typing
    Changed();
}

void InputField::ProcessBackspace() {
    if (!_focused || _text.empty()) return;
    // Cuts the bytes of the whole last code point, so the string stays valid UTF-8.
    _text.resize(_text.size() - utf8::LastCodePointSize(_text));
    _focusTime = Time::realtimeSinceStartup;
    Changed();
}

void InputField::ProcessEnter() {
    if (!_focused) return;
    if (multiLine) {
        ProcessText("\n");
        return;
    }
    // Submit comes before end-edit; if a listener already ended the editing, the call below does
    // nothing.
    onSubmit.Raise(_text);
    DeactivateInputField();
}

void InputField::Update() {
    Selectable::Update();
    // A field that stops being interactable while focused ends its editing here, onEndEdit
    // included.
    if (_focused && !IsInteractable()) DeactivateInputField();
    // Cheap checks only: an idle frame should not build strings.
    if (auto* p = placeholder.get(); p && p->enabled() != _text.empty()) p->SetEnabled(_text.empty());
    if (auto* h = focusHighlight.get(); h && h->enabled() != _focused) h->SetEnabled(_focused);
}

void InputField::Start() {
    RefreshDisplay();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::DrawUIAfterChildren(UIDrawContext& ctx) {
    if (!_focused || !ctx.drawsPixels) return;
    auto* t = textComponent.get();
    if (!t) return;
    double phase = (Time::realtimeSinceStartup - _focusTime) * std::max(0.1f, caretBlinkRate);
    // The caret is lit for the first half of each blink: at 0.85 blinks per second about 0.59 s
    // on, then 0.59 s off, counted from the last keystroke.
    if (phase - std::floor(phase) >= 0.5) return;
    Vector2 at = t->caretPosition();
    float h = std::max(8.0f, t->caretHeight() * 0.9f);
    float w = std::max(2.0f, ctx.frame.scale.x * 4);
    Color c = caretColor;
    c.a *= ctx.alpha;
    ctx.painter.FillRoundedRect({at.x, at.y - h * 0.5f, w, h}, w * 0.5f, c.ToColor32());
}

}  // namespace carrom
