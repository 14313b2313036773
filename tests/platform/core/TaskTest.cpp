/*
 * Steps the engine frame by frame and checks when coroutines resume, what they pass to their
 * awaiter and how they end. A coroutine runs up to its first wait when called; the scheduler or a
 * promise resumes it later. Some tests keep the task in a local variable, others hand it to a
 * component through StartCoroutine, which ties it to that owner, or to Spawn, which has none.
 * Engine and scheduler are shared by the process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Task.h"
#include "platform/core/Time.h"

using namespace carrom;

namespace {

class Host : public Component {};

class Tasks : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        // Set after the reset; the count lets a test see how many physics steps had run when a
        // coroutine resumed.
        Engine::Get().onPhysicsStep = [this](double) { ++physicsSteps; };
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    void TearDown() override { Engine::Get().Reset(); }
    void Frame(double dt = 1.0 / 60) { Engine::Get().Frame(dt); }
    int physicsSteps = 0;
    Host* host = nullptr;
};

// Records the frame (and physics step) on which it resumes.
Task<> RecordResume(std::function<detail::SchedulerAwaiter()> make, std::uint64_t& frame,
                    int* steps = nullptr, int* stepsAtResume = nullptr) {
    co_await make();
    frame = Time::frameCount;
    // The two step pointers go together: a caller that passes steps must pass stepsAtResume too,
    // as only the first is checked.
    if (steps) *stepsAtResume = *steps;
}

}  // namespace

// At 1/60 s a frame, 0.5 s takes 30 frames. At half speed each frame adds only 1/120 s of game
// time, so the same wait takes 60. With the scale at 0 game time stands still, and only the
// real-time wait can finish.
TEST_F(Tasks, TimedWaitsResumeOnTheRightFrame) {
    struct Case {
        const char* name;
        double timeScale;
        bool realtime;
        double seconds;
        std::uint64_t expectedFrame;  // frames of 1/60 s after the start frame
    } cases[] = {
        {"game clock", 1.0, false, 0.5, 30},
        {"game clock at half speed", 0.5, false, 0.5, 60},
        {"zero seconds still waits a frame", 1.0, false, 0.0, 1},
        {"real time ignores a paused clock", 0.0, true, 0.5, 30},
    };
    for (const Case& c : cases) {
        // RecordResume stores the absolute frame count, so each case has to start again from frame
        // zero.
        Engine::Get().Reset();
        Time::timeScale = c.timeScale;
        std::uint64_t resumed = 0;
        auto t = RecordResume(
            [&] { return c.realtime ? WaitForSecondsRealtime(c.seconds) : WaitForSeconds(c.seconds); },
            resumed);
        // The limit of 200 frames makes a wait that never ends fail the check instead of hanging
        // the test.
        for (int i = 0; i < 200 && !t.Done(); ++i) Frame();
        // Clocks accumulate in floating point; allow the frame either side of the exact one.
        EXPECT_NEAR(static_cast<double>(resumed), static_cast<double>(c.expectedFrame), 1.0) << c.name;
    }
}

TEST_F(Tasks, NextFrameAndPredicateResumeAfterUpdate) {
    std::uint64_t resumed = 0;
    auto t = RecordResume([] { return NextFrame(); }, resumed);
    EXPECT_FALSE(t.Done());
    Frame();
    EXPECT_EQ(resumed, 1u);

    bool flag = false;
    std::uint64_t resumedPred = 0;
    auto p = RecordResume([&] { return WaitUntil([&] { return flag; }); }, resumedPred);
    Frame();
    Frame();
    EXPECT_FALSE(p.Done());
    flag = true;
    Frame();
    // The first frame served NextFrame, two more passed with the flag down, and the predicate held
    // in the fourth.
    EXPECT_EQ(resumedPred, 4u);
}

TEST_F(Tasks, WaitForFixedUpdateResumesAtTheEndOfTheNextPhysicsStep) {
    std::uint64_t frame = 0;
    int stepsAtResume = -1;
    auto t = RecordResume([] { return WaitForFixedUpdate(); }, frame, &physicsSteps, &stepsAtResume);
    // 0.005 s is less than the 0.02 s step. The next frame brings the total to 0.025 s, which
    // holds exactly one.
    Frame(0.005);  // no physics step in this frame
    EXPECT_FALSE(t.Done());
    Frame(0.02);
    EXPECT_TRUE(t.Done());
    // The step hook has already counted when the waiter resumes, so the value is 1 and not 0.
    EXPECT_EQ(stepsAtResume, 1);
}

TEST_F(Tasks, AwaitingAnotherTaskPassesItsValueAndException) {
    auto inner = []() -> Task<int> {
        co_await NextFrame();
        co_return 42;
    };
    auto failing = []() -> Task<int> {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    int got = 0;
    std::string error;
    // A named closure: a coroutine lambda's captures live in the closure, not the frame.
    auto body = [&]() -> Task<> {
        got = co_await inner();
        try {
            co_await failing();
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    auto outer = body();
    // One frame finishes inner, stores its value and lets the outer task go on to start failing,
    // which then waits for the second frame.
    Frame();
    EXPECT_EQ(got, 42);
    Frame();
    EXPECT_TRUE(outer.Done());
    EXPECT_EQ(error, "boom");
}

TEST_F(Tasks, BoundCoroutineStopsWithItsOwner) {
    struct Case {
        const char* name;
        std::function<void(Host*)> act;
        bool keepsRunning;
    } cases[] = {
        {"object destroyed", [](Host* h) { GameObject::Destroy(h->gameObject()); }, false},
        {"object deactivated", [](Host* h) { h->gameObject()->SetActive(false); }, false},
        {"component disabled only", [](Host* h) { h->SetEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        Engine::Get().Reset();
        // The reset destroyed the fixture's host, so each case makes its own and must not use the
        // member.
        Host* h = GameObject::Create("host")->AddComponent<Host>();
        int ticks = 0;
        auto nested = [&]() -> Task<> {
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        };
        // Only the wrapper is bound to the component. The coroutine it awaits has to stop with it,
        // although nobody stops that one directly.
        auto wrapper = [&]() -> Task<> { co_await nested(); };
        h->StartCoroutine(wrapper());
        Frame();
        EXPECT_EQ(ticks, 1) << c.name;
        c.act(h);
        for (int i = 0; i < 3; ++i) Frame();
        // One tick came before the action; three more frames give 4 if the coroutine goes on, and
        // leave 1 if it stopped.
        EXPECT_EQ(ticks, c.keepsRunning ? 4 : 1) << c.name;
        // The wrapper waits on a task and not on the scheduler, so a running pair counts as one
        // wait. Zero shows that a stopped coroutine leaves no entry behind.
        EXPECT_EQ(Scheduler::Get().PendingWaits(), c.keepsRunning ? 1u : 0u) << c.name;
    }
}

TEST_F(Tasks, CoroutineThatDeactivatesItsOwnObjectStopsSafely) {
    int after = 0;
    // The lambda captures nothing and takes what it needs as parameters, which the coroutine
    // keeps. The closure itself is a temporary and is gone after this statement.
    host->StartCoroutine([](Host* h, int& after) -> Task<> {
        co_await NextFrame();
        h->gameObject()->SetActive(false);
        ++after;  // still runs: stopping takes effect at the next suspension
        co_await NextFrame();
        ++after;
    }(host, after));
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(host->RunningCoroutines(), 0u);
}

TEST_F(Tasks, FutureResumesItsWaiterAndIgnoresAStoppedOne) {
    auto [future, promise] = MakeFuture<std::string>();
    std::string got;
    auto t = [](Future<std::string> f, std::string& got) -> Task<> { got = co_await f; }(future, got);
    // Nobody has resumed or awaited t, yet the promise has a waiter: the call itself ran the body
    // up to its co_await.
    EXPECT_TRUE(promise.IsWaiting());
    promise.Set("reply");
    // No frame is stepped in between, so Set resumes the waiter directly.
    EXPECT_EQ(got, "reply");
    EXPECT_TRUE(t.Done());

    auto [f2, p2] = MakeFuture<std::string>();
    std::string got2;
    host->StartCoroutine(
        [](Future<std::string> f, std::string& got) -> Task<> { got = co_await f; }(f2, got2));
    // The component owns the second task, so destroying its object at the end of the frame drops
    // the waiter before the promise is set.
    GameObject::Destroy(host->gameObject());
    Frame();
    p2.Set("late");  // the owner is gone: nothing resumes
    EXPECT_EQ(got2, "");
}

TEST_F(Tasks, SpawnedTaskLivesUntilItFinishes) {
    int done = 0;
    Spawn([](int& done) -> Task<> {
        co_await WaitForSeconds(0.1);
        ++done;
    }(done));
    // With no owner to hold it, the scheduler keeps the task and counts it until it is finished.
    EXPECT_EQ(Scheduler::Get().FreeTasks(), 1u);
    // 0.1 s is 6 frames of 1/60 s; ten leave a margin.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Scheduler::Get().FreeTasks(), 0u);
}

namespace {
// A component whose coroutine keeps a guard that clears the component's busy flag as the
// frame goes, the usual shape of "one at a time" work.
class Busy : public Component {
public:
    // The flag is shared, so both the guard and the test can read it after the component's memory
    // is gone.
    ~Busy() override { *gone = true; }
    // The body never returns, so the guard's destructor runs only when the coroutine is destroyed
    // from outside. The caller's bool is written at that point and has to live until then.
    Task<> Work(bool& guardSawOwner) {
        busy = true;
        struct Guard {
            Busy* owner;
            std::shared_ptr<bool> ownerGone;
            bool& sawOwner;
            ~Guard() {
                // The flag is read before owner is touched: if the component went first, owner
                // points to freed memory and must not be used.
                sawOwner = !*ownerGone;
                if (sawOwner) owner->busy = false;
            }
        } guard{this, gone, guardSawOwner};
        while (true) co_await NextFrame();
    }
    bool busy = false;
    std::shared_ptr<bool> gone = std::make_shared<bool>(false);
};
}  // namespace

TEST_F(Tasks, AStoppedCoroutineEndsBeforeTheComponentThatRanItIsFreed) {
    struct Case {
        const char* name;
        std::function<void(GameObject*, Busy*)> end;
    } cases[] = {
        {"object destroyed", [](GameObject* g, Busy*) { GameObject::Destroy(g); }},
        {"component destroyed", [](GameObject*, Busy* b) { GameObject::Destroy(b); }},
        {"screen reset", [](GameObject*, Busy*) { Engine::Get().Reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = GameObject::Create("busy");
        Busy* b = g->AddComponent<Busy>();
        // Copied before the component ends, because b cannot be read afterwards.
        auto gone = b->gone;
        // Starts as false, so the check also fails if the guard never ran at all.
        bool guardSawOwner = false;
        b->StartCoroutine(b->Work(guardSawOwner));
        Frame();
        c.end(g, b);
        // The two Destroy cases only mark their target, and this frame's end carries the
        // destruction out. After the reset it runs on an empty engine.
        Frame();
        EXPECT_TRUE(*gone);
        EXPECT_TRUE(guardSawOwner) << "the frame's guard ran after its component was freed";
    }
}
