#pragma once
// Scene look-ups the board components share: by name anywhere in the open screen, and by tag.
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace carrom {

class GameObject;

// First object with this name in the active screen (depth first), inactive ones included.
GameObject* FindObjectByName(std::string_view name);
// Every object carrying the tag in the active screen, in creation order.
std::vector<GameObject*> FindObjectsWithTag(std::string_view tag, bool includeInactive = false);
GameObject* FindObjectWithTag(std::string_view tag, bool includeInactive = false);
// True when `object` is `root` or lies below it.
bool IsUnder(const GameObject* object, const GameObject* root);

// The first component of type T in the active screen, inactive objects included.
template <typename T>
T* FindComponentInScene() {
    for (auto& root : Engine::Get().ActiveScene().roots()) {
        if (root->IsDestroyPending()) continue;
        auto all = root->template GetComponentsInChildren<T>(true);
        if (!all.empty()) return all.front();
    }
    return nullptr;
}

}  // namespace carrom
