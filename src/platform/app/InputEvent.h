#pragma once
// Input events queued by the OS backend (or injected by tests and the automation driver)
// and consumed by the UI's pointer routing at the start of each frame.
#include <string>

namespace carrom {

enum class InputEventType { PointerDown, PointerMove, PointerUp, Key, Text, Quit, FocusGained, FocusLost };

enum class KeyCode { None, Escape, Enter, Backspace, Tab, Left, Right, Delete };

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    float x = 0, y = 0;  // window pixels, origin top-left
    KeyCode key = KeyCode::None;
    std::string text;  // UTF-8, for Text events
};

}  // namespace carrom
