#pragma once
// SingleInstance<T>: the process-wide single-instance pattern. The first copy claims
// `Instance` in Awake; a later copy destroys its object at once.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace carrom {

template <typename T>
class SingleInstance : public Component {
public:
    static inline T* Instance = nullptr;

protected:
    // Returns false for a duplicate, which is then being destroyed.
    bool ClaimInstance(bool persistent = true) {
        if (Instance && Instance != static_cast<T*>(this)) {
            _duplicate = true;
            GameObject::Destroy(gameObject());
            return false;
        }
        Instance = static_cast<T*>(this);
        if (persistent) DontDestroyOnLoad(gameObject());
        return true;
    }
    void ReleaseInstance() {
        if (Instance == static_cast<T*>(this)) Instance = nullptr;
    }
    bool IsDuplicate() const { return _duplicate; }

private:
    bool _duplicate = false;
};

}  // namespace carrom
