/*
 * Walks the active scene depth first, parents before children, and lets a callback decide when to
 * stop. The name and tag searches differ only in that callback and in whether inactive objects are
 * visited.
 */
#include "board/SceneQuery.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace carrom {
namespace {

template <typename Fn>
bool Walk(GameObject* g, bool includeInactive, Fn& fn) {
    // Skipping an object skips its whole subtree, so a child that is active itself is not found
    // under an inactive parent unless inactive ones are included. Here false means "keep
    // searching", not failure.
    if (g->IsDestroyPending() || (!includeInactive && !g->activeSelf())) return false;
    if (fn(g)) return true;
    for (auto& child : g->children())
        if (Walk(child.get(), includeInactive, fn)) return true;
    return false;
}

template <typename Fn>
void WalkScene(bool includeInactive, Fn fn) {
    for (auto& root : Engine::Get().ActiveScene().roots())
        if (Walk(root.get(), includeInactive, fn)) return;
}

}  // namespace

GameObject* FindObjectByName(std::string_view name) {
    GameObject* found = nullptr;
    WalkScene(true, [&](GameObject* g) {
        if (g->name() != name) return false;
        found = g;
        return true;
    });
    return found;
}

std::vector<GameObject*> FindObjectsWithTag(std::string_view tag, bool includeInactive) {
    std::vector<GameObject*> out;
    WalkScene(includeInactive, [&](GameObject* g) {
        if (g->tag == tag) out.push_back(g);
        // Returning false after a match keeps the walk going, so later matches are collected too.
        return false;
    });
    return out;
}

GameObject* FindObjectWithTag(std::string_view tag, bool includeInactive) {
    GameObject* found = nullptr;
    WalkScene(includeInactive, [&](GameObject* g) {
        if (g->tag != tag) return false;
        found = g;
        return true;
    });
    return found;
}

bool IsUnder(const GameObject* object, const GameObject* root) {
    for (const GameObject* g = object; g; g = g->parent())
        if (g == root) return true;
    return false;
}

}  // namespace carrom
