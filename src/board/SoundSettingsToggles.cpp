#include "board/SoundSettingsToggles.h"

#include "board/AudioSettings.h"
#include "platform/ui/Toggle.h"

namespace carrom {

void SoundSettingsToggles::OnEnable() {
    if (Toggle* t = soundToggle.get()) {
        t->SetIsOnWithoutNotify(AudioSettings::SoundOn());
        _soundToken = t->onValueChanged.Subscribe([](bool on) { AudioSettings::SetSoundOn(on); });
    }
    if (Toggle* t = musicToggle.get()) {
        t->SetIsOnWithoutNotify(AudioSettings::MusicOn());
        _musicToken = t->onValueChanged.Subscribe([](bool on) { AudioSettings::SetMusicOn(on); });
    }
}

void SoundSettingsToggles::OnDisable() {
    if (Toggle* t = soundToggle.get()) t->onValueChanged.Unsubscribe(_soundToken);
    if (Toggle* t = musicToggle.get()) t->onValueChanged.Unsubscribe(_musicToken);
    _soundToken = _musicToken = 0;
}

}  // namespace carrom
