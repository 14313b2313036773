#pragma once
// SdlAudioBackend: plays clips through SDL's own audio device with our AudioMixer. The device
// callback runs on SDL's audio thread; every mixer call from the game takes SDL's device lock.
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"

namespace carrom {

class SdlAudioBackend : public AudioBackend {
public:
    // Opens the audio device; nullptr (with `error` set) when there is none.
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
    ~SdlAudioBackend() override;

    const char* Name() const override { return "sdl"; }
    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind kind) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(double unscaledDt) override;

    int deviceRate() const { return _mixer.outputRate(); }
    int deviceChannels() const { return 2; }

private:
    SdlAudioBackend() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t _device = 0;
    AudioMixer _mixer{44100};
};

}  // namespace carrom
