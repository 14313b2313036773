#include "match/UIManager.h"

#include <cmath>

#include "match/CarromState.h"
#include "match/NetManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace carrom {

void UIManager::SetTurnText(const std::string& text) {
    if (Text* t = turnText.get()) t->text = text;
}

void UIManager::RefreshPlayers(const CarromState& state) {
    if (_mySessionId.empty()) return;
    for (const auto& [sid, p] : state.players) {
        bool mine = sid == _mySessionId;
        std::string level = "Lv " + std::to_string(static_cast<int>(std::nearbyint(p.level)));
        if (Text* t = (mine ? myNameText : opponentNameText).get()) t->text = p.username;
        if (Text* t = (mine ? myLevelText : opponentLevelText).get()) t->text = level;
    }
}

void UIManager::OnBackClicked() {
    if (GameObject* p = leaveConfirmPanel.get()) p->SetActive(true);
}

void UIManager::OnLeaveCancelled() {
    if (GameObject* p = leaveConfirmPanel.get()) p->SetActive(false);
}

void UIManager::OnLeaveConfirmed() {
    if (GameObject* p = leaveConfirmPanel.get()) p->SetActive(false);
    if (NetManager::Instance) NetManager::Instance->SendQuitRequest();
}

}  // namespace carrom
