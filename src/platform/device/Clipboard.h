#pragma once
// Clipboard: the system clipboard through SDL while SDL's video is running; otherwise (tests,
// runs before the window exists) an in-memory clipboard shared by the whole program.
#include <string>

namespace carrom {

class Clipboard {
public:
    static bool SetText(const std::string& text);
    static std::string GetText();
    static bool HasText();
    // Whether the system clipboard is in use right now (else the in-memory one).
    static bool UsesSystem();
};

}  // namespace carrom
