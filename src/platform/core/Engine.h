#pragma once
// Engine: owns the screens and runs one frame in the fixed order of the main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/SceneManager.h"

namespace carrom {

class Component;
class GameObject;
class Scene;

class Engine {
public:
    static Engine& Get();

    // Hooks filled in by the platform layers that exist in this program.
    std::function<void()> onInput;              // OS events and input, first in the frame
    std::function<void(double)> onPhysicsStep;  // one physics step of the given length
    std::function<void()> onRender;

    // Runs one frame of `realDt` seconds of real time.
    void Frame(double realDt);

    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }
    Scene* BuildingScene() { return _building ? _active.get() : nullptr; }

    // Drops every object and pending load; clocks reset (tests, shutdown).
    void Reset();
    // Switches screens now (the engine's end-of-frame step; tests may call it directly).
    void SwitchTo(const std::string& name);

    // Sends an application event to every active component.
    void BroadcastFocus(bool focused);
    void BroadcastPause(bool paused);
    void BroadcastQuit();

    std::uint64_t frameCount() const { return _frame; }
    int fixedStepsLastFrame() const { return _fixedStepsLastFrame; }

    // Any change to which components are active (creation, activation, enabling,
    // destruction, reparenting, screen switches) calls this so the frame rebuilds its list.
    static void TouchStructure() { ++_structureVersion; }

    // Engine internals used by GameObject and SceneManager.
    void QueueDestroy(GameObject* object);
    void QueueDestroy(Component* component);
    void RequestLoad(const std::string& name, std::shared_ptr<AsyncOperation> op);
    std::shared_ptr<AsyncOperation> PendingLoad() const { return _pendingOp; }

private:
    Engine();
    void StartPending();
    // The active components, rebuilt only when the structure changed; copied into a
    // per-depth buffer so that callbacks may change the structure while it is walked.
    const std::vector<Component*>& Snapshot(int depth);
    void CollectActive(std::vector<Component*>& out);
    void CollectActive(GameObject* g, std::vector<Component*>& out);
    template <typename F>
    void ForEachActive(F&& fn);
    template <typename F>
    void Broadcast(F&& fn);
    void EndOfFrame();
    void DestroyQueued();
    void AdvanceAsyncLoad();

    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _persistent;
    std::vector<Ref<GameObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;
    std::string _pendingLoad;
    std::shared_ptr<AsyncOperation> _pendingOp;
    std::vector<Component*> _activeList;
    std::uint64_t _activeListVersion = ~0ull;
    std::vector<std::vector<Component*>> _snapshots;
    int _snapshotDepth = 0;
    static inline std::uint64_t _structureVersion = 0;
    double _fixedAccumulator = 0;
    std::uint64_t _frame = 0;
    int _fixedStepsLastFrame = 0;
    bool _building = false;
};

}  // namespace carrom
