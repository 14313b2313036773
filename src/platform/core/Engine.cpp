/*
 * Drives the program one frame at a time: clocks, input, pumps, fixed steps, Update, frame waits,
 * LateUpdate and rendering, then queued destruction and screen switches. Walks over components use
 * a per-depth copy of a cached list, which is rebuilt once the structure version has moved.
 * Destroy and load requests made by callbacks are only recorded and are carried out in EndOfFrame,
 * so a component destroyed in the middle of a walk stays in memory until the walk is over.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

namespace carrom {

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

Engine::Engine()
    : _active(std::make_unique<Scene>("")), _persistent(std::make_unique<Scene>("DontDestroyOnLoad")) {
    // The scheduler must outlive the engine: screens torn down at exit release their
    // coroutines into it, and statics are destroyed in reverse order of construction.
    Scheduler::Get();
}

void Engine::Frame(double realDt) {
    ++_frame;
    Time::frameCount = _frame;
    Time::unscaledDeltaTime = realDt;
    Time::unscaledTime += realDt;
    Time::realtimeSinceStartup += realDt;
    // The clamp limits how much game time a stall can add, and so how many fixed steps follow.
    // With a maximum of 0.1 and a scale of 0.5, a 2 s hitch counts as 0.05 s.
    Time::deltaTime = std::min(realDt, Time::maximumDeltaTime) * Time::timeScale;
    Time::time += Time::deltaTime;
    // Kept because deltaTime holds the step length inside the fixed loop and has to be restored
    // after each step.
    const double frameDelta = Time::deltaTime;

    if (onInput) onInput();
    Scheduler::Get().RunPumps();
    StartPending();

    _fixedAccumulator += frameDelta;
    _fixedStepsLastFrame = 0;
    const double step = Time::fixedDeltaTime;
    // What is left over carries into the next frame: with a step of 0.02, a frame of 0.05 runs two
    // steps and leaves 0.01. The tolerance accepts a sum that rounding left just short of a full
    // step, and a step of zero skips the loop, which would otherwise never end.
    while (step > 0 && _fixedAccumulator >= step - 1e-9) {
        _fixedAccumulator -= step;
        ++_fixedStepsLastFrame;
        Time::inFixedStep = true;
        Time::deltaTime = step;
        Time::fixedTime += step;
        ForEachActive([](Component* c) {
            if (c->_started) c->FixedUpdate();
        });
        if (onPhysicsStep) onPhysicsStep(step);
        Scheduler::Get().ResumeFixedWaits();
        Time::inFixedStep = false;
        Time::deltaTime = frameDelta;
    }

    // A second pass, so that components added during the fixed steps get Start before their first
    // Update.
    StartPending();
    ForEachActive([](Component* c) {
        if (c->_started) c->Update();
    });
    Scheduler::Get().ResumeFrameWaits();
    ForEachActive([](Component* c) {
        if (c->_started) c->LateUpdate();
    });
    if (onRender) onRender();
    EndOfFrame();
}

void Engine::StartPending() {
    ForEachActive([](Component* c) {
        if (!c->_started) {
            // Set before Start runs, so that a walk nested inside Start cannot start the component
            // again.
            c->_started = true;
            // Listed only to be started: drop it from the per-frame walks.
            if (!c->WantsUpdate()) TouchStructure();
            c->Start();
        }
    });
}

const std::vector<Component*>& Engine::Snapshot(int depth) {
    // The stored version begins at ~0 and the counter at 0, so the first call builds the list.
    if (_activeListVersion != _structureVersion) {
        CollectActive(_activeList);
        _activeListVersion = _structureVersion;
    }
    if (static_cast<int>(_snapshots.size()) <= depth) _snapshots.resize(depth + 1);
    _snapshots[depth].assign(_activeList.begin(), _activeList.end());
    return _snapshots[depth];
}

// Calls fn for each component that is still active and enabled when its turn comes.
template <typename F>
void Engine::ForEachActive(F&& fn) {
    const int depth = _snapshotDepth++;
    const std::vector<Component*>& list = Snapshot(depth);
    for (size_t i = 0; i < list.size(); ++i) {
        // Index into the buffer: deeper walks use their own buffers, so this one is stable.
        Component* c = _snapshots[depth][i];
        // Checked at its own turn, because an earlier callback in this walk may have disabled or
        // destroyed it. Components added meanwhile are not in the copy and wait for the next walk.
        if (c->isActiveAndEnabled()) fn(c);
    }
    --_snapshotDepth;
}

void Engine::CollectActive(std::vector<Component*>& out) {
    out.clear();
    // Persistent objects come before those of the current screen, and an object's components
    // before its children's; callbacks run in this order.
    for (size_t i = 0; i < _persistent->_roots.size(); ++i) CollectActive(_persistent->_roots[i].get(), out);
    for (size_t i = 0; i < _active->_roots.size(); ++i) CollectActive(_active->_roots[i].get(), out);
}

void Engine::CollectActive(GameObject* g, std::vector<Component*>& out) {
    // An inactive or dying object hides its whole subtree, so the levels below need no look back
    // at their parents.
    if (!g->_activeSelf || g->_destroyPending) return;
    // Once started, a component that does not want updates is left out altogether, so it gets no
    // FixedUpdate or LateUpdate either.
    for (auto& c : g->_components)
        if (c->_enableCalled && !c->_destroyPending && (c->WantsUpdate() || !c->_started))
            out.push_back(c.get());
    for (auto& ch : g->_children) CollectActive(ch.get(), out);
}

void Engine::QueueDestroy(GameObject* object) {
    _destroyObjects.emplace_back(object);
}
void Engine::QueueDestroy(Component* component) {
    _destroyComponents.emplace_back(component);
}

void Engine::DestroyQueued() {
    if (!_destroyObjects.empty() || !_destroyComponents.empty()) TouchStructure();
    // Destruction callbacks may destroy more; drain until nothing is left.
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        // Taken out first, because OnDisable and OnDestroy may queue more entries and would
        // otherwise grow the vector being walked. The outer loop picks up the new ones.
        auto components = std::move(_destroyComponents);
        _destroyComponents.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            if (c->_enableCalled) {
                c->_enableCalled = false;
                c->OnDisable();
            }
            c->StopAllCoroutines();
            if (c->_awoken) {
                // Cleared before the callback, so OnDestroy runs at most once, and only for a
                // component that had Awake.
                c->_awoken = false;
                c->OnDestroy();
            }
            Scheduler::Get().FreeReleased();  // its coroutines go before it does
            c->MarkDead();
            GameObject* owner = c->_gameObject;
            auto& list = owner->_components;
            // Erasing the owning pointer frees the component, so c must not be used after this.
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
                       list.end());
        }
        auto objects = std::move(_destroyObjects);
        _destroyObjects.clear();
        for (auto& ref : objects) {
            GameObject* g = ref.get();
            if (!g) continue;
            g->RunDestroyCallbacks();
            Scheduler::Get().FreeReleased();
            if (g->_parent) {
                auto& sib = g->_parent->_children;
                sib.erase(std::remove_if(sib.begin(), sib.end(), [g](auto& p) { return p.get() == g; }),
                          sib.end());
            } else if (g->_scene) {
                g->_scene->TakeRoot(g);  // the returned owner frees it here
            }
        }
    }
}

void Engine::RequestLoad(const std::string& name, std::shared_ptr<AsyncOperation> op) {
    // An unknown name finishes the operation at once, so code waiting on isDone is not left
    // waiting. A known name is only recorded here; the switch comes in EndOfFrame.
    if (!SceneManager::FindBuilder(name)) {
        Log::Error("[Scene] no screen named \"{}\"", name);
        if (op) op->isDone = true;
        return;
    }
    _pendingLoad = name;
    _pendingOp = std::move(op);
}

void Engine::AdvanceAsyncLoad() {
    if (_pendingLoad.empty()) return;
    if (!_pendingOp) {
        // The name is taken out before the switch, so a load requested while the new screen is
        // being built stays pending for the next frame.
        std::string name = std::exchange(_pendingLoad, {});
        SwitchTo(name);
        return;
    }
    // Building is quick here, so progress climbs over a few frames and holds at 0.9.
    auto op = _pendingOp;
    // From 0 this gives 0.3, 0.6 and 0.9, so the switch comes at the third end of frame at the
    // earliest. With allowSceneActivation off it stays at 0.9.
    op->progress = std::min(0.9f, op->progress + 0.3f);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
        std::string name = std::exchange(_pendingLoad, {});
        _pendingOp.reset();
        SwitchTo(name);
        op->progress = 1.0f;
        op->isDone = true;
    }
}

void Engine::EndOfFrame() {
    DestroyQueued();
    AdvanceAsyncLoad();
    DestroyQueued();  // duplicates a new screen destroyed while it was built
    Scheduler::Get().Collect();
}

void Engine::SwitchTo(const std::string& name) {
    const SceneManager::Builder* builder = SceneManager::FindBuilder(name);
    if (!builder) {
        Log::Error("[Scene] no screen named \"{}\"", name);
        return;
    }
    // Drained while the old screen still exists, since the queued objects may belong to it.
    DestroyQueued();
    // All roots get their callbacks before the scene is replaced below, so an OnDestroy can still
    // reach objects under other roots.
    for (size_t i = 0; i < _active->_roots.size(); ++i) _active->_roots[i]->RunDestroyCallbacks();
    Scheduler::Get().FreeReleased();
    _active = std::make_unique<Scene>(name);
    TouchStructure();
    // Clears what the teardown callbacks queued, such as persistent objects, before the builder
    // runs.
    DestroyQueued();
    // While this is set, BuildingScene() returns the new screen; otherwise it returns null.
    _building = true;
    (*builder)();
    _building = false;
    // Raised after the builder has returned, so listeners find the screen complete.
    SceneManager::sceneLoaded().Raise(name);
}

void Engine::Reset() {
    // Callbacks run for both scenes before either is replaced, so an OnDestroy in one can still
    // reach the other.
    for (auto& r : _active->_roots) r->RunDestroyCallbacks();
    for (auto& r : _persistent->_roots) r->RunDestroyCallbacks();
    Scheduler::Get().FreeReleased();
    _active = std::make_unique<Scene>("");
    _persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    TouchStructure();
    _activeList.clear();
    _destroyObjects.clear();
    _destroyComponents.clear();
    _pendingLoad.clear();
    _pendingOp.reset();
    _fixedAccumulator = 0;
    _frame = 0;
    Scheduler::Get().Clear();
    Time::Reset();
    onInput = nullptr;
    onPhysicsStep = nullptr;
    onRender = nullptr;
}

// Application events reach every enabled component, including those that skip the
// per-frame walks; they are rare, so the hierarchy is walked afresh.
template <typename F>
void Engine::Broadcast(F&& fn) {
    std::vector<Component*> all;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (!g->_activeSelf || g->_destroyPending) return;
        for (auto& c : g->_components)
            if (c->_enableCalled && !c->_destroyPending) all.push_back(c.get());
        for (auto& ch : g->_children) walk(ch.get());
    };
    for (auto& r : _persistent->_roots) walk(r.get());
    for (auto& r : _active->_roots) walk(r.get());
    // Handlers may destroy components later in the list, so each one is looked up through its ref
    // and tested again before the call.
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) fn(c);
}

void Engine::BroadcastFocus(bool focused) {
    Broadcast([focused](Component* c) { c->OnApplicationFocus(focused); });
}
void Engine::BroadcastPause(bool paused) {
    Broadcast([paused](Component* c) { c->OnApplicationPause(paused); });
}
void Engine::BroadcastQuit() {
    Broadcast([](Component* c) { c->OnApplicationQuit(); });
}

}  // namespace carrom
