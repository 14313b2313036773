#pragma once
// SdlMixerBackend: plays clips on SDL_mixer channels. Each clip is converted to the device
// format once, on its first play, and kept while anyone else holds the clip.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace carrom {

class SdlMixerBackend : public AudioBackend {
public:
    // Opens the audio device; nullptr (with `error` set) when there is none.
    static std::unique_ptr<SdlMixerBackend> Open(std::string* error);
    ~SdlMixerBackend() override;

    const char* Name() const override { return "sdl_mixer"; }
    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind kind) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(double unscaledDt) override;

    int deviceRate() const { return _rate; }
    int deviceChannels() const { return _channels; }

private:
    SdlMixerBackend() = default;
    struct Converted {
        AudioClipPtr clip;
        std::vector<std::uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
    int FreeChannel();
    int ChannelOf(VoiceId voice) const;

    int _rate = 0;
    int _channels = 0;
    std::uint16_t _format = 0;
    std::unordered_map<const AudioClip*, Converted> _chunks;
    std::vector<VoiceId> _owner;            // per mixer channel: the voice last started on it
    std::vector<const AudioClip*> _clipOn;  // per mixer channel: its clip
    VoiceId _next = 0;
};

}  // namespace carrom
