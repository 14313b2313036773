#pragma once
// PracticeGameOverUI: the result panel of a practice match: the result, one line of why, both
// players with their final counts and the queen's holder, the winner's badge, and buttons to
// play again (the same opponent) or go home.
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

// How a match ended, as the panel tells it.
struct MatchSummary {
    int pocketedWhite = 0, totalWhite = 0;
    int pocketedBlack = 0, totalBlack = 0;
    std::string queenHolder;  // "white", "black" or "" (on the board)
    std::string reason;       // the deciding shot's reason code; empty after an exit
    std::string shooter;      // the colour that played the deciding shot
};

class PracticeGameOverUI : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> resultText;
    PlayerDisplay whiteDisplay, blackDisplay;
    Ref<GameObject> whiteWinnerBadge, blackWinnerBadge;
    Ref<Text> reasonText;
    Ref<Text> whiteCountText, blackCountText;
    Ref<Button> playAgainButton, homeButton;
    std::string homeScene = "MainMenu";
    // Offered by Home while the home screen does not exist in this build.
    Ref<PracticePickerUI> pickerFallback;

    void Show(const std::string& winnerColor, bool vsBot, const std::string& botName,
              const std::shared_ptr<Sprite>& botAvatar, const MatchSummary& summary = {});
    void ShowExited(bool vsBot, const std::string& botName, const std::shared_ptr<Sprite>& botAvatar,
                    const MatchSummary& summary = {});
    // The line that says why the match ended, e.g. "The bot pocketed your last coin".
    static std::string ReasonLine(const MatchSummary& summary, bool vsBot);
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
    void Fill(bool vsBot, const std::string& botName, const std::shared_ptr<Sprite>& botAvatar,
              const MatchSummary& summary);
    void Hide();
    Subscription _playAgainClicked, _homeClicked;
};

}  // namespace carrom
