#pragma once
// AudioModule: the app's audio service. Opens the sound device through SDL audio and our mixer; without a
// device (or with CARROM_AUDIO=null) it carries on with the silent null backend, so the game
// runs the same everywhere. Installs its backend as AudioBackend::Current(). The device is
// opened once the first frame is on screen, or at the first sound if that comes earlier.
#include <memory>

#include "platform/app/AppModule.h"
#include "platform/audio/AudioBackend.h"

namespace carrom {

class NullAudioBackend;

class AudioModule : public AppModule {
public:
    enum class Kind { Auto, Null };
    explicit AudioModule(Kind kind = Kind::Auto) : _kind(kind) {}
    ~AudioModule() override;

    const char* Name() const override { return "Audio"; }
    bool Init(Application& app) override;
    void Render(Application& app) override;
    void Shutdown(Application& app) override;

    // Valid between Init and Shutdown (opening the device if that has not happened yet).
    AudioBackend* backend() const;
    // The null backend when it is the one in use, else nullptr.
    NullAudioBackend* nullBackend() const;

    // Opens the backend `kind` asks for, falling back to the null backend with a warning.
    static std::unique_ptr<AudioBackend> OpenBackend(Kind kind);

private:
    class Deferred;
    Kind _kind;
    std::unique_ptr<AudioBackend> _backend;
};

}  // namespace carrom
