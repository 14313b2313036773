/*
 * Checks how screens replace each other and what survives the change. The fixture registers two
 * screens, A and B, whose builders each create a recording root object and a Manager. SwitchTo
 * builds a screen at once, whereas LoadScene and LoadSceneAsync only take effect as frames pass.
 * Because both screens bring their own Manager, each switch also tests that the first one persists
 * and the second removes itself.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SingleInstance.h"

using namespace carrom;
using namespace carrom::test;
using Entries = std::vector<std::string>;

namespace {

class Manager : public SingleInstance<Manager> {
public:
    explicit Manager(Journal* j) : _j(j) {}
    void Awake() override {
        // A copy that finds the place taken leaves without an entry, so the journal shows
        // "manager.Awake" only for the instance that holds it.
        if (!ClaimInstance()) return;
        _j->Add("manager", "Awake");
    }
    void Update() override { ++updates; }
    void OnDestroy() override {
        ReleaseInstance();
        // IsDuplicate is read after ReleaseInstance and must still tell the two kinds of copy
        // apart.
        _j->Add(IsDuplicate() ? "duplicate" : "manager", "OnDestroy");
    }
    int updates = 0;

private:
    Journal* _j;
};

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        SceneManager::ClearRegistry();
        for (const char* name : {"A", "B"}) {
            std::string n = name;
            // The name is captured by value because the builder runs long after this loop. It also
            // keeps the fixture's address, which is why TearDown clears the registry.
            SceneManager::Register(n, [this, n] {
                auto* root = GameObject::Create(n + "_root");
                root->AddComponent<Recorder>(&j, n, false);
                GameObject::Create("Manager")->AddComponent<Manager>(&j);
            });
        }
    }
    void TearDown() override {
        Engine::Get().Reset();
        SceneManager::ClearRegistry();
    }
    void Frame() { Engine::Get().Frame(1.0 / 60); }
    Journal j;
};

}  // namespace

TEST_F(Screens, LoadSwitchesAtTheEndOfTheFrameAndTearsDownTheOldScreen) {
    Engine::Get().SwitchTo("A");
    Frame();
    j.Take();
    std::vector<std::string> loaded;
    // Declared after the vector it writes to, so the subscription ends before the vector is
    // destroyed.
    Subscription loadedSub =
        SceneManager::sceneLoaded().Subscribe([&](const std::string& n) { loaded.push_back(n); });
    SceneManager::LoadScene("B");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_EQ(loaded, (Entries{"B"}));
    // The old screen is torn down completely before the new one wakes, and the second Manager is
    // gone within the same frame.
    EXPECT_EQ(j.Take(),
              (Entries{"A.OnDisable", "A.OnDestroy", "B.Awake", "B.OnEnable", "duplicate.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("A_root"), nullptr);
}

TEST_F(Screens, SingleInstanceSurvivesSwitchesAndItsSecondCopyDestroysItself) {
    Engine::Get().SwitchTo("A");
    Manager* first = Manager::Instance;
    ASSERT_NE(first, nullptr);
    // Claiming the instance moved the object out of screen A's scene, so tearing A down does not
    // reach it.
    EXPECT_EQ(first->gameObject()->scene(), &Engine::Get().PersistentScene());
    Frame();
    SceneManager::LoadScene("B");
    Frame();
    Frame();
    EXPECT_EQ(Manager::Instance, first);
    // Only the persistent copy remains, and it kept updating across the switch.
    EXPECT_EQ(Engine::Get().ActiveScene().FindRoot("Manager"), nullptr);
    // One frame ran on A, one carried the switch and one ran on B: three updates, with none lost
    // in the switch.
    EXPECT_EQ(first->updates, 3);
    EXPECT_EQ(GameObject::Find("Manager"), first->gameObject());
}

TEST_F(Screens, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Engine::Get().SwitchTo("A");
    auto op = SceneManager::LoadSceneAsync("B");
    // Set before the first frame, so the load cannot activate B early.
    op->allowSceneActivation = false;
    // Twenty frames are enough for the load to reach its waiting point; staying at 0.9 shows that
    // only the permission is missing.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
}

TEST_F(Screens, UnknownScreenIsRefusedWithALogLine) {
    LogCapture log;
    Engine::Get().SwitchTo("A");
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    Frame();
    // Even a refused load gives back an operation, already marked done, so a caller waiting on
    // isDone does not wait forever.
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
}

TEST_F(Screens, FindWalksPathsFromScreenAndPersistentRoots) {
    Engine::Get().SwitchTo("A");
    auto* panel = GameObject::Create("Panel", GameObject::Find("A_root"));
    auto* button = GameObject::Create("Button", panel);
    EXPECT_EQ(GameObject::Find("A_root/Panel/Button"), button);
    EXPECT_EQ(button->Path(), "A_root/Panel/Button");
    EXPECT_EQ(GameObject::Find("A_root/Panel/Missing"), nullptr);
    // The Manager is outside screen A, so a plain name search has to cover the persistent roots as
    // well.
    EXPECT_NE(GameObject::Find("Manager"), nullptr);
}
