#pragma once
// Component: behaviour attached to a GameObject, with the engine's lifecycle callbacks.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
struct PointerEventData;

using CoroutineId = std::uint64_t;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform& transform() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Binds a task to this component: it stops when the component is destroyed or its
    // object deactivated (disabling the component alone does not stop it).
    CoroutineId StartCoroutine(Task<> task);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();
    size_t RunningCoroutines();

    template <typename T>
    T* GetComponent() const;

    // Lifecycle, in the engine's order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    // Which lifecycle callbacks a component wants every frame; lets the loop skip the rest.
    virtual bool WantsUpdate() const { return true; }

private:
    friend class GameObject;
    friend class Engine;
    struct Running {
        CoroutineId id;
        Task<> task;
    };
    void PruneCoroutines();

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _destroyPending = false;
    std::vector<Running> _coroutines;
    CoroutineId _nextCoroutine = 0;
};

}  // namespace carrom

// GetComponent<T> needs the full GameObject; every user of Component.h gets it.
#include "platform/core/GameObject.h"
