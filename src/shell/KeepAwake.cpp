#include "shell/KeepAwake.h"

#include "platform/app/Application.h"
#include "platform/device/ScreenSleep.h"

namespace carrom {

void KeepAwake::Awake() {
    ScreenSleep::SetNeverSleep(true);
    // The renderer presents without vertical sync; the loop paces itself.
    if (Application::Instance) Application::Instance->SetTargetFrameRate(kFrameRate);
}

void KeepAwake::OnApplicationPause(bool paused) {
    ScreenSleep::SetNeverSleep(!paused);
}

void KeepAwake::OnApplicationFocus(bool focused) {
    if (focused) ScreenSleep::SetNeverSleep(true);
}

}  // namespace carrom
