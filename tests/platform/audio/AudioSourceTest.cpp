/*
 * Plays clips through an AudioSource on the null backend, which makes no sound but keeps a record
 * the tests can read. There plays() is the history of accepted plays, while voices() holds only
 * what sounds at the moment. Playback moves on as the app is stepped, so clip lengths are tested
 * with StepSeconds instead of real waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/GameObject.h"
#include "support/HeadlessApp.h"

namespace carrom {
namespace {

// A clip of `seconds` of silence at 44.1 kHz mono.
AudioClipPtr Clip(const char* name, double seconds) {
    // One sample per frame in mono, so 0.1 seconds makes 4410 samples.
    return MakeAudioClip(name, 44100, 1, std::vector<std::int16_t>(static_cast<size_t>(seconds * 44100), 0));
}

class AudioSourceTest : public ::testing::Test {
protected:
    // The module is added while the app is being built, so the backend is there before the source
    // is created. The app is also the first member, so it is built before the clips and destroyed
    // after them.
    AudioSourceTest()
        : app([](Application& a) { a.AddModule(std::make_unique<AudioModule>(AudioModule::Kind::Null)); }) {
        backend = app.app().GetModule<AudioModule>()->nullBackend();
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    // Gives null once no voice plays the clip, which is how the tests see that a sound has ended.
    const NullAudioBackend::Voice* VoiceOf(const char* clip) {
        return backend->FindVoice(std::string_view(clip));
    }

    test::HeadlessApp app;
    NullAudioBackend* backend = nullptr;
    AudioSource* source = nullptr;
    AudioClipPtr click = Clip("click", 0.1);
    AudioClipPtr hum = Clip("hum", 0.5);
};

TEST_F(AudioSourceTest, ModuleInstallsTheNullBackendAsCurrent) {
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(&AudioBackend::Current(), backend);
}

TEST_F(AudioSourceTest, RecordsOneShotsAndSourcePlaysWithTheirVolumeAndLoop) {
    source->volume = 0.5f;
    source->PlayOneShot(click, 0.8f);
    source->clip = hum;
    source->loop = true;
    source->Play();

    ASSERT_EQ(backend->plays().size(), 2u);
    const PlayRecord& shot = backend->plays()[0];
    EXPECT_EQ(shot.clip, "click");
    EXPECT_FLOAT_EQ(shot.volume, 0.4f);  // the one-shot's scale times the source volume
    EXPECT_TRUE(shot.oneShot);
    EXPECT_FALSE(shot.loop);
    const PlayRecord& loop = backend->plays()[1];
    EXPECT_EQ(loop.clip, "hum");
    EXPECT_FLOAT_EQ(loop.volume, 0.5f);
    EXPECT_FALSE(loop.oneShot);
    EXPECT_TRUE(loop.loop);
}

TEST_F(AudioSourceTest, ALoopPlaysUntilStoppedAndAPlainClipEndsByItself) {
    struct Case {
        bool loop;
        bool playingAfterTwoLengths;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        source->clip = hum;
        source->loop = c.loop;
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        // The clip lasts 0.5 seconds, so it is halfway here; the next step brings the total to
        // 1.05, past two full lengths.
        app.StepSeconds(0.25);
        EXPECT_TRUE(source->isPlaying());
        app.StepSeconds(0.8);  // past twice the clip's length
        EXPECT_EQ(source->isPlaying(), c.playingAfterTwoLengths);
        EXPECT_EQ(source->playingClip() == hum, c.playingAfterTwoLengths);
        source->Stop();
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(VoiceOf("hum"), nullptr);
    }
}

TEST_F(AudioSourceTest, OneShotsMixOverTheClipAndDoNotCountAsPlaying) {
    source->PlayOneShot(click);
    source->PlayOneShot(click);
    // Only the source's own clip counts as playing; the one-shots show up just as voices.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(backend->voices().size(), 2u);  // overlapping one-shots both sound
    source->clip = hum;
    source->Play();
    EXPECT_EQ(backend->voices().size(), 3u);
    source->Stop();  // stops the one-shots too
    EXPECT_TRUE(backend->voices().empty());
}

TEST_F(AudioSourceTest, MuteSilencesWhatPlaysWithoutStoppingIt) {
    source->clip = hum;
    source->loop = true;
    source->volume = 0.6f;
    source->Play();
    // Five seconds long, so that it still has a voice when the volumes are checked after unmuting.
    source->PlayOneShot(Clip("long_click", 5), 0.5f);

    source->mute = true;
    app.Step();  // the change reaches playing sounds within the frame
    ASSERT_NE(VoiceOf("hum"), nullptr);
    EXPECT_FLOAT_EQ(VoiceOf("hum")->volume, 0.0f);
    EXPECT_FLOAT_EQ(VoiceOf("long_click")->volume, 0.0f);
    EXPECT_TRUE(source->isPlaying());

    source->PlayOneShot(click);  // plays, silently
    EXPECT_FLOAT_EQ(backend->plays().back().volume, 0.0f);

    source->mute = false;
    // Pushes the change to the voices at once, without waiting for a frame. The one-shot keeps its
    // own scale: 0.6 * 0.5 = 0.3.
    source->Apply();
    EXPECT_FLOAT_EQ(VoiceOf("hum")->volume, 0.6f);
    EXPECT_FLOAT_EQ(VoiceOf("long_click")->volume, 0.3f);
}

TEST_F(AudioSourceTest, VolumeChangesFollowPlayingSoundsAndAreClamped) {
    source->clip = hum;
    source->loop = true;
    source->Play();
    struct Case {
        float set, expected;
    };
    // The source's volume is held between 0 and 1, and a voice turned down to 0 goes on playing,
    // so it can still be found.
    for (Case c : {Case{0.25f, 0.25f}, Case{1.7f, 1.0f}, Case{-0.5f, 0.0f}}) {
        source->volume = c.set;
        app.Step();
        EXPECT_FLOAT_EQ(VoiceOf("hum")->volume, c.expected) << c.set;
    }
    source->volume = 1;
    // The product of scale and volume is limited as well: 3 * 1 is played at 1.
    source->PlayOneShot(click, 3.0f);
    EXPECT_FLOAT_EQ(backend->plays().back().volume, 1.0f);
}

TEST_F(AudioSourceTest, PlayRestartsTheClipOnOneVoice) {
    source->clip = hum;
    source->Play();
    app.StepSeconds(0.3);
    source->Play();
    ASSERT_EQ(backend->voices().size(), 1u);
    // No frame has passed since the second Play, so the position is near the start; without the
    // restart it would be about 0.3.
    EXPECT_LT(backend->voices()[0].position, 0.05);
    app.StepSeconds(0.3);  // 0.6 s after the first start: only the restart keeps it alive
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, AnInactiveSourceIsSilentAndDeactivationStopsIt) {
    source->clip = hum;
    source->loop = true;
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(backend->voices().empty());
    source->Play();
    source->PlayOneShot(click);
    EXPECT_TRUE(backend->voices().empty());
    // Only the first Play is in the history; calls on an inactive source are not even recorded.
    EXPECT_EQ(backend->plays().size(), 1u);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrWithABrokenOne) {
    source->Play();
    source->PlayOneShot(nullptr);
    source->PlayOneShot(MakeAudioClip("odd_rate", 22050, 1, {1, 2, 3}));
    // Three samples cannot be split into whole stereo frames, so the clip is refused just like the
    // one with the unsupported rate.
    source->PlayOneShot(MakeAudioClip("half_frame", 44100, 2, {1, 2, 3}));
    EXPECT_TRUE(backend->plays().empty());
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace carrom
