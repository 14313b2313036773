/*
 * Checks the order in which the engine calls components through their life: on creation, in each
 * frame, on activation changes and at destruction. Recorders write their callbacks to the
 * fixture's journal, the test steps the engine with Frame, and Take returns what was noted since
 * the last Take. Many tests therefore call Take once just to drop the setup entries. The engine is
 * one shared object, so it is reset around each test.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Recorder.h"
#include "platform/core/Time.h"

using namespace carrom;
using namespace carrom::test;
using Entries = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    // Recorders still in a scene point to j, so they have to go before the fixture and its journal
    // do.
    void TearDown() override { Engine::Get().Reset(); }
    // One physics step per frame keeps the expected order easy to read.
    void Frame() { Engine::Get().Frame(0.02); }
    Journal j;
};

TEST_F(Lifecycle, FirstFrameRunsStartBeforeTheUpdates) {
    auto* g = GameObject::Create("a");
    g->AddComponent<Recorder>(&j, "a");
    EXPECT_EQ(j.Take(), (Entries{"a.Awake", "a.OnEnable"}));
    Frame();
    EXPECT_EQ(j.Take(), (Entries{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    Frame();
    EXPECT_EQ(j.Take(), (Entries{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivatedAndNeverRepeatsIt) {
    auto* g = GameObject::Create("a");
    g->SetActive(false);
    // With recordFrames false the journal leaves out the three per-frame callbacks, and only the
    // one-time and activation entries need listing.
    g->AddComponent<Recorder>(&j, "a", false);
    Frame();
    EXPECT_TRUE(j.Take().empty());
    g->SetActive(true);
    EXPECT_EQ(j.Take(), (Entries{"a.Awake", "a.OnEnable"}));
    Frame();
    // Start already ran in the frame above, so switching off and on adds just OnDisable and
    // OnEnable, with no second Awake or Start.
    g->SetActive(false);
    g->SetActive(true);
    Frame();
    EXPECT_EQ(j.Take(), (Entries{"a.Start", "a.OnDisable", "a.OnEnable"}));
}

TEST_F(Lifecycle, ObjectDeactivatedMidFrameMissesTheRestOfThatFrame) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    auto* ra = a->AddComponent<Recorder>(&j, "a");
    b->AddComponent<Recorder>(&j, "b");
    Frame();
    j.Take();
    // Object a was created first and updates first. Its hook switches b off before b's turn, so
    // b.OnDisable appears where b.Update would have been, and b.LateUpdate is missing too.
    ra->onUpdate = [b] { b->SetActive(false); };
    Frame();
    EXPECT_EQ(j.Take(),
              (Entries{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.OnDisable", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ParentActivationReachesOnlyChildrenActiveThemselves) {
    auto* parent = GameObject::Create("p");
    auto* on = GameObject::Create("on", parent);
    auto* off = GameObject::Create("off", parent);
    on->AddComponent<Recorder>(&j, "on", false);
    off->AddComponent<Recorder>(&j, "off", false);
    // This clears the child's own flag. Activating the parent later does not set it again, so no
    // "off" entry follows.
    off->SetActive(false);
    j.Take();
    parent->SetActive(false);
    EXPECT_FALSE(on->activeInHierarchy());
    EXPECT_TRUE(on->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(j.Take(), (Entries{"on.OnDisable", "on.OnEnable"}));
    EXPECT_FALSE(off->activeInHierarchy());
}

TEST_F(Lifecycle, ComponentDisableCallsOnDisableAndStopsUpdates) {
    auto* g = GameObject::Create("a");
    auto* r = g->AddComponent<Recorder>(&j, "a");
    Frame();
    j.Take();
    // The frame between the two calls would show up in the journal if a disabled component were
    // still updated.
    r->SetEnabled(false);
    Frame();
    r->SetEnabled(true);
    EXPECT_EQ(j.Take(), (Entries{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrame) {
    auto* a = GameObject::Create("a");
    auto* victim = GameObject::Create("victim");
    auto* child = GameObject::Create("child", victim);
    auto* ra = a->AddComponent<Recorder>(&j, "a", false);
    victim->AddComponent<Recorder>(&j, "v");
    // The child is never destroyed by name; it goes with its parent. In the expected list the
    // parent's OnDisable and OnDestroy both come before the child's.
    child->AddComponent<Recorder>(&j, "c", false);
    Frame();
    j.Take();
    // A Ref turns false once its object is gone, so it can be tested after the frame, when the raw
    // pointer must no longer be used.
    Ref<GameObject> ref(victim);
    Ref<Recorder> childRef(child->GetComponent<Recorder>());
    bool aliveDuringFrame = false;
    ra->onUpdate = [&] {
        GameObject::Destroy(victim);
        aliveDuringFrame = static_cast<bool>(ref);
        ra->onUpdate = nullptr;
    };
    Frame();
    EXPECT_TRUE(aliveDuringFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Marked in a's Update: the victim's own Update and LateUpdate of that frame are skipped.
    EXPECT_EQ(j.Take(),
              (Entries{"v.FixedUpdate", "v.OnDisable", "v.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    auto* g = GameObject::Create("a");
    auto* r = g->AddComponent<Recorder>(&j, "a", false);
    Ref<Recorder> ref(r);
    GameObject::Destroy(r);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);  // pending destruction hides it at once
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::Find("a"), g);
    EXPECT_EQ(j.Take(), (Entries{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Lifecycle, NeverAwokenComponentGetsNoOnDestroy) {
    auto* g = GameObject::Create("a");
    // Switching the object off before adding the component holds back its Awake, and without Awake
    // there is no OnDestroy to pair with it.
    g->SetActive(false);
    g->AddComponent<Recorder>(&j, "a");
    GameObject::Destroy(g);
    Frame();
    EXPECT_TRUE(j.Take().empty());
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    auto* g = GameObject::Create("a");
    auto* r = g->AddComponent<Recorder>(&j, "a", false);
    Frame();
    j.Take();
    r->onUpdate = [&] {
        // Awake and OnEnable run inside AddComponent, while Start waits for the next frame and
        // then comes before that frame's FixedUpdate.
        g->AddComponent<Recorder>(&j, "late");
        // Without this the following frame would add another component. It comes last because it
        // destroys the closure that is running.
        r->onUpdate = nullptr;
    };
    Frame();
    EXPECT_EQ(j.Take(), (Entries{"late.Awake", "late.OnEnable"}));
    Frame();
    EXPECT_EQ(j.Take(), (Entries{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

// A step is 0.02 s of scaled time. Sixty frames of 1/60 s make 1 s and 50 steps; thirty frames of
// 1/30 s at half speed make 0.5 s and 25. The long frame counts as 1/3 s, which holds 16 whole
// steps.
TEST_F(Lifecycle, FixedStepsFollowTheScaledClock) {
    struct Case {
        double dt, timeScale;
        int frames, expectedSteps;
    } cases[] = {
        {1.0 / 60, 1.0, 60, 50},  // 1 s of play
        {1.0 / 30, 0.5, 30, 25},  // half speed
        {0.1, 0.0, 10, 0},        // paused
        {1.0, 1.0, 1, 16},        // a long frame is capped at 1/3 s
    };
    for (const Case& c : cases) {
        // The reset comes first in each round so that neither time left over nor the previous
        // scale carries into the next case; the scale and the hook are set after it.
        Engine::Get().Reset();
        Time::timeScale = c.timeScale;
        int steps = 0;
        Engine::Get().onPhysicsStep = [&](double) { ++steps; };
        for (int i = 0; i < c.frames; ++i) Engine::Get().Frame(c.dt);
        // A tolerance of one step absorbs rounding in the accumulated time.
        EXPECT_NEAR(steps, c.expectedSteps, 1) << "dt " << c.dt << " scale " << c.timeScale;
    }
}

namespace {
// A component that opts out of the per-frame walks, like a passive view.
class Passive : public Recorder {
public:
    using Recorder::Recorder;
    // Frame recording stays on in this test, so any per-frame call would show in the journal.
    bool WantsUpdate() const override { return false; }
    // Counts pauses only; a call with false, for resuming, adds nothing.
    void OnApplicationPause(bool paused) override { pauses += paused ? 1 : 0; }
    int pauses = 0;
};
}  // namespace

TEST_F(Lifecycle, ComponentsOutsideTheFrameWalksStillStartAndHearApplicationEvents) {
    auto* g = GameObject::Create("p");
    auto* p = g->AddComponent<Passive>(&j, "p");
    Frame();
    Frame();
    EXPECT_EQ(j.Take(), (Entries{"p.Awake", "p.OnEnable", "p.Start"}));
    Engine::Get().BroadcastPause(true);
    EXPECT_EQ(p->pauses, 1);
}
