/*
 * Mixing adds each live voice to a float accumulator, one block at a time, then clamps and rounds
 * the sums to 16 bits. Stop only marks a voice as ended, and MixVoice does the same when a clip
 * runs out. Marked voices hold on to their clip until Collect erases them, which Play also does
 * before it adds a voice. Nothing here locks, so a caller that mixes on another thread must
 * serialize the calls.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace carrom {

AudioMixer::AudioMixer(int outputRate, int maxVoices)
    : _rate(std::max(1, outputRate)), _maxVoices(static_cast<std::size_t>(std::max(1, maxVoices))) {
    // Play collects ended voices before it adds one, so the list stays within this reservation and
    // its storage does not move.
    _voices.reserve(_maxVoices);
    _acc.assign(static_cast<std::size_t>(kBlock) * 2, 0.0f);
}

VoiceId AudioMixer::Play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip || !clip->valid()) return 0;
    if (activeVoices() >= static_cast<int>(_maxVoices)) return 0;  // drop rather than cut another sound
    Collect();
    Voice v;
    v.id = ++_next;
    v.clip = clip;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.loop = loop;
    // For example, a 48000 Hz clip at an output rate of 44100 advances about 1.088 frames per
    // output frame; equal rates give exactly 1 << 32.
    v.step = (static_cast<std::uint64_t>(clip->sampleRate) << 32) / static_cast<std::uint64_t>(_rate);
    _voices.push_back(std::move(v));
    return _next;
}

AudioMixer::Voice* AudioMixer::Find(VoiceId voice) {
    for (auto& v : _voices)
        if (v.id == voice && !v.ended) return &v;
    return nullptr;
}

void AudioMixer::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) v->ended = true;
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    return voice != 0 && std::any_of(_voices.begin(), _voices.end(),
                                     [voice](const Voice& v) { return v.id == voice && !v.ended; });
}

int AudioMixer::activeVoices() const {
    return static_cast<int>(
        std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return !v.ended; }));
}

void AudioMixer::Collect() {
    std::erase_if(_voices, [](const Voice& v) { return v.ended; });
}

void AudioMixer::MixVoice(Voice& v, int frames) {
    const AudioClip& c = *v.clip;
    const std::uint64_t length = c.frames();
    const std::uint64_t end = length << 32;
    const bool stereo = c.channels == 2;
    const std::int16_t* s = c.samples.data();
    const float gain = v.volume / 32768.0f;
    float* acc = _acc.data();
    for (int i = 0; i < frames; ++i) {
        if (v.position >= end) {
            if (!v.loop) {
                v.ended = true;
                return;
            }
            // The remainder keeps the overshoot, so a resampled loop stays in time: with 100
            // frames, position 100.25 continues at 0.25.
            v.position %= end;
        }
        // Linear interpolation between this frame and the next (the first again when looping).
        const std::uint64_t f = v.position >> 32;
        std::uint64_t g = f + 1;
        if (g >= length) g = v.loop ? 0 : f;
        const float t = static_cast<float>(v.position & 0xffffffffu) * (1.0f / 4294967296.0f);
        float l, r;
        if (stereo) {
            l = s[f * 2] + (s[g * 2] - s[f * 2]) * t;
            r = s[f * 2 + 1] + (s[g * 2 + 1] - s[f * 2 + 1]) * t;
        } else {
            l = r = s[f] + (s[g] - s[f]) * t;
        }
        acc[i * 2] += l * gain;
        acc[i * 2 + 1] += r * gain;
        v.position += v.step;
    }
}

void AudioMixer::Mix(std::int16_t* out, int frames) {
    while (frames > 0) {
        const int n = std::min(frames, kBlock);
        std::fill(_acc.begin(), _acc.begin() + n * 2, 0.0f);
        for (auto& v : _voices)
            if (!v.ended) MixVoice(v, n);
        for (int i = 0; i < n * 2; ++i) {
            // Several loud voices can add up past full scale. The upper bound is just below 1.0
            // because 1.0 would become 32768, one more than 16 bits can hold.
            const float x = std::clamp(_acc[static_cast<std::size_t>(i)], -1.0f, 32767.0f / 32768.0f);
            out[i] = static_cast<std::int16_t>(std::lround(x * 32768.0f));
        }
        out += n * 2;
        frames -= n;
    }
}

}  // namespace carrom
