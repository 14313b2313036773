#pragma once
// RoomMusicPlayer: the selected room theme's background music on the board, following the
// player's music switch.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class AudioSource;

class RoomMusicPlayer : public Component {
public:
    Ref<AudioSource> player;  // found on the same object when not assigned
    AudioClipPtr gameMusic;   // the selected room theme's music; none: silence
    float volume = 0.5f;      // 0..1
    bool playOnStart = true;

    void Play();
    void Stop();
    void SetVolume(float v);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    AudioSource* Player();
    Subscription _music;
};

}  // namespace carrom
