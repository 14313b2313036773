/*
 * Copies the sound and music settings into their switches on showing, then forwards changes until
 * hidden. Each switch is optional. The state is set silently before subscribing, so opening the
 * screen writes nothing back.
 */
#include "board/SoundSettingsToggles.h"

#include "board/AudioSettings.h"
#include "platform/ui/Toggle.h"

namespace carrom {

void SoundSettingsToggles::OnEnable() {
    if (Toggle* t = soundToggle.get()) {
        t->SetIsOnWithoutNotify(AudioSettings::SoundOn());
        _soundToggled = t->onValueChanged.Subscribe([](bool on) { AudioSettings::SetSoundOn(on); });
    }
    if (Toggle* t = musicToggle.get()) {
        t->SetIsOnWithoutNotify(AudioSettings::MusicOn());
        _musicToggled = t->onValueChanged.Subscribe([](bool on) { AudioSettings::SetMusicOn(on); });
    }
}

void SoundSettingsToggles::OnDisable() {
    _soundToggled.Reset();
    _musicToggled.Reset();
}

}  // namespace carrom
