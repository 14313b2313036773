/*
 * Loops the room's music through one audio source, found on first use. The music switch only mutes
 * the source, so playback is not restarted when the switch comes back on.
 */
#include "match/RoomMusicPlayer.h"

#include <algorithm>

#include "board/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace carrom {

AudioSource* RoomMusicPlayer::Player() {
    if (!player) player = GetComponent<AudioSource>();
    return player.get();
}

void RoomMusicPlayer::Awake() {
    if (AudioSource* p = Player()) p->mute = !AudioSettings::MusicOn();
    _music = AudioSettings::OnMusicChanged().Subscribe([self = Ref<RoomMusicPlayer>(this)](bool on) {
        if (self)
            if (AudioSource* p = self->Player()) p->mute = !on;
    });
}

void RoomMusicPlayer::OnDestroy() {
    _music.Reset();
}

void RoomMusicPlayer::Start() {
    if (playOnStart) Play();
}

void RoomMusicPlayer::Play() {
    AudioSource* p = Player();
    if (!p || !gameMusic) return;
    p->loop = true;
    p->volume = volume;
    // If this clip is already playing, only loop and volume are updated, so a repeated call
    // doesn't restart the track.
    if (p->playingClip() == gameMusic) return;
    p->clip = gameMusic;
    p->Play();
}

void RoomMusicPlayer::Stop() {
    if (AudioSource* p = Player()) p->Stop();
}

void RoomMusicPlayer::SetVolume(float v) {
    // Out-of-range values are clamped: 1.4 becomes 1.
    volume = std::clamp(v, 0.0f, 1.0f);
    if (AudioSource* p = Player()) p->volume = volume;
}

}  // namespace carrom
