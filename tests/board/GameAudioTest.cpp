// Game audio: impact loudness, shot-sound capture, the drag loop and muting.
#include <gtest/gtest.h>

#include "board/BoardTestScene.h"
#include "board/GameAudio.h"
#include "platform/core/GameObject.h"

namespace carrom::test {
namespace {

// One second of mono sound at a constant low level; the tests look only at the name and the
// playing volume.
AudioClipPtr Clip(const std::string& name) {
    return MakeAudioClip(name, 44100, 1, std::vector<std::int16_t>(44100, 100));
}

class Audio : public BoardScene {
protected:
    void SetUp() override {
        Open(false);
        GameObject* g = GameObject::Create("GameAudio");
        // The component is added to an inactive object, so it first becomes active with its clips
        // and loop already assigned.
        g->SetActive(false);
        game = g->AddComponent<GameAudio>();
        // Each entry gives the sound, its clip, its volume and whether the impact speed scales it.
        // Foul and StrikerHitEdge have no entry, which the cases below rely on.
        game->clips = {{GameAudio::Sound::CoinHitCoin, Clip("hit"), 0.8f, true},
                       {GameAudio::Sound::Pot, Clip("pot"), 0.8f, false},
                       {GameAudio::Sound::MyTurn, Clip("turn"), 1, false}};
        game->strikerDragLoop = Clip("drag");
        g->SetActive(true);
        // Drops anything played during the set-up, so counts start at zero.
        audio.ClearPlays();
    }
    void TearDown() override {
        // Capture is switched by static calls, so it is ended here even when a case stops halfway.
        GameAudio::EndShotSoundCapture();
        BoardScene::TearDown();
    }
    // -1 means nothing has played; no expected volume equals it.
    float LastVolume() const { return audio.plays().empty() ? -1 : audio.plays().back().volume; }
    GameAudio* game = nullptr;
};

TEST_F(Audio, ImpactLoudnessFollowsTheSpeed) {
    struct Case {
        GameAudio::Sound sound;
        float speed;
        float volume;
    } cases[] = {
        {GameAudio::Sound::CoinHitCoin, 1, 0.8f * 0.5f},     // 1 / 4 x 2
        {GameAudio::Sound::CoinHitCoin, 0.1f, 0.8f * 0.4f},  // the floor
        {GameAudio::Sound::CoinHitCoin, 3, 0.8f},            // capped at the entry's volume
        {GameAudio::Sound::CoinHitCoin, -1, 0.8f},           // a plain Play has no speed
        {GameAudio::Sound::Pot, 1, 0.8f},                    // not velocity-scaled
    };
    // The factor is speed / 4 x 2, held between 0.4 and 1: speed 0.1 gives 0.05, raised to 0.4,
    // and speed 3 gives 1.5, cut to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        GameAudio::PlayHit(c.sound, c.speed);
        EXPECT_NEAR(LastVolume(), c.volume, 1e-5f);
    }
    size_t before = audio.plays().size();
    GameAudio::Play(GameAudio::Sound::Foul);  // no clip for it
    EXPECT_EQ(audio.plays().size(), before);
}

TEST_F(Audio, OnlyShotSoundsAreCapturedInOrder) {
    GameAudio::BeginShotSoundCapture();
    GameAudio::Play(GameAudio::Sound::Pot);
    GameAudio::Play(GameAudio::Sound::MyTurn);
    GameAudio::PlayHit(GameAudio::Sound::StrikerHitEdge, 2.5f);  // captured even without a clip
    // The 99s must be gone afterwards: a drain replaces what the vectors held.
    std::vector<int> ids{99};
    std::vector<float> speeds{99};
    GameAudio::DrainCapturedSounds(ids, speeds);
    // The ids are the enum's numbers, Pot 6 and StrikerHitEdge 4. MyTurn is not a shot sound and
    // is left out, and -1 marks a Play without a speed.
    EXPECT_EQ(ids, (std::vector<int>{6, 4}));
    EXPECT_EQ(speeds, (std::vector<float>{-1, 2.5f}));
    GameAudio::PlayHit(GameAudio::Sound::CoinHitCoin, 1);
    GameAudio::DrainCapturedSounds(ids, speeds);
    EXPECT_EQ(ids, (std::vector<int>{2})) << "capture stays on after a drain";
    GameAudio::EndShotSoundCapture();
    GameAudio::Play(GameAudio::Sound::Pot);
    GameAudio::DrainCapturedSounds(ids, speeds);
    EXPECT_TRUE(ids.empty());
}

TEST_F(Audio, TheDragLoopStartsOnceAndMutesWithTheSwitchAndTheFreeze) {
    // PlayLoop is called again on every frame, as during a drag, and must not restart the clip.
    for (int i = 0; i < 30; ++i) {
        GameAudio::PlayLoop(GameAudio::Loop::StrikerDrag);
        app->Step();
    }
    EXPECT_EQ(audio.CountPlays("drag"), 1u);
    ASSERT_NE(audio.FindVoice("drag"), nullptr);
    EXPECT_NEAR(audio.FindVoice("drag")->volume, 0.6f, 1e-5f);

    AudioSettings::SetSoundOn(false);
    EXPECT_EQ(audio.FindVoice("drag")->volume, 0) << "muted at once, still looping";
    game->MuteForFreeze();
    EXPECT_EQ(audio.FindVoice("drag"), nullptr) << "the freeze stops the loop";
    // The switch and the freeze mute independently, so sound returns only when both allow it.
    AudioSettings::SetSoundOn(true);
    EXPECT_TRUE(game->IsMuted()) << "still frozen";
    game->UnmuteAfterFreeze();
    EXPECT_FALSE(game->IsMuted());
    GameAudio::Play(GameAudio::Sound::Pot);
    EXPECT_NEAR(LastVolume(), 0.8f, 1e-5f);
}

}  // namespace
}  // namespace carrom::test
