#pragma once
// SoundSettingsToggles: two on-screen switches bound to the sound and music settings while
// they are shown.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class Toggle;

class SoundSettingsToggles : public Component {
public:
    Ref<Toggle> soundToggle;
    Ref<Toggle> musicToggle;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    Subscription _soundToggled, _musicToggled;
};

}  // namespace carrom
