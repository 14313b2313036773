#pragma once
// AudioClip: a named block of PCM audio. Samples are signed 16-bit, interleaved when stereo,
// at 44,100 or 48,000 frames per second; backends convert to the device format once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace carrom {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;             // frames per second: 44100 or 48000
    int channels = 1;                   // 1 mono, 2 stereo (interleaved left, right)
    std::vector<std::int16_t> samples;  // frames() * channels values

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    // Seconds.
    double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
    // A clip a backend can play: a supported rate and channel count, whole frames, not empty.
    bool valid() const;
};

// Clips are shared: a library owns them, sources and backends keep them alive while in use.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

AudioClipPtr MakeAudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

}  // namespace carrom
