/*
 * Runs a turn clock, built by HudBuilder in a headless app, through server syncs and stepped
 * frames, and checks its number, the two avatar rings, the warning sound and the end of a turn.
 * Values go in through SyncFromServer, either once with frames left to run or every frame through
 * Countdown; results are read from the timer, its text, the rings and the null audio backend's
 * record. Time scale, sound switch and settings root outlive an app, so the fixture puts them back
 * after each test. The table tests call TearDown and SetUp themselves to give every case a new
 * clock.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "art/SoundLibrary.h"
#include "board/AudioSettings.h"
#include "match/HudBuilder.h"
#include "match/TimerScript.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Time.h"
#include "platform/storage/Settings.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "support/HeadlessApp.h"

namespace carrom {
namespace {

constexpr double kFrame = 1.0 / 128;  // exactly representable: the clock adds up without drift
// The cast loses nothing, since 1/128 is a power of two, so float expectations such as 9 - kDt
// stand for exactly one frame.
constexpr float kDt = static_cast<float>(kFrame);

class TimerScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reads the sound switch: keep the settings in a throwaway folder.
        char dir[] = "/tmp/carrom-timer-XXXXXX";
        // mkdtemp writes the final name over the X's, so it needs a writable array, and dir holds
        // the real path only after this call.
        ASSERT_TRUE(mkdtemp(dir));
        _storage = dir;
        // The root moves before the reload, and both come before the app is built, so that the HUD
        // starts on the throwaway settings.
        StoragePaths::SetRoot(_storage);
        Settings::Reload();
        AudioSettings::Forget();
        app = std::make_unique<test::HeadlessApp>([](Application& a) {
            InstallPresentation(a, {.nullRenderer = true});
            a.AddModule(std::make_unique<AudioModule>(AudioModule::Kind::Null));
        });
        // StepSeconds and Countdown turn seconds into frames by dividing by kFrame, so the app's
        // frame time has to equal it.
        app->frameTime = kFrame;
        audio = app->app().GetModule<AudioModule>()->nullBackend();
        GameObject* canvas = UIFactory::CreateCanvas("Canvas")->gameObject();
        myAvatar = UIFactory::CreatePanel(canvas, "MyAvatar", Color::White(), 80)->gameObject();
        oppAvatar = UIFactory::CreatePanel(canvas, "OppAvatar", Color::White(), 80)->gameObject();
        timer = HudBuilder::CreateTurnClock(canvas, myAvatar, oppAvatar);
        text = timer->timerText.get();
        // StartsFullAtTheTurnLength reads the clock without stepping, so it depends on this first
        // frame.
        app->Step();
    }
    // The app goes first, while its settings root still exists, and the folder is removed last,
    // once the root points elsewhere. The table tests also call this between cases, which is why
    // the time scale returns to 1 here.
    void TearDown() override {
        app.reset();
        Time::timeScale = 1;
        AudioSettings::Forget();
        StoragePaths::SetRoot({});
        Settings::Reload();
        std::filesystem::remove_all(_storage);
    }

    // Adding 0.5 rounds to the nearest frame instead of cutting down: half a second is 64 frames,
    // one second 128.
    void StepSeconds(double seconds) { app->Step(static_cast<int>(seconds / kFrame + 0.5)); }
    // A server that publishes the clock every frame, as the practice countdown does.
    void Countdown(float& remaining, double seconds, bool myTurn) {
        // The caller's variable is lowered, so successive calls carry on from each other, and it
        // stops at zero. Each pass syncs first and then steps, so the frame works from the newest
        // value. Called with kFrame, the loop runs exactly once.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            remaining = std::max(0.0f, remaining - kDt);
            timer->SyncFromServer(remaining, true, 30, myTurn);
            app->Step();
        }
    }
    // Gives -1 when the avatar has no such ring, a value that none of the equality checks expects.
    float Fill(GameObject* avatar, const char* ring) {
        GameObject* g = avatar->FindChild(ring);
        return g ? g->GetComponent<Image>()->fillAmount : -1;
    }
    // Tells whether the warning clip is the one playing, not whether it can be heard; with the
    // sound off it still answers true.
    bool WarningPlays() const {
        auto* s = timer->GetComponent<AudioSource>();
        return s->isPlaying() && s->playingClip()->name == sound::TimerWarning;
    }
    // Exact comparison is enough because the tests compare against the colour fields of the timer
    // itself, not against computed colours.
    static bool SameColor(const Color& a, const Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    std::unique_ptr<test::HeadlessApp> app;
    // SetUp looks these pointers up anew, so a test that restarts the fixture must not keep copies
    // from before.
    NullAudioBackend* audio = nullptr;
    GameObject *myAvatar = nullptr, *oppAvatar = nullptr;
    TimerScript* timer = nullptr;
    Text* text = nullptr;

private:
    std::filesystem::path _storage;
};

TEST_F(TimerScriptTest, StartsFullAtTheTurnLength) {
    EXPECT_EQ(text->text, "30");
    EXPECT_FLOAT_EQ(timer->timeLeft, 30);
    EXPECT_EQ(Fill(myAvatar, "MyAvatarFill"), 1);
    EXPECT_EQ(Fill(oppAvatar, "OppAvatarFill"), 1);
    // The public field and the ring that Fill finds by name are the same Image, so the tests may
    // use either.
    EXPECT_EQ(timer->myAvatarFill.get(), myAvatar->FindChild("MyAvatarFill")->GetComponent<Image>());
    EXPECT_EQ(timer->myAvatarFill->type, ImageType::Filled);
    EXPECT_EQ(timer->myAvatarFill->fillMethod, FillMethod::Radial360);
}

TEST_F(TimerScriptTest, CountsDownOnTheGameClockAndDrainsTheRingOfThePlayerToMove) {
    struct Case {
        const char* name;
        bool myTurn;
        double timeScale;
        float shown;  // after one real second
        std::string text;
    };
    // The text rounds up: at half speed one real second takes 0.5 from 20, and the remaining 19.5
    // reads "20".
    const Case cases[] = {
        {"my turn", true, 1, 19, "19"},
        {"opponent's turn", false, 1, 19, "19"},
        {"half speed", true, 0.5, 19.5f, "20"},
        {"game clock stopped", false, 0, 20, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        timer->SyncFromServer(20, true, 30, c.myTurn);
        Time::timeScale = c.timeScale;
        StepSeconds(1);
        EXPECT_FLOAT_EQ(timer->displayTime(), c.shown);
        EXPECT_FLOAT_EQ(timer->timeLeft, c.shown);
        EXPECT_EQ(text->text, c.text);
        float mine = Fill(myAvatar, "MyAvatarFill"), theirs = Fill(oppAvatar, "OppAvatarFill");
        // The moving player's ring shows time left over turn length, here 19 / 30 or about 0.63,
        // while the other ring stays full.
        EXPECT_FLOAT_EQ(c.myTurn ? mine : theirs, c.shown / 30);
        EXPECT_FLOAT_EQ(c.myTurn ? theirs : mine, 1);
    }
}

TEST_F(TimerScriptTest, WithoutNewSyncsTheDisplayWaitsOneAndAHalfSecondsBelowTheLast) {
    timer->SyncFromServer(20, true, 30, true);
    StepSeconds(3);
    // Three seconds would lead to 17, but the display stops at 20 - 1.5 = 18.5, which the text
    // rounds up to 19.
    EXPECT_FLOAT_EQ(timer->displayTime(), 18.5f);
    EXPECT_EQ(text->text, "19");
    // The server catches up by less than a second: the display carries on from where it is.
    timer->SyncFromServer(18, true, 30, true);
    // The new sync lowers the limit to 18 - 1.5 = 16.5, so the clock runs again, from 18.5 to 18.
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(timer->displayTime(), 18);
}

TEST_F(TimerScriptTest, SyncJumpsOnlyForLargeDifferencesAndResetsOnANewTurn) {
    struct Case {
        float synced;
        bool jumps;
        bool newTurn;  // the warning stops, the text turns white and both rings fill
    };
    // The rows bracket two separate thresholds. The display jumps for a difference of about 1.5 in
    // either direction but not for 0.8; a new turn is seen in a rise of 0.8 but not in one of 0.4.
    const Case cases[] = {
        {9.4f, false, false},  // up by about 0.4
        {9.8f, false, true},   // up by about 0.8: a new turn, yet no jump
        {8.2f, false, false},  // down by about 0.8
        {7.5f, true, false},   // down by about 1.5
        {10.5f, true, true},   // up by about 1.5
        {29.8f, true, true},   // the next turn after the display showed 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synced);
        TearDown();
        SetUp();
        timer->SyncFromServer(9, true, 30, true);
        app->Step();
        const float before = timer->displayTime();
        ASSERT_FLOAT_EQ(before, 9 - kDt);
        ASSERT_TRUE(WarningPlays());
        ASSERT_LT(Fill(myAvatar, "MyAvatarFill"), 0.31f);

        // No frame is stepped before the checks, so the jump, the end of the warning, the white
        // text and the full ring must all come from this call.
        timer->SyncFromServer(c.synced, true, 30, true);
        EXPECT_FLOAT_EQ(timer->displayTime(), c.jumps ? c.synced : before);
        EXPECT_EQ(WarningPlays(), !c.newTurn);
        EXPECT_EQ(SameColor(text->color, timer->textColor), c.newTurn);
        EXPECT_EQ(Fill(myAvatar, "MyAvatarFill") == 1, c.newTurn);
    }
}

TEST_F(TimerScriptTest, WarnsOnceAtTenSecondsAndEndsWithTimesUp) {
    float remaining = 12;
    timer->SyncFromServer(remaining, true, 30, true);
    float warnedAt = -1;
    // If no warning comes by nine seconds the loop ends with warnedAt still -1, which fails the
    // lower bound below.
    while (warnedAt < 0 && remaining > 9) {
        ASSERT_TRUE(SameColor(text->color, timer->textColor)) << "red before ten seconds, at " << remaining;
        Countdown(remaining, kFrame, true);
        if (audio->CountPlays(sound::TimerWarning) > 0) warnedAt = timer->displayTime();
    }
    EXPECT_LE(warnedAt, 10);
    // Together the two bounds allow only the first frame at or below ten seconds.
    EXPECT_GT(warnedAt, 10 - kDt);
    EXPECT_TRUE(SameColor(text->color, timer->warningColor));
    EXPECT_TRUE(SameColor(timer->myAvatarFill->color, timer->warningColor));

    // Just under ten seconds remain, so about the last second syncs zero over and over; neither
    // that nor the long stay below ten may start a second warning.
    Countdown(remaining, 11, true);  // runs out on the way
    EXPECT_EQ(audio->CountPlays(sound::TimerWarning), 1u);
    EXPECT_FALSE(WarningPlays());
    EXPECT_FALSE(timer->isTimerRunning);
    EXPECT_EQ(text->text, "Time's Up!");
    EXPECT_EQ(timer->timeLeft, 0);

    // The next countdown warns again, once.
    remaining = 30;
    timer->SyncFromServer(remaining, true, 30, false);
    app->Step();
    EXPECT_TRUE(SameColor(text->color, timer->textColor));
    EXPECT_EQ(text->text, "30");
    // Ends at 5 seconds, on the opponent's turn, so the warning colour belongs on the other ring
    // this time.
    Countdown(remaining, 25, false);
    EXPECT_EQ(audio->CountPlays(sound::TimerWarning), 2u);
    EXPECT_TRUE(WarningPlays());
    EXPECT_TRUE(SameColor(timer->oppAvatarFill->color, timer->warningColor));
    EXPECT_TRUE(SameColor(timer->myAvatarFill->color, timer->ringColor));
}

TEST_F(TimerScriptTest, AStoppedClockHoldsWithFullRingsAndNoWarning) {
    timer->SyncFromServer(12.3f, false, 30, true);
    EXPECT_FLOAT_EQ(timer->timeLeft, 12.3f);
    EXPECT_EQ(text->text, "13") << "a stopped clock shows what it was told at once";
    StepSeconds(2);
    EXPECT_FLOAT_EQ(timer->displayTime(), 12.3f);
    EXPECT_EQ(Fill(myAvatar, "MyAvatarFill"), 1);

    timer->SyncFromServer(9, true, 30, true);
    StepSeconds(0.5);
    ASSERT_TRUE(WarningPlays());
    ASSERT_LT(Fill(myAvatar, "MyAvatarFill"), 1);
    timer->isTimerRunning = false;  // as the practice controller stops it when a shot is taken
    // The flag is set directly, without a sync, so it takes a frame for the clock to notice and
    // stop the warning.
    app->Step();
    EXPECT_FALSE(WarningPlays());
    EXPECT_EQ(Fill(myAvatar, "MyAvatarFill"), 1);
    EXPECT_EQ(Fill(oppAvatar, "OppAvatarFill"), 1);
}

// A turn that ran out keeps saying so until the next turn's clock starts full.
TEST_F(TimerScriptTest, TimesUpHoldsUntilTheNextTurnStartsFull) {
    timer->SyncFromServer(3, true, 30, true);
    StepSeconds(1);
    timer->ShowTimeUp();
    // About two seconds were left on the clock; further frames must not write a number over the
    // message.
    StepSeconds(1);
    EXPECT_EQ(text->text, "Time's Up!");
    EXPECT_FALSE(timer->isTimerRunning);
    EXPECT_FALSE(WarningPlays());
    timer->SyncFromServer(30, false, 30, false);  // the next turn, not yet running
    EXPECT_EQ(text->text, "30");
    EXPECT_TRUE(SameColor(text->color, timer->textColor));
}

TEST_F(TimerScriptTest, WarningFollowsTheSoundSwitch) {
    AudioSettings::SetSoundOn(false);
    float remaining = 10.5f;
    timer->SyncFromServer(remaining, true, 30, true);
    // Goes from 10.5 to 9.5, crossing ten with the sound off.
    Countdown(remaining, 1, true);
    ASSERT_TRUE(WarningPlays());  // it keeps time silently
    const NullAudioBackend::Voice* voice = audio->FindVoice(std::string_view(sound::TimerWarning));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->volume, 0);
    // No frame follows before the check, so the switch itself must reach the voice that is already
    // playing.
    AudioSettings::SetSoundOn(true);
    EXPECT_GT(voice->volume, 0);
}

}  // namespace
}  // namespace carrom
