#pragma once
// NullAudioBackend: plays nothing, but keeps time like a device (a non-looping voice ends
// after its clip's length of Update time) and records every start, for tests and for runs
// without a sound device.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace carrom {

struct PlayRecord {
    std::string clip;
    float volume = 0;  // at the start
    bool loop = false;
    bool oneShot = false;
};

class NullAudioBackend : public AudioBackend {
public:
    struct Voice {
        VoiceId id = 0;
        AudioClipPtr clip;
        float volume = 0;  // current
        bool loop = false;
        bool oneShot = false;
        double position = 0;  // seconds into the clip
    };

    const char* Name() const override { return "null"; }
    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind kind) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(double unscaledDt) override { Advance(unscaledDt); }

    // Moves every voice on by `seconds`; non-looping voices that reach their end stop.
    void Advance(double seconds);

    // Starts in order (the oldest dropped past `maxRecords`, so a long silent run stays small).
    const std::deque<PlayRecord>& plays() const { return _plays; }
    void ClearPlays() { _plays.clear(); }
    std::size_t CountPlays(std::string_view clip) const;
    const std::vector<Voice>& voices() const { return _voices; }
    // The voice playing `clip`, if any (the newest when several do).
    const Voice* FindVoice(std::string_view clip) const;
    const Voice* FindVoice(VoiceId id) const;

    static constexpr std::size_t maxRecords = 4096;

private:
    std::deque<PlayRecord> _plays;
    std::vector<Voice> _voices;
    VoiceId _next = 0;
};

}  // namespace carrom
