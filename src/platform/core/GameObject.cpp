/*
 * Keeps the object tree and turns changes in it into component callbacks. A parent owns its
 * children and components, and a scene owns the roots. Attaching, activating and destroying read
 * the flags on each component to decide which callbacks are due, so OnDisable follows only a
 * delivered OnEnable, and OnDestroy only an Awake. Destroy merely marks and queues; the engine
 * later runs the callbacks and frees the object.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace carrom {

GameObject::GameObject(std::string name) : _name(std::move(name)), _transform(this) {}

GameObject::~GameObject() {
    MarkDead();
    // Children first, then components, so that nothing sees a half-dead parent.
    _children.clear();
    // A separate pass, so that coroutines are stopped while all sibling components still exist.
    for (auto& c : _components) c->StopAllCoroutines();
    _components.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = owned.get();
    if (parent) {
        raw->_parent = parent;
        raw->_scene = parent->_scene;
        parent->_children.push_back(std::move(owned));
    } else {
        // SwitchTo installs the new scene before it calls the builder, so roots made by a builder
        // land in the new screen.
        Engine::Get().ActiveScene().AddRoot(std::move(owned));
    }
    return raw;
}

GameObject* GameObject::Find(std::string_view path) {
    // The current screen wins when both scenes hold the path.
    if (auto* g = Engine::Get().ActiveScene().Find(path)) return g;
    return Engine::Get().PersistentScene().Find(path);
}

void GameObject::Destroy(GameObject* object) {
    // The pending flag makes a repeated Destroy do nothing, so an object is queued once.
    if (!object || object->_destroyPending || !object->IsAlive()) return;
    object->MarkDestroyPending();
    Engine::Get().QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (!component || component->_destroyPending || !component->IsAlive()) return;
    component->_destroyPending = true;
    Engine::TouchStructure();
    // Coroutines stop now, while OnDisable and OnDestroy wait until the engine drains its queue.
    component->StopAllCoroutines();
    Engine::Get().QueueDestroy(component);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->_parent)
        if (!g->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    Engine::TouchStructure();
    // The effective state is compared, not the flag: switching on a child under an inactive parent
    // gives false before and after, so no callbacks run.
    bool was = activeInHierarchy();
    _activeSelf = active;
    bool now = activeInHierarchy();
    if (was != now) PropagateActivation(now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    Engine::TouchStructure();
    _components.push_back(std::move(c));
    // On an inactive object Awake is put off until PropagateActivation first reaches the
    // component.
    if (_destroyPending || !activeInHierarchy()) return;
    raw->_awoken = true;
    raw->Awake();
    // Tested afresh because Awake may have disabled or destroyed the component, switched the
    // object off, or already caused OnEnable through SetEnabled.
    if (raw->_enabled && !raw->_enableCalled && !raw->_destroyPending && activeInHierarchy()) {
        raw->_enableCalled = true;
        raw->OnEnable();
    }
}

void GameObject::PropagateActivation(bool nowActive) {
    // Index loops: callbacks may add components or children.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_destroyPending) continue;
        if (nowActive) {
            if (!activeInHierarchy()) return;  // a callback turned us off again
            if (!c->_awoken) {
                c->_awoken = true;
                c->Awake();
            }
            if (c->_enabled && !c->_enableCalled && !c->_destroyPending && activeInHierarchy()) {
                c->_enableCalled = true;
                c->OnEnable();
            }
        } else {
            if (c->_enableCalled) {
                c->_enableCalled = false;
                c->OnDisable();
            }
            // Done for disabled components too, since disabling alone leaves their coroutines
            // running.
            c->StopAllCoroutines();
        }
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        GameObject* ch = _children[i].get();
        // A child that is switched off itself stays inactive whatever its parent does, so its
        // subtree is skipped.
        if (ch->_activeSelf && !ch->_destroyPending) ch->PropagateActivation(nowActive);
    }
}

// Marks the whole subtree at once, so isActiveAndEnabled() turns false for its components
// immediately, although their last callbacks are still to come.
void GameObject::MarkDestroyPending() {
    Engine::TouchStructure();
    _destroyPending = true;
    for (auto& c : _components) {
        c->_destroyPending = true;
        c->StopAllCoroutines();
    }
    for (auto& ch : _children) ch->MarkDestroyPending();
}

void GameObject::RunDestroyCallbacks() {
    Engine::TouchStructure();
    // Two passes: every OnDisable on this object comes before its first OnDestroy, and both finish
    // before the children begin. The flags are cleared on the way, so a second run sends nothing
    // twice.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        c->_destroyPending = true;
        if (c->_enableCalled) {
            c->_enableCalled = false;
            c->OnDisable();
        }
        c->StopAllCoroutines();
    }
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_awoken) {
            c->_awoken = false;
            c->OnDestroy();
        }
    }
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->RunDestroyCallbacks();
    // Marked dead only after the callbacks of the whole subtree; the memory is freed later by the
    // owner.
    MarkDead();
    for (auto& c : _components) c->MarkDead();
}

void GameObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& ch : _children) ch->SetSceneRecursive(scene);
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* cur = this;
    // For "Panel/Title" the first pass looks up "Panel" and leaves "Title", and the second empties
    // the path. An empty path returns this object, and a missing step ends the search with null.
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (auto& ch : cur->_children) {
            // The first match wins among equal names. Skipping dying children lets a replacement
            // of the same name be found in the same frame.
            if (ch->_name == head && !ch->_destroyPending) {
                next = ch.get();
                break;
            }
        }
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    std::string p = _name;
    // Built from the leaf upwards: "Title" becomes "Panel/Title", then "Menu/Panel/Title".
    for (const GameObject* g = _parent; g; g = g->_parent) p = g->_name + "/" + p;
    return p;
}

}  // namespace carrom
