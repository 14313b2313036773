#include "match/UIManager.h"

#include <cmath>

#include "match/CarromState.h"
#include "match/MatchChatUI.h"
#include "match/NetManager.h"
#include "match/ReplayControl.h"
#include "platform/core/GameObject.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace carrom {

void UIManager::Awake() {
    if (!ClaimInstance(false)) return;
    // The back key closes the chat popup, an open replay or the leave question, else asks it.
    _back = BackKey::onBack().Subscribe([this] {
        GameObject* panel = leaveConfirmPanel.get();
        if (MatchChatUI::Instance && MatchChatUI::Instance->IsOpen())
            MatchChatUI::Instance->Close();
        else if (ReplayControl::Instance && ReplayControl::Instance->IsOpen())
            ReplayControl::Instance->Cancel();
        else if (panel && panel->activeSelf())
            OnLeaveCancelled();
        else
            OnBackClicked();
    });
}

void UIManager::OnDestroy() {
    _back.Reset();
    ReleaseInstance();
}

void UIManager::RefreshPlayers(const CarromState& state) {
    if (_mySessionId.empty()) return;
    for (const auto& [sid, p] : state.players) {
        bool mine = sid == _mySessionId;
        std::string level = "Lv " + std::to_string(static_cast<int>(std::nearbyint(p.level)));
        if (Text* t = (mine ? myNameText : opponentNameText).get()) t->text = p.username;
        if (Text* t = (mine ? myLevelText : opponentLevelText).get()) t->text = level;
        if (GameObject* badge = opponentBotBadge.get(); badge && !mine && badge->activeSelf() != p.isBot)
            badge->SetActive(p.isBot);
    }
}

void UIManager::SetMatchOver() {
    _matchOver = true;
    if (Button* b = backButton.get()) {
        b->interactable = false;
        // The kit's disabled tint leaves the icon white: the whole button fades.
        auto* group = b->GetComponent<CanvasGroup>();
        if (!group) group = b->gameObject()->AddComponent<CanvasGroup>();
        group->alpha = DisabledBackAlpha;
    }
    OnLeaveCancelled();
}

void UIManager::OnBackClicked() {
    if (_matchOver) return;
    if (GameObject* p = leaveConfirmPanel.get()) p->SetActive(true);
}

void UIManager::OnLeaveCancelled() {
    if (GameObject* p = leaveConfirmPanel.get()) p->SetActive(false);
}

void UIManager::OnLeaveConfirmed() {
    if (GameObject* p = leaveConfirmPanel.get()) p->SetActive(false);
    NetManager* net = NetManager::Instance;
    if (!net || _matchOver) return;
    // With the line down there is no room to tell: giving up stops the way back and goes to the
    // menu; the seat the server holds runs out and counts as the loss.
    if (net->Reconnecting())
        net->LeaveRoom();
    else
        net->SendQuitRequest();
}

}  // namespace carrom
