/*
 * Keeps two cached on/off switches over the stored settings. A switch is read once on demand and
 * then answered from memory until Forget clears it.
 */
#include "board/AudioSettings.h"

#include <optional>

#include "platform/storage/Settings.h"

namespace carrom {
namespace {

struct Switch {
    const char* key;
    std::optional<bool> value;
    Event<bool> changed;

    bool Get() {
        if (!value) value = Settings::GetInt(key, 1) == 1;
        return *value;
    }
    void Set(bool on) {
        // Get loads the stored value first, so even the first call can tell a real change from a
        // repeat.
        if (Get() == on) return;
        value = on;
        Settings::SetInt(key, on ? 1 : 0);
        Settings::Save();
        // Raised last, so listeners that read the switch already see the new value.
        changed.Raise(on);
    }
};

Switch& Sound() {
    static Switch s{AudioSettings::SoundKey, std::nullopt, {}};
    return s;
}
Switch& Music() {
    static Switch s{AudioSettings::MusicKey, std::nullopt, {}};
    return s;
}

}  // namespace

bool AudioSettings::SoundOn() {
    return Sound().Get();
}
bool AudioSettings::MusicOn() {
    return Music().Get();
}
void AudioSettings::SetSoundOn(bool on) {
    Sound().Set(on);
}
void AudioSettings::SetMusicOn(bool on) {
    Music().Set(on);
}
Event<bool>& AudioSettings::OnSoundChanged() {
    return Sound().changed;
}
Event<bool>& AudioSettings::OnMusicChanged() {
    return Music().changed;
}

// Listeners stay subscribed and are not told.
void AudioSettings::Forget() {
    Sound().value.reset();
    Music().value.reset();
}

}  // namespace carrom
