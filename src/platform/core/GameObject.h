/*
 * Declares a tree node that owns its components and child nodes through unique_ptr and points back
 * to its parent and scene with raw pointers. Component lookups are templates that use dynamic_cast
 * over the component list, and the parent and child variants build on that same lookup by walking
 * the tree. Components waiting to be destroyed stay in the list but no longer match. Pointers
 * handed out by these methods are borrowed, so callers must not delete them.
 */
#pragma once
// GameObject: a named node of a screen, with a transform, components and children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace carrom {

// A forward declaration is enough here, and Scene.h includes this header, so including it back
// would form a cycle.
class Scene;

class GameObject : public Object {
public:
    // Creates an object in the active screen (or under `parent`).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Looks up a path of names joined by "/" from the roots of the active screen, then of
    // the persistent objects.
    static GameObject* Find(std::string_view path);
    // Destroys at the end of the frame (OnDisable, then OnDestroy for each component).
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);

    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    std::string tag;
    int layer = 0;  // 0..31

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    GameObject* parent() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return _children; }
    Scene* scene() const { return _scene; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // The object still exists while this is true, but Scene::FindRoot already passes over it.
    bool IsDestroyPending() const { return _destroyPending; }

    // Builds the component from args and hands ownership to Attach. The raw pointer is taken first
    // because the move leaves c empty.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Returns the first match in list order, or null. The cast also accepts classes derived from
    // T, and activation is not checked.
    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) return t;
        return nullptr;
    }
    // The search starts at this object itself, then climbs until a parent is null.
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->_parent)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        std::vector<T*> all;
        CollectInChildren(all, includeInactive, true);
        return all.empty() ? nullptr : all.front();
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> all;
        CollectInChildren(all, includeInactive, false);
        return all;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Child lookup by path relative to this object.
    GameObject* FindChild(std::string_view path) const;
    // Path from the root, names joined by "/".
    std::string Path() const;

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class SceneManager;

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    // Walks depth first, parent before children, and takes at most one match per object. Without
    // includeInactive, an inactive object ends the walk for its whole subtree. With firstOnly, a
    // match under the first child wins over one on the second child itself.
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
        if (!includeInactive && !activeInHierarchy()) return;
        if (auto* t = GetComponent<T>()) {
            out.push_back(t);
            if (firstOnly) return;
        }
        for (auto& ch : _children) {
            ch->CollectInChildren(out, includeInactive, firstOnly);
            // A match found deeper down must also stop the loops of the callers above it.
            if (firstOnly && !out.empty()) return;
        }
    }
    void PropagateActivation(bool nowActive);
    void MarkDestroyPending();
    void RunDestroyCallbacks();
    void SetSceneRecursive(Scene* scene);

    std::string _name;
    Transform _transform;
    // Not owned; null for a root, as Scene::AddRoot sets it.
    GameObject* _parent = nullptr;
    Scene* _scene = nullptr;
    // Members are destroyed in reverse order of declaration, so components go before children, and
    // _transform outlives both.
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _destroyPending = false;
};

// Defined here because the body needs the complete GameObject. A component with no object yet gets
// null.
template <typename T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

}  // namespace carrom
