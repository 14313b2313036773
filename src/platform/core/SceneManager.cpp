/*
 * Maps scene names to builder functions and passes load requests on to the Engine, which holds the
 * active scene. The registry and the loaded event are function-local statics, created on first
 * use, so builders can be registered during static initialisation.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace carrom {

std::map<std::string, SceneManager::Builder>& SceneManager::Registry() {
    static std::map<std::string, Builder> registry;
    return registry;
}

// Registering a name again replaces its builder.
void SceneManager::Register(const std::string& name, Builder builder) {
    Registry()[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return Registry().count(name) > 0;
}

// Points into the map. Adding other names leaves the pointer valid, but ClearRegistry does not.
const SceneManager::Builder* SceneManager::FindBuilder(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

void SceneManager::ClearRegistry() {
    Registry().clear();
}

void SceneManager::LoadScene(const std::string& name) {
    Engine::Get().RequestLoad(name, nullptr);
}

// The caller and the request share the operation, so the caller can read progress and set
// allowSceneActivation on it.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    Engine::Get().RequestLoad(name, op);
    return op;
}

std::string SceneManager::ActiveSceneName() {
    return Engine::Get().ActiveScene().name();
}

Event<const std::string&>& SceneManager::sceneLoaded() {
    static Event<const std::string&> ev;
    return ev;
}

}  // namespace carrom
