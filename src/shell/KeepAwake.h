#pragma once
// KeepAwake: the app's screen-awake policy. While the app is in front the screen never
// sleeps and the loop aims at 60 frames a second without vertical sync; in the background
// the system's sleep setting applies again.
#include "platform/core/Component.h"

namespace carrom {

class KeepAwake : public Component {
public:
    static constexpr int kFrameRate = 60;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
