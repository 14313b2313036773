#pragma once
// UIManager: the players panel of the online board (both names and levels), the back button and
// the leave confirmation. The turn line and the rest of what a state shows belong to the
// MatchDisplay. Leaving works while a line is down too (a reconnection is given up at once); once
// the match is over the back button is disabled and the game-over panel is the way out.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

struct CarromState;
class Button;
class GameObject;
class Text;

class UIManager : public SingleInstance<UIManager> {
public:
    Ref<Text> myNameText, myLevelText;
    Ref<Text> opponentNameText, opponentLevelText;
    Ref<GameObject> opponentBotBadge;  // shown while the opponent's seat is the server's bot
    Ref<GameObject> leaveConfirmPanel;
    Ref<Button> backButton;
    static constexpr float DisabledBackAlpha = 0.45f;

    std::string _mySessionId;

    void SetMySessionId(const std::string& id) { _mySessionId = id; }
    void RefreshPlayers(const CarromState& state);

    // Nothing is left to leave: the back button is disabled and the leave question closes.
    void SetMatchOver();

    void OnBackClicked();
    void OnLeaveCancelled();
    void OnLeaveConfirmed();

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    Subscription _back;
    bool _matchOver = false;
};

}  // namespace carrom
