#pragma once
// AudioBackend: plays clips on voices. One backend is current for the process (installed by
// the AudioModule); without one, sounds go to a silent null backend.
#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace carrom {

using VoiceId = std::uint64_t;  // 0 = no voice

// Whether a voice is a source's own clip (Play) or a fire-and-forget one-shot.
enum class PlayKind { Source, OneShot };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;

    // Starts `clip` at `volume` (0..1), from its beginning. Returns 0 when it cannot play.
    virtual VoiceId Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind kind) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // False once the voice has ended (a non-looping clip ran out) or was stopped.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Once per frame with the real time elapsed.
    virtual void Update(double unscaledDt) {}

    // The installed backend, else a process-wide silent one.
    static AudioBackend& Current();
    // Installs `backend` (not owned; nullptr uninstalls). Voices of the previous one are not moved.
    static void SetCurrent(AudioBackend* backend);
};

}  // namespace carrom
