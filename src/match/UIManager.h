#pragma once
// UIManager: the players panel of the online board (both names and levels) and the leave
// confirmation. The turn line and the rest of what a state shows belong to the MatchDisplay.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

struct CarromState;
class GameObject;
class Text;

class UIManager : public SingleInstance<UIManager> {
public:
    Ref<Text> myNameText, myLevelText;
    Ref<Text> opponentNameText, opponentLevelText;
    Ref<GameObject> opponentBotBadge;  // shown while the opponent's seat is the server's bot
    Ref<GameObject> leaveConfirmPanel;

    std::string _mySessionId;

    void SetMySessionId(const std::string& id) { _mySessionId = id; }
    void RefreshPlayers(const CarromState& state);

    void OnBackClicked();
    void OnLeaveCancelled();
    void OnLeaveConfirmed();

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    Subscription _back;
};

}  // namespace carrom
