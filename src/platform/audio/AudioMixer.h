#pragma once
// AudioMixer: mixes clips into interleaved 16-bit stereo at one output rate (volume, loop,
// stop, one-shots). It owns no device: the SDL backend calls Mix from the audio callback
// under the device lock, tests call it directly. Mix never allocates nor frees: ended voices
// are only marked, and Collect (main thread) drops them.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace carrom {

class AudioMixer {
public:
    // `outputRate` in frames per second; at most `maxVoices` sound at once (further plays are dropped).
    explicit AudioMixer(int outputRate = 44100, int maxVoices = 64);

    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop);
    void SetVolume(VoiceId voice, float volume);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice) const;
    // Writes `frames` stereo frames (2 * frames values) into `out`, replacing what was there.
    void Mix(std::int16_t* out, int frames);
    // Forgets voices that ended or were stopped, releasing their clips.
    void Collect();

    int outputRate() const { return _rate; }
    int activeVoices() const;

private:
    struct Voice {
        VoiceId id = 0;
        AudioClipPtr clip;
        float volume = 0;
        bool loop = false;
        bool ended = false;
        std::uint64_t position = 0;  // frames into the clip, 32.32 fixed point
        std::uint64_t step = 0;      // clip frames per output frame, 32.32 fixed point
    };
    static constexpr int kBlock = 512;  // frames mixed per pass through the voices
    void MixVoice(Voice& v, int frames);
    Voice* Find(VoiceId voice);

    int _rate;
    std::size_t _maxVoices;
    std::vector<Voice> _voices;
    std::vector<float> _acc;  // kBlock stereo frames
    VoiceId _next = 0;
};

}  // namespace carrom
