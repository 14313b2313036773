/*
 * Creates the missing app-wide objects and leaves existing ones alone, so a repeated call makes no
 * second account client.
 */
#include "shell/ShellServices.h"

#include "account/AuthManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "shell/ConfirmDialog.h"
#include "shell/KeepAwake.h"
#include "shell/LoadingOverlay.h"

namespace carrom {

void EnsureShellServices() {
    if (!AuthManager::Instance) GameObject::Create("AuthManager")->AddComponent<AuthManager>();
    ConfirmDialog::Ensure();
    LoadingOverlay::Ensure();
    // Found by name, so the name here and in Create must match.
    if (!GameObject::Find("KeepAwake")) {
        GameObject* awake = GameObject::Create("KeepAwake");
        DontDestroyOnLoad(awake);
        awake->AddComponent<KeepAwake>();
    }
}

}  // namespace carrom
