#pragma once
// AudioSource: plays clips for its object through the current audio backend.
// `volume` and `mute` apply to everything the source plays, its one-shots included, and
// changes reach sounds already playing at once through Apply() (called every LateUpdate
// and by each operation). A muted source keeps playing silently, so isPlaying() stays true.
// `loop` is read when Play() starts the clip.
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Component.h"

namespace carrom {

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;  // 0..1
    bool mute = false;

    // Starts `clip` from its beginning (restarting it when it already plays). Nothing
    // without a clip or while the object is inactive.
    void Play();
    // Stops the clip and this source's one-shots.
    void Stop();
    // Plays `oneShot` once, mixed over whatever this source already plays, at
    // volumeScale × volume. Does not change `clip` or isPlaying().
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    // Whether the clip started by Play() is still playing (one-shots do not count).
    bool isPlaying() const;
    // The clip of the current Play(), while it plays.
    AudioClipPtr playingClip() const { return isPlaying() ? _playing : nullptr; }

    void Apply();

    void LateUpdate() override { Apply(); }
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    float Effective() const;
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    VoiceId _voice = 0;
    AudioClipPtr _playing;
    std::vector<OneShot> _oneShots;
    float _applied = -1.0f;
};

}  // namespace carrom
