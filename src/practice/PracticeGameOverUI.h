#pragma once
// PracticeGameOverUI: the result panel of a practice match, with both players, the winner's
// badge, and buttons to play again or go home.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticePlayers.h"

namespace carrom {

class Button;
class GameObject;
class PracticePickerUI;
class Sprite;
class Text;

class PracticeGameOverUI : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> resultText;
    PlayerDisplay whiteDisplay, blackDisplay;
    Ref<GameObject> whiteWinnerBadge, blackWinnerBadge;
    Ref<Button> playAgainButton, homeButton;
    std::string homeScene = "MainMenu";
    // Offered by Home while the home screen does not exist in this build.
    Ref<PracticePickerUI> pickerFallback;

    void Show(const std::string& winnerColor, bool vsBot, const std::string& botName,
              const std::shared_ptr<Sprite>& botAvatar);
    void ShowExited(bool vsBot, const std::string& botName, const std::shared_ptr<Sprite>& botAvatar);
    // What Play Again starts: the same opponent and level.
    void SetReplay(bool vsBot, Difficulty level);
    bool IsShown() const;

    void OnPlayAgain();
    void OnHome();

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    bool _replayVsBot = false;
    Difficulty _replayLevel = Difficulty::Hard;
    void Fill(bool vsBot, const std::string& botName, const std::shared_ptr<Sprite>& botAvatar);
    void Hide();
    Subscription _playAgainClicked, _homeClicked;
};

}  // namespace carrom
