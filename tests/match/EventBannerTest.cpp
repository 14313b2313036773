/*
 * Drives a real banner through a headless app one fixed frame at a time and checks what it shows
 * and when. SetUp builds the app, canvas and banner, then stops the game clock. A test makes its
 * requests and calls Record, which steps frames and appends each change of visible text to the
 * shared timeline, and ExpectTimeline compares that with the expected history. Requests made
 * between two Record calls take effect at the time reached so far, so their order in a test is
 * part of what it checks. Tests that loop over cases rebuild the fixture or replace the banner for
 * each row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "match/EventBannerUI.h"
#include "match/HudBuilder.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "support/HeadlessApp.h"

namespace carrom {
namespace {

// A frame of exactly representable length, so the clocks add up without drift.
constexpr double kFrame = 1.0 / 128;

// What the banner showed, from when (real seconds since the test began).
struct Shown {
    double at;
    std::string text;  // empty: hidden
};

class EventBannerTest : public ::testing::Test {
protected:
    // Also called by tests between rows, so it must reset everything a previous row left behind.
    void SetUp() override {
        app = std::make_unique<test::HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); });
        app->frameTime = kFrame;
        canvas = UIFactory::CreateCanvas("Canvas")->gameObject();
        banner = HudBuilder::CreateEventBanner(canvas);
        // The banner's first frame runs here, before the clock origin is taken, so the hiding it
        // does on start never lands in a test's timeline.
        app->Step();
        // Banners run on real time: with the game clock stopped they must still come and go.
        Time::timeScale = 0;
        _start = Time::realtimeSinceStartup;
        _gameStart = Time::time;
        // A repeated SetUp works on the same fixture object, so entries from the row before would
        // still be here.
        timeline.clear();
    }
    // The time scale is static and outlives the app. Left at 0, it would stop the game clock for
    // later tests in the same process.
    void TearDown() override {
        app.reset();
        Time::timeScale = 1;
    }

    double Now() const { return Time::realtimeSinceStartup - _start; }
    // Steps `seconds` of real time, noting every change of what the banner shows.
    void Record(double seconds) {
        // Rounds to whole frames, so the real length can differ by up to half a frame: 0.76 s is
        // 97.28 frames, which becomes 97, or about 0.758 s.
        int frames = static_cast<int>(std::lround(seconds / app->frameTime));
        for (int i = 0; i < frames; ++i) {
            app->Step();
            std::string now = banner->ShownText();
            // Before the first entry only visible text counts, so a banner that starts hidden adds
            // nothing. After that a change to empty text is an entry too. Two equal texts with no
            // hidden frame between them would merge into one.
            if (timeline.empty() ? !now.empty() : timeline.back().text != now)
                timeline.push_back({Now(), now});
        }
    }
    void ExpectTimeline(const std::vector<Shown>& expected) {
        // The fatal check leaves this function when the sizes differ, which keeps the loop from
        // indexing past the end of the timeline. The calling test carries on.
        ASSERT_EQ(timeline.size(), expected.size()) << Describe();
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(timeline[i].text, expected[i].text) << Describe();
            // Two frames are about 0.016 s, enough for Record's rounding and for a change being
            // seen only after the next frame.
            EXPECT_NEAR(timeline[i].at, expected[i].at, 2 * kFrame) << "change " << i << "\n" << Describe();
        }
    }
    std::string Describe() const {
        std::string s;
        for (const Shown& e : timeline) s += fmt::format("  {:.2f}s '{}'\n", e.at, e.text);
        return s;
    }

    std::unique_ptr<test::HeadlessApp> app;
    GameObject* canvas = nullptr;
    EventBannerUI* banner = nullptr;
    std::vector<Shown> timeline;

private:
    double _start = 0;

protected:
    double _gameStart = 0;
};

// Each banner: shown for its duration, then the hide animation (0.25 s), then the gap (0.15 s).
TEST_F(EventBannerTest, QueuedBannersShowInOrderEachForItsOwnDurationOnRealTime) {
    // With the hide and the gap added, the first ends at 1.0 + 0.25 = 1.25 and the second starts
    // at 1.40. That one ends at 1.40 + 0.5 + 0.25 = 2.15, and the third runs from 2.30 to 4.55.
    banner->Show("Match Started!", 1.0f);
    banner->Show("Your Turn!", 0.5f);
    banner->Show("Cover the Queen!");  // the default, 2 s
    EXPECT_EQ(banner->ShownText(), "Match Started!");
    Record(5);

    ExpectTimeline({
        {kFrame, "Match Started!"},  // up when requested; the recorder looks after each frame
        {1.25, ""},
        {1.40, "Your Turn!"},
        {2.15, ""},
        {2.30, "Cover the Queen!"},
        {4.55, ""},
    });
    EXPECT_EQ(Time::time, _gameStart) << "the game clock stood still throughout";
}

TEST_F(EventBannerTest, ABannerRequestedJustAfterTheLastOneStillWaitsForTheGap) {
    banner->Show("Foul! Coin Returned.", 0.5f);
    Record(0.76);  // hidden at 0.75
    // Asked for at about 0.758 s, when nothing is visible but the gap runs until 0.90. It then
    // ends at 0.90 + 0.5 + 0.25 = 1.65.
    banner->Show("Opponent's Turn", 0.5f);
    Record(1);
    ExpectTimeline({{kFrame, "Foul! Coin Returned."}, {0.75, ""}, {0.90, "Opponent's Turn"}, {1.65, ""}});
}

TEST_F(EventBannerTest, InterruptReplacesTheCurrentBannerAndDropsTheQueue) {
    banner->Show("Your Turn!", 2.0f);
    banner->Show("Queen Covered!", 2.0f);  // queued behind it
    Record(0.5);
    // The mode is switched while one banner is up and another waits, so it is the next Show that
    // has to clear both.
    banner->mode = EventBannerUI::Mode::Interrupt;
    banner->Show("Time's Up! Opponent's Turn", 1.0f);
    EXPECT_EQ(banner->ShownText(), "Time's Up! Opponent's Turn");
    EXPECT_EQ(banner->QueueLength(), 0u);
    Record(3);
    // The interrupted banner's own ending (due at 2.25) does not cut the new one short.
    ExpectTimeline({{kFrame, "Your Turn!"}, {0.5, "Time's Up! Opponent's Turn"}, {1.75, ""}});
}

TEST_F(EventBannerTest, InterruptingBannersFollowEachOtherAtOnce) {
    banner->mode = EventBannerUI::Mode::Interrupt;
    banner->Show("Opponent Fouled!", 1.0f);
    Record(0.3);
    banner->Show("Your Turn!", 1.0f);
    Record(0.3);
    banner->Show("Extra Turn!", 1.0f);
    Record(2);
    // No empty entries stand between the three texts, because an interruption skips both the hide
    // animation and the gap. Only the last banner runs out, at 0.6 + 1.0 + 0.25 = 1.85.
    ExpectTimeline({{kFrame, "Opponent Fouled!"}, {0.3, "Your Turn!"}, {0.6, "Extra Turn!"}, {1.85, ""}});
}

TEST_F(EventBannerTest, PersistentBannerStaysUntilEndedAndStopsWhatWasRunning) {
    banner->Show("Your Turn!", 0.5f);
    banner->Show("Queen Covered!", 0.5f);
    Record(0.2);
    banner->ShowPersistent("Connection lost — reconnecting…");
    EXPECT_TRUE(banner->IsPersistent());
    EXPECT_EQ(banner->QueueLength(), 0u);
    // Long enough for the replaced banner's ending, due at 0.75, and the queued one's start, due
    // at 0.90, to show up if either were still pending.
    Record(10);
    banner->UpdatePersistentText("Connection lost — reconnecting… (12s)");
    Record(0.1);
    EXPECT_EQ(banner->ShownText(), "Connection lost — reconnecting… (12s)");
    ExpectTimeline({{kFrame, "Your Turn!"},
                    {0.2, "Connection lost — reconnecting…"},
                    {10.2, "Connection lost — reconnecting… (12s)"}});
}

TEST_F(EventBannerTest, EndingAPersistentBanner) {
    struct Case {
        const char* name;
        std::string finalText;
        float seconds;
        std::vector<Shown> after;  // from the end call, at 1.0 s
    };
    const Case cases[] = {
        {"final text for its seconds", "Reconnected!", 1.5f, {{1.0, "Reconnected!"}, {2.75, ""}}},
        {"longer final text",
         "Match ended — you were disconnected too long",
         2.5f,
         {{1.0, "Match ended — you were disconnected too long"}, {3.75, ""}}},
        {"no final text hides at once", "", 0, {{1.0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh app for each row puts the clock origin back to zero, which the fixed times in
        // the table rely on.
        TearDown();
        SetUp();
        banner->ShowPersistent("Opponent disconnected — waiting 20s…");
        Record(1);
        // A final text is timed like an ordinary banner, so 1.5 s from 1.0 hides at 2.75. An empty
        // one skips the hide animation, so the text is gone on the next frame.
        banner->EndPersistent(c.finalText, c.seconds);
        EXPECT_FALSE(banner->IsPersistent());
        Record(4);
        std::vector<Shown> expected{{kFrame, "Opponent disconnected — waiting 20s…"}};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        // The recorder notes a change made by the call after the next frame.
        for (size_t i = 1; i < expected.size(); ++i)
            if (expected[i].at == 1.0) expected[i].at += kFrame;
        ExpectTimeline(expected);
    }
}

TEST_F(EventBannerTest, QueuedBannerAfterAPersistentOneReplacesItAndThenHides) {
    banner->ShowPersistent("Opponent disconnected — waiting for them to reconnect…");
    Record(0.5);
    // The persistent banner has no end of its own, so waiting behind it would last forever. The
    // new one takes its place with no gap and ends at 0.5 + 1.0 + 0.25 = 1.75.
    banner->Show("Opponent Reconnected", 1.0f);
    EXPECT_FALSE(banner->IsPersistent());
    Record(2);
    ExpectTimeline({{kFrame, "Opponent disconnected — waiting for them to reconnect…"},
                    {0.5, "Opponent Reconnected"},
                    {1.75, ""}});
}

TEST_F(EventBannerTest, DuplicateWithinTheWindowIsDroppedWithALogLine) {
    struct Case {
        const char* name;
        float window;
        double secondsApart;  // real time between the two requests
        bool secondShown;
    };
    const Case cases[] = {
        {"inside the window", 1.5f, 0.5, false},
        {"just inside", 1.5f, 1.4, false},
        {"after the window", 1.5f, 1.6, true},
        {"no window", 0, 0.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        banner->duplicateSuppressWindowSeconds = c.window;
        banner->Show("Your Turn!", 0.2f);
        Record(c.secondsApart);
        // Clears what the first request may have logged, so the checks below see only the second
        // one.
        app->log().Clear();
        banner->Show("Your Turn!", 0.2f);
        Record(1);
        // Counting entries works because the hidden gap separates repeats. With no window, the
        // second request at 0.1 s waits for the first to finish and appears at 0.2 + 0.25 + 0.15 =
        // 0.6 as a separate entry.
        size_t shows = 0;
        for (const Shown& s : timeline) shows += s.text == "Your Turn!";
        EXPECT_EQ(shows, c.secondShown ? 2u : 1u) << Describe();
        EXPECT_EQ(app->log().Contains("[EventBannerUI] Suppressed duplicate: "), !c.secondShown);
        if (!c.secondShown) {
            EXPECT_TRUE(app->log().Contains("Your Turn!"));
            // The log line gives the time since the previous request to two decimals. Record's
            // rounding doesn't disturb it: 1.4 s becomes 179 frames, or 1.398 s, which still
            // prints as 1.40.
            EXPECT_TRUE(app->log().Contains(fmt::format("{:.2f}s", c.secondsApart)));
        }
    }
}

TEST_F(EventBannerTest, OnlyARepeatOfTheLastRequestIsSuppressed) {
    banner->Show("Your Turn!", 0.2f);
    banner->Show("Your Turn!", 0.2f);
    banner->Show("Opponent's Turn", 0.2f);
    banner->Show("Your Turn!", 0.2f);  // the last request was another message
    // Three banners of 0.45 s and two gaps of 0.15 s take 1.65 s, so all of them have come and
    // gone by then.
    Record(2);
    std::vector<std::string> shown;
    for (const Shown& s : timeline)
        if (!s.text.empty()) shown.push_back(s.text);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(shown, (std::vector<std::string>{"Your Turn!", "Opponent's Turn", "Your Turn!"}));
}

TEST_F(EventBannerTest, StartHidesTheBannerAndWarnsAboutAMissingPanel) {
    struct Case {
        const char* name;
        bool panelIsSelf, noPanel, showBeforeFirstFrame, warns;
    };
    const Case cases[] = {
        {"own panel", false, false, false, false},
        {"panel is the banner object", true, false, false, true},
        {"no panel", false, true, false, true},
        {"a banner asked for before the first frame stays", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject::Destroy(banner->gameObject());
        // Lets the old banner go before the new one is made, since a second banner beside a living
        // one destroys itself.
        app->Step();
        app->log().Clear();
        auto* g = GameObject::Create("Banner", canvas);
        g->AddComponent<RectTransform>();
        Text* t = g->AddComponent<Text>();
        // Text already present before the first frame, which the banner must not leave on show.
        t->text = "left over";
        auto* b = g->AddComponent<EventBannerUI>();
        b->messageText = t;
        GameObject* panel = nullptr;
        if (!c.noPanel && !c.panelIsSelf) {
            panel = GameObject::Create("Root", g);
            panel->AddComponent<RectTransform>();
            b->root = panel;
        }
        if (c.panelIsSelf) b->root = g;
        // Comes before the step that runs the banner's first frame, so hiding on start must not
        // wipe out a request already made.
        if (c.showBeforeFirstFrame) b->Show("Match Started!");
        app->Step();
        EXPECT_EQ(app->log().Contains(LogLevel::Warning, "[EventBannerUI]"), c.warns);
        EXPECT_EQ(b->ShownText(), c.showBeforeFirstFrame ? "Match Started!" : "");
        if (panel) {
            EXPECT_EQ(panel->activeSelf(), c.showBeforeFirstFrame);
        } else {
            EXPECT_EQ(t->text, "") << "without its own panel the banner clears the text";
        }
        // The next row destroys whatever this points to, so it has to be the banner just made.
        banner = b;
    }
}

TEST_F(EventBannerTest, DeactivatedMidBannerItShowsTheNextOneWhenBack) {
    banner->Show("Your Turn!", 1.0f);
    banner->Show("Queen Covered!", 1.0f);
    Record(0.3);
    banner->gameObject()->SetActive(false);
    Record(0.3);
    banner->gameObject()->SetActive(true);
    Record(0.1);
    EXPECT_EQ(banner->ShownText(), "") << "the cut-short banner does not linger";
    banner->Show("Opponent's Turn", 1.0f);
    Record(2);
    // "Queen Covered!" is missing because deactivation drops the queue as well as the current
    // banner. The later request starts at once, at about 0.7, and ends 1.25 s after that.
    ExpectTimeline({{kFrame, "Your Turn!"}, {0.31, ""}, {0.7, "Opponent's Turn"}, {1.95, ""}});
}

TEST_F(EventBannerTest, TheBoardUnderTheBannerStaysClickable) {
    Button* under = UIFactory::CreateButton(canvas, "UnderTheBanner", "Go");
    under->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 360}, {600, 120});
    // Created after the button: the banner draws over it.
    GameObject::Destroy(banner->gameObject());
    app->Step();
    banner = HudBuilder::CreateEventBanner(canvas);
    app->Step();
    int clicks = 0;
    under->onClick.Listen([&] { ++clicks; });
    banner->ShowPersistent("Opponent disconnected — waiting 20s…");
    app->Step();
    Vector2 p = under->GetComponent<RectTransform>()->screenRect().center();
    // Guards the test's premise: if the banner did not cover the button's centre, the click would
    // get through whatever the banner did with input.
    ASSERT_TRUE(banner->root->GetComponent<RectTransform>()->screenRect().Contains(p));
    app->PointerDown(p.x, p.y);
    app->PointerUp(p.x, p.y);
    app->Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventBannerTest, ASecondBannerDestroysItself) {
    auto* g = GameObject::Create("Another", canvas);
    auto* second = g->AddComponent<EventBannerUI>();
    EXPECT_EQ(EventBannerUI::Instance, banner);
    // The reference turns false once the component is destroyed, so it can be tested after the
    // step, when the raw pointer may no longer be used.
    Ref<EventBannerUI> ref(second);
    app->Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(EventBannerUI::Instance, banner);
}

}  // namespace
}  // namespace carrom
