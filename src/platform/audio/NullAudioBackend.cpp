/*
 * Holds the pointer to the current backend, and simulates playback with a list of voices. Play
 * logs the start and appends a voice, which leaves the list when it is stopped or when Advance
 * carries it past its clip's end. A voice therefore counts as playing exactly while it is listed.
 */
#include "platform/audio/NullAudioBackend.h"

#include <algorithm>

namespace carrom {

namespace {
NullAudioBackend* g_fallback() {
    // Built on first use, so Current() has something to return even during static initialization.
    static NullAudioBackend fallback;
    return &fallback;
}
AudioBackend* g_current = nullptr;
}  // namespace

AudioBackend& AudioBackend::Current() {
    return g_current ? *g_current : *g_fallback();
}
void AudioBackend::SetCurrent(AudioBackend* backend) {
    g_current = backend;
}

VoiceId NullAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind kind) {
    if (!clip || !clip->valid()) return 0;
    volume = std::clamp(volume, 0.0f, 1.0f);
    const bool oneShot = kind == PlayKind::OneShot;
    _plays.push_back({clip->name, volume, loop, oneShot});
    // Only the log is trimmed; the voices it describes play on.
    if (_plays.size() > maxRecords) _plays.pop_front();
    Voice v;
    v.id = ++_next;
    v.clip = clip;
    v.volume = volume;
    v.loop = loop;
    v.oneShot = oneShot;
    _voices.push_back(std::move(v));
    return _next;
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    for (auto& v : _voices)
        if (v.id == voice) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudioBackend::Stop(VoiceId voice) {
    std::erase_if(_voices, [voice](const Voice& v) { return v.id == voice; });
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    return voice != 0 && FindVoice(voice) != nullptr;
}

void NullAudioBackend::Advance(double seconds) {
    for (auto& v : _voices) v.position += seconds;
    // A 1.5 second clip ends on the third Advance(0.5). Looping positions are not wrapped, so they
    // grow past the clip's length until Stop removes the voice.
    std::erase_if(_voices, [](const Voice& v) { return !v.loop && v.position >= v.clip->length(); });
}

std::size_t NullAudioBackend::CountPlays(std::string_view clip) const {
    return std::count_if(_plays.begin(), _plays.end(),
                         [clip](const PlayRecord& r) { return r.clip == clip; });
}

const NullAudioBackend::Voice* NullAudioBackend::FindVoice(std::string_view clip) const {
    // Voices are appended as they start, so searching backwards meets the newest first.
    for (auto it = _voices.rbegin(); it != _voices.rend(); ++it)
        if (it->clip->name == clip) return &*it;
    return nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::FindVoice(VoiceId id) const {
    for (auto& v : _voices)
        if (v.id == id) return &v;
    return nullptr;
}

}  // namespace carrom
