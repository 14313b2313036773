/*
 * Plays generated tones through SDL's audio backend and checks what each voice id reports over
 * time. The first two tests open the backend directly. The third asks AudioModule to choose a
 * backend under a driver name that cannot open, and the last runs whole headless applications to
 * see when the device is opened. The driver comes from the SDL_AUDIODRIVER environment variable,
 * which all tests of the process share, so a test that changes it has to put it back.
 */
#include "platform/audio/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioModule.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "support/HeadlessApp.h"

namespace carrom {
namespace {

AudioClipPtr Tone(const char* name, int rate, int channels, double seconds) {
    // The vector holds interleaved samples, so its size is frames times channels: 0.2 s at 48000
    // Hz in stereo gives 9600 frames and 19200 samples.
    std::vector<std::int16_t> s(static_cast<size_t>(seconds * rate) * channels);
    // The phase advances 0.05 radians per sample, about 126 samples a cycle, and the peak of 8000
    // stays well inside 16 bits.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
    return MakeAudioClip(name, rate, channels, std::move(s));
}

// SDL's dummy audio driver plays in real time without a device.
class SdlAudioBackendTest : public ::testing::Test {
protected:
    // The last argument 0 keeps a driver already chosen in the environment; dummy is only the
    // default.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

TEST_F(SdlAudioBackendTest, PlaysStopsAndEndsClipsOnTheDummyDevice) {
    std::string error;
    auto backend = SdlAudioBackend::Open(&error);
    ASSERT_NE(backend, nullptr) << error;

    // Every supported format converts to the device's.
    VoiceId loop = backend->Play(Tone("loop48s", 48000, 2, 0.2), 0.5f, true, PlayKind::Source);
    VoiceId shortOne = backend->Play(Tone("short44m", 44100, 1, 0.05), 1.0f, false, PlayKind::OneShot);
    ASSERT_NE(loop, 0u);
    ASSERT_NE(shortOne, 0u);
    EXPECT_TRUE(backend->IsPlaying(loop));

    // The wait ends as soon as the short clip does; the 3 s limit turns a voice that never ends
    // into a failure instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (backend->IsPlaying(shortOne) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(backend->IsPlaying(shortOne));
    EXPECT_TRUE(backend->IsPlaying(loop));  // 0.2 s clip, looping beyond its length

    backend->Stop(loop);
    EXPECT_FALSE(backend->IsPlaying(loop));
    backend->Update(0.016);
}

TEST_F(SdlAudioBackendTest, ManyOverlappingSoundsGetVoicesAndEndedVoicesAreNotReused) {
    std::string error;
    auto backend = SdlAudioBackend::Open(&error);
    ASSERT_NE(backend, nullptr) << error;
    // Two seconds is long enough that no tick should end by itself before the checks below.
    auto clip = Tone("tick", 44100, 1, 2.0);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(backend->Play(clip, 0.1f, false, PlayKind::OneShot));
    for (VoiceId v : voices) EXPECT_TRUE(backend->IsPlaying(v));
    backend->Stop(voices[3]);
    VoiceId next = backend->Play(clip, 0.1f, false, PlayKind::OneShot);
    EXPECT_FALSE(backend->IsPlaying(voices[3]));  // its channel now carries `next`
    EXPECT_TRUE(backend->IsPlaying(next));
}

TEST_F(SdlAudioBackendTest, WithoutADeviceTheModuleFallsBackToTheNullBackend) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because the setenv call below may invalidate the pointer that getenv
    // returned.
    std::string keep = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    LogCapture log;
    auto backend = AudioModule::OpenBackend(AudioModule::Kind::Auto);
    // The variable is restored before the assertions: a failed ASSERT leaves the test at once, and
    // SetUp does not overwrite a driver name left behind.
    if (saved)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(dynamic_cast<NullAudioBackend*>(backend.get()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Audio] No sound device"));
}

TEST_F(SdlAudioBackendTest, TheModuleOpensTheDeviceAfterTheFirstFrameOrAtAnEarlierSound) {
    constexpr const char* opened = "[Audio] Sound device open";
    {
        test::HeadlessApp app([](Application& a) { a.AddModule(std::make_unique<AudioModule>()); });
        EXPECT_FALSE(app.log().Contains(opened));  // the first frame does not wait for it
        app.Step();
        EXPECT_TRUE(app.log().Contains(opened));
        EXPECT_STREQ(AudioBackend::Current().Name(), "sdl");
    }
    {
        // A sound of the first frame opens the device and plays on it.
        test::HeadlessApp app([](Application& a) { a.AddModule(std::make_unique<AudioModule>()); });
        const VoiceId voice =
            AudioBackend::Current().Play(Tone("early", 44100, 1, 1.0), 1.0f, false, PlayKind::OneShot);
        EXPECT_TRUE(app.log().Contains(opened));
        EXPECT_TRUE(AudioBackend::Current().IsPlaying(voice));
        // The voice must survive this step, so the frame that would otherwise open the device must
        // not replace the backend already playing.
        app.Step();
        EXPECT_TRUE(AudioBackend::Current().IsPlaying(voice));
        EXPECT_EQ(app.app().GetModule<AudioModule>()->nullBackend(), nullptr);
    }
}

}  // namespace
}  // namespace carrom
