#include "practice/PracticeHud.h"

#include "match/ReplayControl.h"
#include "platform/core/GameObject.h"
#include "platform/ui/BackKey.h"
#include "practice/PracticeMatchManager.h"

namespace carrom {

void PracticeHud::OnEnable() {
    _back = BackKey::onBack().Subscribe([] {
        PracticeMatchManager* match = PracticeMatchManager::Instance;
        if (!match || match->IsMatchOver()) return;
        // An open replay is closed first: it covers the board the leave question asks about.
        if (ReplayControl* replay = match->replay.get(); replay && replay->IsOpen()) {
            replay->Cancel();
            return;
        }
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
