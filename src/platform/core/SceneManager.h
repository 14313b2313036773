#pragma once
// SceneManager: screens built by code registered under their names; loads switch at the
// end of the frame, background loads hold at 0.9 until activation is allowed.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Event.h"

namespace carrom {

struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::string ActiveSceneName();
    static Event<const std::string&>& sceneLoaded();

    // Engine side.
    static const Builder* FindBuilder(const std::string& name);
    static void ClearRegistry();

private:
    static std::map<std::string, Builder>& Registry();
};

}  // namespace carrom
