/*
 * Building a clip does not check it: one with an unsupported rate, channel count or sample count
 * is still returned, and valid() is what tells whether it can be played.
 */
#include "platform/audio/AudioClip.h"

namespace carrom {

bool AudioClip::valid() const {
    return (sampleRate == 44100 || sampleRate == 48000) && (channels == 1 || channels == 2) &&
           !samples.empty() && samples.size() % channels == 0;
}

AudioClipPtr MakeAudioClip(std::string name, int sampleRate, int channels,
                           std::vector<std::int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

}  // namespace carrom
