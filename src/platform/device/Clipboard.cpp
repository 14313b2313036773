/*
 * Each call chooses afresh between SDL and an in-memory string, by whether SDL's video subsystem
 * is running at that moment.
 */
#include "platform/device/Clipboard.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace carrom {

namespace {
std::string& Memory() {
    static std::string text;
    return text;
}
}  // namespace

bool Clipboard::UsesSystem() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool Clipboard::SetText(const std::string& text) {
    // Stored first, so the text is here for reads without video even if the SDL write fails.
    Memory() = text;
    if (!UsesSystem()) return true;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning("[Device] Clipboard write failed: {}", SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::GetText() {
    if (!UsesSystem()) return Memory();
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL's string belongs to the caller.
    SDL_free(text);
    return out;
}

bool Clipboard::HasText() {
    return UsesSystem() ? SDL_HasClipboardText() == SDL_TRUE : !Memory().empty();
}

}  // namespace carrom
