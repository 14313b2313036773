#include "platform/audio/AudioModule.h"

#include <cstdlib>
#include <string_view>

#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace carrom {

AudioModule::~AudioModule() {
    if (_backend && &AudioBackend::Current() == _backend.get()) AudioBackend::SetCurrent(nullptr);
}

std::unique_ptr<AudioBackend> AudioModule::OpenBackend(Kind kind) {
    const char* env = std::getenv("CARROM_AUDIO");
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

bool AudioModule::Init(Application&) {
    _backend = OpenBackend(_kind);
    AudioBackend::SetCurrent(_backend.get());
    return true;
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
    return dynamic_cast<NullAudioBackend*>(_backend.get());
}

}  // namespace carrom
