#include "practice/PracticeHud.h"

#include "platform/core/GameObject.h"
#include "platform/ui/BackKey.h"
#include "practice/PracticeMatchManager.h"

namespace carrom {

void PracticeHud::OnEnable() {
    _back = BackKey::onBack().Subscribe([] {
        PracticeMatchManager* match = PracticeMatchManager::Instance;
        if (!match || match->IsMatchOver()) return;
        GameObject* panel = match->exitConfirmPanel.get();
        if (panel && panel->activeSelf())
            match->OnExitCancelled();
        else
            match->OnExitClicked();
    });
}

void PracticeHud::OnDisable() {
    _back.Reset();
}

}  // namespace carrom
