/*
 * Checks the mixer's 16-bit stereo output against sums worked out by hand, using clips of constant
 * or steadily rising samples. Play starts a voice, each Mix call moves the voices on by the frames
 * it writes, and IsPlaying tells when one has ended. Clipping, resampling, the voice limit and
 * refused clips are covered too.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace carrom {
namespace {

// The right value is used only for stereo; a mono clip has one sample per frame.
AudioClipPtr Constant(const char* name, int rate, int channels, int frames, std::int16_t left,
                      std::int16_t right = 0) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(left);
        if (channels == 2) s.push_back(right);
    }
    return MakeAudioClip(name, rate, channels, std::move(s));
}

std::vector<std::int16_t> Mixed(AudioMixer& m, int frames) {
    // Two samples per frame, prefilled with a nonzero value so that samples the mixer leaves
    // untouched or merely adds to show up.
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    m.Mix(out.data(), frames);
    return out;
}

TEST(AudioMixerTest, TwoOneShotsAndALoopSumIntoTheExpectedSamples) {
    AudioMixer m(44100);
    // A 3-frame stereo one-shot, a 5-frame mono one-shot at half volume and a 2-frame loop.
    VoiceId a = m.Play(Constant("a", 44100, 2, 3, 1000, -1000), 1.0f, false);
    VoiceId b = m.Play(Constant("b", 44100, 1, 5, 4000), 0.5f, false);
    VoiceId loop = m.Play(Constant("loop", 44100, 1, 2, 100), 1.0f, true);
    ASSERT_TRUE(a && b && loop);

    // Mono clips sound on both sides, so the first frame is 1000 + 2000 + 100 = 3100 left and
    // -1000 + 2000 + 100 = 1100 right.
    auto out = Mixed(m, 8);
    const std::vector<std::int16_t> expected = {
        3100, 1100, 3100, 1100, 3100, 1100,  // a + b/2 + loop
        2100, 2100, 2100, 2100,              // b ended a, loop goes on
        100,  100,  100,  100,  100,  100,   // only the loop, round and round
    };
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(m.IsPlaying(a));
    EXPECT_FALSE(m.IsPlaying(b));
    EXPECT_TRUE(m.IsPlaying(loop));

    m.SetVolume(loop, 0.5f);
    EXPECT_EQ(Mixed(m, 2), (std::vector<std::int16_t>{50, 50, 50, 50}));
    m.Stop(loop);
    EXPECT_EQ(Mixed(m, 2), (std::vector<std::int16_t>{0, 0, 0, 0}));
    m.Collect();
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(AudioMixerTest, LoudSumsClipInsteadOfWrappingAround) {
    AudioMixer m(44100);
    m.Play(Constant("up", 44100, 2, 4, 30000, -30000), 1.0f, false);
    m.Play(Constant("up2", 44100, 2, 4, 30000, -30000), 1.0f, false);
    // The sums are 60000 and -60000, beyond 16 bits, and must stop at its two ends.
    auto out = Mixed(m, 1);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
}

TEST(AudioMixerTest, OtherRatesAreResampledToTheOutputRate) {
    // A 48 kHz ramp played at 44.1 kHz lasts as long in time: 480 frames become 441.
    std::vector<std::int16_t> ramp(480);
    for (int i = 0; i < 480; ++i) ramp[static_cast<size_t>(i)] = static_cast<std::int16_t>(i * 10);
    AudioMixer m(44100);
    VoiceId v = m.Play(MakeAudioClip("ramp", 48000, 1, ramp), 1.0f, false);
    auto out = Mixed(m, 440);
    EXPECT_TRUE(m.IsPlaying(v));
    Mixed(m, 4);
    EXPECT_FALSE(m.IsPlaying(v));
    // Frame 100 of the output sits at 100 * 48000 / 44100 = 108.84 input frames.
    EXPECT_NEAR(out[200], 1088, 2);
}

TEST(AudioMixerTest, PlaysPastTheVoiceLimitAreDroppedAndBadClipsRefused) {
    AudioMixer m(44100, 2);
    auto clip = Constant("c", 44100, 1, 10, 1);
    // An id of 0 means that nothing was started.
    EXPECT_NE(m.Play(clip, 1, false), 0u);
    EXPECT_NE(m.Play(clip, 1, false), 0u);
    EXPECT_EQ(m.Play(clip, 1, false), 0u);
    EXPECT_EQ(m.Play(nullptr, 1, false), 0u);
    EXPECT_EQ(m.Play(MakeAudioClip("odd", 22050, 1, {1, 2}), 1, false), 0u);
}

}  // namespace
}  // namespace carrom
