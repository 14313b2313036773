// The player's reconnection schedule, run on a scripted clock: when each attempt starts, what
// the banner reads after each failure, and how the loop ends (back, window used up, cancelled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/ReconnectLoop.h"

namespace carrom {
namespace {

// One scripted run: how the attempts behave, and the timetable, banners and outcome that must
// follow from it.
struct Row {
    const char* name;
    std::vector<double> attemptSeconds;  // how long each attempt takes (the last repeats)
    int succeedsOnAttempt;               // 1-based; 0: never
    int cancelInPause;                   // the player leaves during this pause (1-based); 0: never
    std::vector<double> starts;          // when each attempt starts
    std::vector<int> bannerSeconds;      // the banner's seconds after each failure
    ReconnectOutcome outcome;
};

struct LoopRun {
    std::vector<double> starts;
    std::vector<std::string> banners;
    ReconnectOutcome outcome = ReconnectOutcome::Expired;
};

// Runs the real loop against a clock that moves only when an attempt or a pause adds to it, so a
// whole window plays out instantly and to exact times.
LoopRun Play(const Row& row) {
    LoopRun run;
    double now = 0;
    int pauses = 0;
    bool cancelled = false;
    ReconnectHooks hooks;
    hooks.elapsed = [&] { return now; };
    hooks.attempt = [&]() -> Task<ReconnectAttempt> {
        // Taken before the push, so it is the zero-based index of this attempt; the comparison
        // with succeedsOnAttempt adds one.
        size_t i = run.starts.size();
        run.starts.push_back(now);
        // The attempt's length is added before its result is returned, so the loop sees the time
        // at which the attempt ended.
        now += row.attemptSeconds[std::min(i, row.attemptSeconds.size() - 1)];
        bool ok = row.succeedsOnAttempt == static_cast<int>(i) + 1;
        co_return ReconnectAttempt{ok, ok ? "" : "refused"};
    };
    hooks.wait = [&](double seconds) -> Task<> {
        // The count is at least 1 when compared, so a row with 0 never cancels. The flag is raised
        // during the pause, and the loop has to notice it before starting another attempt.
        if (++pauses == row.cancelInPause) cancelled = true;
        now += seconds;
        co_return;
    };
    hooks.cancelled = [&] { return cancelled; };
    hooks.bannerText = [&](const std::string& text) { run.banners.push_back(text); };
    // The hooks refer to locals of this function, so the loop must be finished before it returns.
    Task<ReconnectOutcome> loop = RunReconnectLoop(ReconnectSchedule{}, hooks);
    EXPECT_TRUE(loop.Done()) << "a scripted clock never suspends the loop";
    if (loop.Done()) run.outcome = loop.Result();
    return run;
}

// With attempts of one second, the first fails at 1 with 27 s left, and a two-second pause puts
// the next at 3. The tenth starts at 27 and fails at 28 with nothing left, so it adds no banner:
// ten starts, nine banners.
TEST(ReconnectLoopTest, AttemptTimesAndBannerSecondsFollowTheWindow) {
    const Row rows[] = {
        {"attempts of a second each",
         {1},
         0,
         0,
         {0, 3, 6, 9, 12, 15, 18, 21, 24, 27},
         {27, 24, 21, 18, 15, 12, 9, 6, 3},
         ReconnectOutcome::Expired},
        {"refused at once: a try every two seconds",
         {0},
         0,
         0,
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26},
         {28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2},
         ReconnectOutcome::Expired},
        {"back on the third try", {1}, 3, 0, {0, 3, 6}, {27, 24}, ReconnectOutcome::Reconnected},
        {"back at once", {0.3}, 1, 0, {0}, {}, ReconnectOutcome::Reconnected},
        {"the player leaves in the second pause", {1}, 0, 2, {0, 3}, {27, 24}, ReconnectOutcome::Cancelled},
        {"a slow try leaves half a second: the pause ends the window",
         {27.5},
         0,
         0,
         {0},
         {1},
         ReconnectOutcome::Expired},
        {"a try that outlasts the window", {29}, 0, 0, {0}, {}, ReconnectOutcome::Expired},
        {"a success that ends past the window still counts",
         {29},
         1,
         0,
         {0},
         {},
         ReconnectOutcome::Reconnected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopRun run = Play(row);
        EXPECT_EQ(run.starts, row.starts);
        std::vector<std::string> banners;
        // The expected texts come from the same formatter the loop uses, so these rows check the
        // seconds; the wording is pinned by the literal in the next test.
        for (int s : row.bannerSeconds) banners.push_back(ReconnectingCountdownText(s));
        EXPECT_EQ(run.banners, banners);
        EXPECT_EQ(run.outcome, row.outcome);
        for (double t : run.starts) EXPECT_LT(t, 28) << "no attempt starts once the 28 s are used up";
    }
}

// AfterFailure takes the seconds since the loop began. At 0.9 there are 27.1 left, shown as 28; at
// 27.01 the remaining 0.99 shows as 1, so the banner never reads 0 while a retry is due.
TEST(ReconnectLoopTest, TheBannerCountsWholeSecondsRoundedUp) {
    ReconnectSchedule s;
    EXPECT_EQ(s.AfterFailure(0.9).bannerSeconds, 28);
    EXPECT_EQ(s.AfterFailure(1.0).bannerSeconds, 27);
    EXPECT_EQ(s.AfterFailure(27.01).bannerSeconds, 1);
    // The pause is cut to what is left of the window: 28 - 27.25 is 0.75, less than the usual two
    // seconds.
    EXPECT_DOUBLE_EQ(s.AfterFailure(27.25).waitSeconds, 0.75);
    EXPECT_FALSE(s.AfterFailure(28).retry);
    EXPECT_EQ(ReconnectingCountdownText(21), "Connection lost — reconnecting… (21s)");
}

}  // namespace
}  // namespace carrom
