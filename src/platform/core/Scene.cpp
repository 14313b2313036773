/*
 * Keeps the list of root objects that a scene owns and looks objects up by name path. Moving a
 * tree between scenes means taking its root out of one list and adding it to another, with
 * ownership held by the caller in between. Both changes call Engine::TouchStructure first.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace carrom {

Scene::~Scene() = default;

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
    Engine::TouchStructure();
    object->_parent = nullptr;
    object->SetSceneRecursive(this);
    _roots.push_back(std::move(object));
}

// Returns null when the object is not a root here. The taken object's _scene is unchanged until
// AddRoot resets it.
std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* object) {
    Engine::TouchStructure();
    for (auto it = _roots.begin(); it != _roots.end(); ++it) {
        if (it->get() == object) {
            auto owned = std::move(*it);
            _roots.erase(it);
            return owned;
        }
    }
    return nullptr;
}

GameObject* Scene::FindRoot(std::string_view name) const {
    // Skipping doomed roots lets a replacement with the same name be found in the same frame.
    for (auto& r : _roots)
        if (r->name() == name && !r->IsDestroyPending()) return r.get();
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    // For "Menu/Panel/Title" the root is "Menu" and FindChild gets "Panel/Title". Without a slash,
    // substr takes the whole path.
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return root->FindChild(path.substr(slash + 1));
}

// A child is accepted too: the climb to its root means the whole tree moves.
void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->parent()) object = object->parent();
    Engine& e = Engine::Get();
    if (object->scene() == &e.PersistentScene()) return;
    Scene* from = object->scene();
    if (!from) return;
    auto owned = from->TakeRoot(object);
    if (owned) e.PersistentScene().AddRoot(std::move(owned));
}

}  // namespace carrom
