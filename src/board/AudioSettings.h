#pragma once
// AudioSettings: the player's sound and music switches, persisted across runs.
#include "platform/core/Event.h"

namespace carrom {

class AudioSettings {
public:
    static constexpr const char* SoundKey = "settings_sound_on";
    static constexpr const char* MusicKey = "settings_music_on";

    // Loaded from the persistent settings when first read (missing = on, 1 = on, else off).
    static bool SoundOn();
    static bool MusicOn();
    // A new value is stored and saved at once, then announced; the same value does nothing.
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);

    static Event<bool>& OnSoundChanged();
    static Event<bool>& OnMusicChanged();

    // Forgets the loaded values so the next read goes to the settings again.
    static void Forget();
};

}  // namespace carrom
