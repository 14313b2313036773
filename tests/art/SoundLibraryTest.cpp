/*
 * Measures the samples of the clips in the sound library, looked up by name, without playing them.
 * Two name lists drive the tests: one-shots, which must start and end near silence, and loops,
 * whose last sample must lead back into the first. Together the lists must equal the names the
 * library reports, so a sound added to the library also has to be added to one of them.
 */
#include "art/SoundLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace carrom {
namespace {

const std::vector<std::string> kEffects = {
    sound::MyTurn,       sound::OpponentTurn, sound::CoinHitCoin,  sound::CoinHitEdge,  sound::StrikerHitEdge,
    sound::StrikerHit,   sound::Foul,         sound::Pot,          sound::QueenCovered, sound::Win,
    sound::Lose,         sound::MatchFound,   sound::CoinFall,     sound::CoinTick,     sound::TimerTick,
    sound::TimerWarning, sound::ButtonClick,  sound::StrikerMoving};
const std::vector<std::string> kLoops = {sound::StrikerDragLoop, sound::SearchingLoop, sound::MusicCalm,
                                         sound::ThemeMusic(0),   sound::ThemeMusic(1), sound::ThemeMusic(2),
                                         sound::ThemeMusic(3),   sound::ThemeMusic(4)};

// Samples are widened to int before abs, so -32768 counts as 32768. A clip without samples gives
// 0.
int Peak(const AudioClip& c) {
    int peak = 0;
    for (auto s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(SoundLibraryTest, EveryNamedSoundIsAPlayableUnclippedClip) {
    const SoundLibrary& lib = SoundLibrary::Get();
    std::vector<std::string> all = kEffects;
    all.insert(all.end(), kLoops.begin(), kLoops.end());
    for (const auto& name : all) {
        AudioClipPtr c = lib.Find(name);
        // ASSERT leaves the test on a missing clip, since the lines below dereference it.
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name, name);
        EXPECT_TRUE(c->valid()) << name;
        EXPECT_EQ(c->sampleRate, 44100) << name;
        const int peak = Peak(*c);
        EXPECT_GT(peak, 3000) << name << " is (nearly) silent";
        EXPECT_LT(peak, 30000) << name << " is at or near clipping";
    }
    auto names = lib.Names();
    // Sorting both sides makes the order of Names() irrelevant; a missing, extra or repeated name
    // still fails the comparison.
    std::sort(names.begin(), names.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(names, all);
    EXPECT_EQ(lib.Find("no_such_sound"), nullptr);
}

TEST(SoundLibraryTest, LengthsFitHowTheyAreUsed) {
    const SoundLibrary& lib = SoundLibrary::Get();
    for (const char* hit :
         {sound::CoinHitCoin, sound::CoinHitEdge, sound::StrikerHit, sound::ButtonClick, sound::TimerTick})
        EXPECT_LT(lib.Find(hit)->length(), 0.35) << hit;  // impacts overlap: they must be short
    EXPECT_NEAR(lib.Find(sound::StrikerMoving)->length(), 5.0, 0.5);
    EXPECT_NEAR(lib.Find(sound::TimerWarning)->length(), 10.0, 0.05);  // started at 10 s left, stopped at 0
    const double music = lib.Find(sound::MusicCalm)->length();
    EXPECT_GE(music, 20.0);
    EXPECT_LE(music, 30.0);
}

TEST(SoundLibraryTest, OneShotsEndInSilenceAndLoopsJoinWithoutAClick) {
    const SoundLibrary& lib = SoundLibrary::Get();
    for (const auto& name : kEffects) {
        const AudioClip& c = *lib.Find(name);
        // 200 is about 0.6 % of full scale. The start may be louder, up to 2000 or about 6 %,
        // which leaves room for a sharp attack.
        EXPECT_LT(std::abs(c.samples.back()), 200) << name;
        EXPECT_LT(std::abs(c.samples.front()), 2000) << name;
    }
    for (const auto& name : kLoops) {
        // Across the joint the wave moves no more than it does between neighbouring samples inside.
        const AudioClip& c = *lib.Find(name);
        int largestStep = 0;
        for (size_t i = 1; i < c.samples.size(); ++i)
            largestStep = std::max(largestStep, std::abs(c.samples[i] - c.samples[i - 1]));
        // With samples 0, 300, 500, 250 the largest step is 300 and the joint moves 250, so that
        // loop passes.
        EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), largestStep) << name;
        EXPECT_GT(Peak(c), 3000) << name;
        // No fade to silence at either end: a loop that fades would pulse.
        auto rms = [&](size_t from, size_t n) {
            double sum = 0;
            for (size_t i = from; i < from + n; ++i) sum += double(c.samples[i]) * c.samples[i];
            return std::sqrt(sum / n);
        };
        // Windows of a twentieth of the clip: 100000 samples compare 5000 at the start, middle and
        // end, and each end must keep over a fifth of the middle's level. Under 20 samples n is 0,
        // the level is not a number and both checks fail.
        const size_t n = c.samples.size() / 20;
        EXPECT_GT(rms(0, n), rms(c.samples.size() / 2, n) * 0.2) << name;
        EXPECT_GT(rms(c.samples.size() - n, n), rms(c.samples.size() / 2, n) * 0.2) << name;
    }
}

TEST(SoundLibraryTest, SynthesisIsDeterministic) {
    // Build makes a second library beside the shared one, and the samples must match exactly. Of
    // the loops only MusicCalm is compared.
    const SoundLibrary again = SoundLibrary::Build();
    for (const auto& name : kEffects)
        EXPECT_EQ(again.Find(name)->samples, SoundLibrary::Get().Find(name)->samples) << name;
    EXPECT_EQ(again.Find(sound::MusicCalm)->samples, SoundLibrary::Get().Find(sound::MusicCalm)->samples);
}

}  // namespace
}  // namespace carrom
