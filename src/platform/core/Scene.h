#pragma once
// Scene: one screen's root objects. The persistent scene holds DontDestroyOnLoad objects.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace carrom {

class GameObject;
class Scene;
void DontDestroyOnLoad(GameObject* object);

class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    const std::string& name() const { return _name; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return _roots; }
    GameObject* FindRoot(std::string_view name) const;
    GameObject* Find(std::string_view path) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    friend void DontDestroyOnLoad(GameObject*);
    void AddRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> TakeRoot(GameObject* object);

    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

// Moves a root object (with its children) into the persistent scene.
void DontDestroyOnLoad(GameObject* object);

}  // namespace carrom
