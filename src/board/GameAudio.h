#pragma once
// GameAudio: the match's sound effects: named one-shots, impacts whose loudness follows the
// impact speed, the striker-drag loop and the striker-moving clip. It records shot sounds
// while a shot is captured and goes silent during a disconnect freeze.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class AudioSource;

class GameAudio : public Component {
public:
    // The numbers are the sound ids of recorded shots.
    enum class Sound {
        MyTurn = 0,
        OpponentTurn = 1,
        CoinHitCoin = 2,
        CoinHitEdge = 3,
        StrikerHitEdge = 4,
        Foul = 5,
        Pot = 6,
        QueenCovered = 7,
        Win = 8,
        Lose = 9,
    };
    enum class Loop { StrikerDrag = 0 };

    struct ClipEntry {
        Sound sound = Sound::MyTurn;
        AudioClipPtr clip;
        float volume = 1;
        bool velocityScaled = false;
    };
    struct CapturedSound {
        Sound sound;
        float speed;  // impact speed, -1 for a sound without one
        bool operator==(const CapturedSound&) const = default;
    };

    static inline GameAudio* Instance = nullptr;  // the newest one

    std::vector<ClipEntry> clips;
    float fullVolumeSpeed = 4;  // impact speed (world units/s) that maps to full volume
    float velocityVolumeMultiplier = 2;
    float minHitVolume = 0.4f;
    AudioClipPtr strikerDragLoop;
    float strikerDragVolume = 0.6f;
    AudioClipPtr strikerMovingClip;  // about five seconds, once per launch
    float strikerMovingMaxVolume = 0.8f;
    float strikerMovingFullSpeed = 6;  // world units/s
    // Created on this object when not assigned.
    Ref<AudioSource> effectsPlayer, loopPlayer, movingPlayer;

    static bool IsShotSound(Sound sound);

    static void Play(Sound sound);
    static void PlayHit(Sound sound, float impactSpeed);
    static void PlayLoop(Loop loop);
    static void StopLoop(Loop loop);
    static void StartStrikerMoving();
    static void UpdateStrikerMovingSpeed(float speed);
    static void StopStrikerMoving();

    static void BeginShotSoundCapture();
    static void EndShotSoundCapture();
    static void DrainCapturedSounds(std::vector<int>& ids, std::vector<float>& speeds);
    static bool IsCapturing();

    void MuteForFreeze();
    void UnmuteAfterFreeze();
    bool IsMuted() const { return _muted; }

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    void PlaySound(Sound sound, float speed);
    const ClipEntry* Find(Sound sound) const;
    void ApplyMute();
    AudioSource* Player(Ref<AudioSource>& slot, bool looping);

    Subscription _soundChanged;
    bool _frozen = false;
    bool _muted = false;
};

}  // namespace carrom
