/*
 * Plays match sounds through three audio sources: one for one-shots, one for the drag loop and one
 * for the moving clip. The static entry points forward to the current Instance and play nothing
 * without one, while the shot capture list is process-wide and fills regardless. Awake claims
 * Instance and creates the missing sources, so it has to run before anything can be heard. Muting
 * combines the sound setting with the freeze flag and is pushed to the three sources together.
 */
#include "board/GameAudio.h"

#include <algorithm>

#include "board/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace carrom {
namespace {

// Process-wide so that a shot recorder outlives any one audio component.
bool g_capturing = false;
std::vector<GameAudio::CapturedSound>& Captured() {
    static std::vector<GameAudio::CapturedSound> list;
    return list;
}

// Comparing the clip as well as the playing state lets the start calls leave a running clip alone
// and keeps the stop calls from ending some other clip on the same source.
bool Plays(const AudioSource* player, const AudioClipPtr& clip) {
    return player && clip && player->isPlaying() && player->playingClip() == clip;
}

}  // namespace

bool GameAudio::IsShotSound(Sound sound) {
    return sound == Sound::CoinHitCoin || sound == Sound::CoinHitEdge || sound == Sound::StrikerHitEdge ||
           sound == Sound::Pot;
}

void GameAudio::Awake() {
    Instance = this;
    Player(effectsPlayer, false);
    Player(loopPlayer, true);
    Player(movingPlayer, false);
    _soundChanged = AudioSettings::OnSoundChanged().Subscribe([this](bool) { ApplyMute(); });
    ApplyMute();
}

void GameAudio::OnDestroy() {
    // The subscribed lambda holds a raw `this`, so the subscription ends here, before the
    // component is gone.
    _soundChanged.Reset();
    // A newer component may already have claimed Instance; clearing it without this test would
    // silence that one.
    if (Instance == this) Instance = nullptr;
}

AudioSource* GameAudio::Player(Ref<AudioSource>& slot, bool looping) {
    if (!slot) slot = gameObject()->AddComponent<AudioSource>();
    slot->loop = looping;
    return slot.get();
}

const GameAudio::ClipEntry* GameAudio::Find(Sound sound) const {
    for (const ClipEntry& e : clips)
        if (e.sound == sound) return &e;
    return nullptr;
}

void GameAudio::Play(Sound sound) {
    // The negative speed marks a sound without an impact: PlaySound then skips velocity scaling
    // and uses the entry's own volume.
    PlayHit(sound, -1);
}

void GameAudio::PlayHit(Sound sound, float impactSpeed) {
    // Recorded before the Instance test, so the capture is complete even when the sound is muted,
    // has no clip or has no component to play it.
    if (g_capturing && IsShotSound(sound)) Captured().push_back({sound, impactSpeed});
    if (Instance) Instance->PlaySound(sound, impactSpeed);
}

void GameAudio::PlaySound(Sound sound, float speed) {
    const ClipEntry* entry = Find(sound);
    AudioSource* player = effectsPlayer.get();
    if (!entry || !entry->clip || !player) return;
    float volume = entry->volume;
    if (speed >= 0 && entry->velocityScaled) {
        // With the default settings, speed 1 gives 1 / 4 * 2 = 0.5, speed 0.4 gives 0.2 and is
        // raised to the 0.4 floor, and speeds from 2 up reach 1. The result scales the entry's
        // volume.
        float v = std::clamp(speed / std::max(fullVolumeSpeed, 0.01f), 0.0f, 1.0f) * velocityVolumeMultiplier;
        volume *= std::clamp(std::max(minHitVolume, v), 0.0f, 1.0f);
    }
    player->PlayOneShot(entry->clip, std::clamp(volume, 0.0f, 1.0f));
}

void GameAudio::PlayLoop(Loop loop) {
    GameAudio* a = Instance;
    if (loop != Loop::StrikerDrag || !a || !a->strikerDragLoop) return;
    AudioSource* player = a->loopPlayer.get();
    if (!player || Plays(player, a->strikerDragLoop)) return;
    player->clip = a->strikerDragLoop;
    player->volume = a->strikerDragVolume;
    player->loop = true;
    player->Play();
}

void GameAudio::StopLoop(Loop loop) {
    GameAudio* a = Instance;
    if (loop != Loop::StrikerDrag || !a) return;
    AudioSource* player = a->loopPlayer.get();
    if (Plays(player, a->strikerDragLoop)) player->Stop();
}

void GameAudio::StartStrikerMoving() {
    GameAudio* a = Instance;
    if (!a || !a->strikerMovingClip) return;
    AudioSource* player = a->movingPlayer.get();
    if (!player || Plays(player, a->strikerMovingClip)) return;
    player->clip = a->strikerMovingClip;
    player->loop = false;
    player->volume = a->strikerMovingMaxVolume;
    player->Play();
}

void GameAudio::UpdateStrikerMovingSpeed(float speed) {
    GameAudio* a = Instance;
    if (!a) return;
    AudioSource* player = a->movingPlayer.get();
    if (!Plays(player, a->strikerMovingClip)) return;
    float f = std::clamp(speed / std::max(a->strikerMovingFullSpeed, 0.01f), 0.0f, 1.0f);
    player->volume = f * a->strikerMovingMaxVolume;
    player->Apply();
}

void GameAudio::StopStrikerMoving() {
    GameAudio* a = Instance;
    if (!a) return;
    AudioSource* player = a->movingPlayer.get();
    if (Plays(player, a->strikerMovingClip)) player->Stop();
}

void GameAudio::BeginShotSoundCapture() {
    Captured().clear();
    g_capturing = true;
}

void GameAudio::EndShotSoundCapture() {
    g_capturing = false;
    Captured().clear();
}

bool GameAudio::IsCapturing() {
    return g_capturing;
}

// Both lists are filled in step, so index i in each describes the same sound. Capturing stays as
// it was, so the next drain holds only sounds recorded after this one.
void GameAudio::DrainCapturedSounds(std::vector<int>& ids, std::vector<float>& speeds) {
    ids.clear();
    speeds.clear();
    for (const CapturedSound& s : Captured()) {
        ids.push_back(static_cast<int>(s.sound));
        speeds.push_back(s.speed);
    }
    Captured().clear();
}

void GameAudio::MuteForFreeze() {
    _frozen = true;
    // The long clips are stopped as well as muted, so lifting the freeze does not bring them back
    // midway; they need a new start call.
    if (AudioSource* p = loopPlayer.get(); p && p->isPlaying()) p->Stop();
    if (AudioSource* p = movingPlayer.get(); p && p->isPlaying()) p->Stop();
    ApplyMute();
}

void GameAudio::UnmuteAfterFreeze() {
    _frozen = false;
    ApplyMute();
}

void GameAudio::ApplyMute() {
    _muted = !AudioSettings::SoundOn() || _frozen;
    for (Ref<AudioSource>* slot : {&effectsPlayer, &loopPlayer, &movingPlayer}) {
        if (AudioSource* p = slot->get()) {
            p->mute = _muted;
            p->Apply();
        }
    }
}

}  // namespace carrom
