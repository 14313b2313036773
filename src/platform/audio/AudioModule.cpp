/*
 * Chooses a backend and installs it as the current one for the process. Unless the null kind was
 * requested, Init installs a Deferred proxy, which opens the real backend at the first Play, Name
 * or backend() call or after the first frame; volume, stop and update calls do nothing before
 * that. Render passes on the real frame time. Shutdown and the destructor uninstall the backend
 * before it is freed.
 */
#include "platform/audio/AudioModule.h"

#include <cstdlib>
#include <string_view>

#include "platform/app/Application.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace carrom {

// Stands for the backend until it is opened: the first sound opens it, and so does the module
// once the first frame is out (opening a device can take a sound server's round trips).
class AudioModule::Deferred : public AudioBackend {
public:
    explicit Deferred(Kind kind) : _kind(kind) {}
    const char* Name() const override { return Open().Name(); }
    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind kind) override {
        return Open().Play(clip, volume, loop, kind);
    }
    // No voice exists before the first Play, which opens the backend.
    void SetVolume(VoiceId voice, float volume) override {
        if (_real) _real->SetVolume(voice, volume);
    }
    void Stop(VoiceId voice) override {
        if (_real) _real->Stop(voice);
    }
    bool IsPlaying(VoiceId voice) const override { return _real && _real->IsPlaying(voice); }
    void Update(double unscaledDt) override {
        if (_real) _real->Update(unscaledDt);
    }
    AudioBackend& Open() const {
        // Opened once and then kept. OpenBackend falls back to the null backend, so there is
        // always something to dereference here.
        if (!_real) _real = OpenBackend(_kind);
        return *_real;
    }

private:
    Kind _kind;
    mutable std::unique_ptr<AudioBackend> _real;
};

AudioModule::~AudioModule() {
    // Only its own backend is uninstalled; another one installed in the meantime stays current.
    if (_backend && &AudioBackend::Current() == _backend.get()) AudioBackend::SetCurrent(nullptr);
}

std::unique_ptr<AudioBackend> AudioModule::OpenBackend(Kind kind) {
    const char* env = std::getenv("CARROM_AUDIO");
    // The environment can only force silence; other values leave the requested kind unchanged.
    if (env && std::string_view(env) == "null") kind = Kind::Null;
    if (kind == Kind::Auto) {
        std::string error;
        if (auto sdl = SdlAudioBackend::Open(&error)) {
            Log::Info("[Audio] Sound device open: {} Hz, {} channels", sdl->deviceRate(),
                      sdl->deviceChannels());
            return sdl;
        }
        Log::Warning("[Audio] No sound device ({}); sounds are silent", error);
    }
    return std::make_unique<NullAudioBackend>();
}

bool AudioModule::Init(Application& app) {
    if (_kind == Kind::Null) {
        _backend = OpenBackend(_kind);
    } else {
        auto deferred = std::make_unique<Deferred>(_kind);
        // Shutdown may already have freed the proxy when this runs, so its pointer is compared
        // before use. The module itself must outlive the callback, which captures this.
        app.AfterFirstFrame([d = deferred.get(), this] {
            if (_backend.get() == d) d->Open();
        });
        _backend = std::move(deferred);
    }
    AudioBackend::SetCurrent(_backend.get());
    return true;
}

AudioBackend* AudioModule::backend() const {
    // Unwraps the proxy so that callers, and the cast in nullBackend(), see the real backend.
    // Without a backend the cast gives null and so does the method.
    if (auto* d = dynamic_cast<Deferred*>(_backend.get())) return &d->Open();
    return _backend.get();
}

void AudioModule::Render(Application&) {
    if (_backend) _backend->Update(Time::unscaledDeltaTime);
}

void AudioModule::Shutdown(Application&) {
    if (!_backend) return;
    if (&AudioBackend::Current() == _backend.get()) AudioBackend::SetCurrent(nullptr);
    _backend.reset();
}

NullAudioBackend* AudioModule::nullBackend() const {
    return dynamic_cast<NullAudioBackend*>(backend());
}

}  // namespace carrom
