#include "platform/audio/SdlAudioBackend.h"

#include <SDL.h>

namespace carrom {

namespace {
// Locks the device for the lifetime of the guard, so the callback never sees a half-changed mixer.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID d) : _d(d) { SDL_LockAudioDevice(_d); }
    ~DeviceLock() { SDL_UnlockAudioDevice(_d); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID _d;
};
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    SDL_AudioSpec want{};
    want.freq = b->_mixer.outputRate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = b.get();
    // No allowed changes: SDL converts to whatever the hardware wants, the mixer stays simple.
    b->_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (b->_device == 0) {
        if (error) *error = SDL_GetError();
        // The audio subsystem stays up: quitting it joins ALSA's device watcher, which sleeps
        // in 100 ms steps, and that wait would hold up the first frame.
        return nullptr;
    }
    SDL_PauseAudioDevice(b->_device, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (_device == 0) return;
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    b->_mixer.Mix(reinterpret_cast<std::int16_t*>(stream),
                  bytes / static_cast<int>(sizeof(std::int16_t) * 2));
}

VoiceId SdlAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind) {
    DeviceLock lock(_device);
    return _mixer.Play(clip, volume, loop);
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    DeviceLock lock(_device);
    _mixer.SetVolume(voice, volume);
}

void SdlAudioBackend::Stop(VoiceId voice) {
    DeviceLock lock(_device);
    _mixer.Stop(voice);
}

bool SdlAudioBackend::IsPlaying(VoiceId voice) const {
    DeviceLock lock(_device);
    return _mixer.IsPlaying(voice);
}

void SdlAudioBackend::Update(double) {
    DeviceLock lock(_device);
    _mixer.Collect();
}

}  // namespace carrom
