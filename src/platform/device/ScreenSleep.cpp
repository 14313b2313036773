#include "platform/device/ScreenSleep.h"

#include <SDL.h>

namespace carrom {
namespace {
bool g_never = false;
}

void ScreenSleep::SetNeverSleep(bool never) {
    g_never = never;
    // Without a video subsystem (headless tests) only the wish is kept.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (never)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool ScreenSleep::NeverSleep() {
    return g_never;
}

}  // namespace carrom
