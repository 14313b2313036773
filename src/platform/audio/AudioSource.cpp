/*
 * Keeps track of the voices this source started and holds their volume to its fields. Play and
 * PlayOneShot first call Apply, which forgets finished voices and sends a changed volume to the
 * rest, and then start the new sound at the current level. A voice the backend refuses comes back
 * as 0 and is not tracked.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

namespace carrom {

float AudioSource::Effective() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) return;
    Apply();
    AudioBackend& backend = AudioBackend::Current();
    if (_voice) backend.Stop(_voice);
    _voice = backend.Play(clip, Effective(), loop, PlayKind::Source);
    _playing = _voice ? clip : nullptr;
}

void AudioSource::Stop() {
    AudioBackend& backend = AudioBackend::Current();
    if (_voice) backend.Stop(_voice);
    for (auto& s : _oneShots) backend.Stop(s.voice);
    _voice = 0;
    _playing = nullptr;
    _oneShots.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    Apply();
    const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
    VoiceId v = AudioBackend::Current().Play(oneShot, scale * Effective(), false, PlayKind::OneShot);
    if (v) _oneShots.push_back({v, scale});
}

bool AudioSource::isPlaying() const {
    return _voice != 0 && AudioBackend::Current().IsPlaying(_voice);
}

void AudioSource::Apply() {
    AudioBackend& backend = AudioBackend::Current();
    std::erase_if(_oneShots, [&](const OneShot& s) { return !backend.IsPlaying(s.voice); });
    if (_voice && !backend.IsPlaying(_voice)) {
        _voice = 0;
        _playing = nullptr;
    }
    const float effective = Effective();
    // _applied starts at -1, outside the 0..1 range of Effective(), so the first call gets past
    // this check.
    if (effective == _applied) return;
    _applied = effective;
    if (_voice) backend.SetVolume(_voice, effective);
    // A one-shot scaled by 0.5 plays at 0.4 under volume 0.8, and moves to 0.25 when the volume
    // drops to 0.5.
    for (auto& s : _oneShots) backend.SetVolume(s.voice, s.scale * effective);
}

}  // namespace carrom
