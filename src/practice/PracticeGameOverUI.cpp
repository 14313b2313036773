#include "practice/PracticeGameOverUI.h"

#include "board/BoardVocabulary.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "practice/PracticePickerUI.h"

namespace carrom {
namespace {
void SetShown(const Ref<GameObject>& g, bool shown) {
    if (GameObject* o = g.get(); o && o->activeSelf() != shown) o->SetActive(shown);
}
}  // namespace

void PracticeGameOverUI::Awake() {
    if (Button* b = playAgainButton.get())
        _playAgainClicked = b->onClick.Subscribe([this] { OnPlayAgain(); });
    if (Button* b = homeButton.get()) _homeClicked = b->onClick.Subscribe([this] { OnHome(); });
    Hide();
    SetShown(whiteWinnerBadge, false);
    SetShown(blackWinnerBadge, false);
}

void PracticeGameOverUI::OnDestroy() {
    _playAgainClicked.Reset();
    _homeClicked.Reset();
}

void PracticeGameOverUI::Hide() {
    SetShown(panel, false);
}

bool PracticeGameOverUI::IsShown() const {
    GameObject* p = panel.get();
    return p && p->activeInHierarchy();
}

void PracticeGameOverUI::Fill(bool vsBot, const std::string& botName,
                              const std::shared_ptr<Sprite>& botAvatar) {
    whiteDisplay.Fill(PracticePlayers::Local());
    blackDisplay.Fill(PracticePlayers::Opponent(vsBot, botName, botAvatar));
}

void PracticeGameOverUI::Show(const std::string& winnerColor, bool vsBot, const std::string& botName,
                              const std::shared_ptr<Sprite>& botAvatar) {
    bool whiteWon = winnerColor == PieceColors::White;
    std::string result;
    if (vsBot)
        result = whiteWon ? "You Win!" : botName + " Wins!";
    else
        result = whiteWon ? "White Wins!" : "Black Wins!";
    if (Text* t = resultText.get()) t->text = result;
    Fill(vsBot, botName, botAvatar);
    SetShown(whiteWinnerBadge, whiteWon);
    SetShown(blackWinnerBadge, !whiteWon);
    SetShown(panel, true);
}

void PracticeGameOverUI::ShowExited(bool vsBot, const std::string& botName,
                                    const std::shared_ptr<Sprite>& botAvatar) {
    if (Text* t = resultText.get()) t->text = "Practice Ended";
    Fill(vsBot, botName, botAvatar);
    SetShown(whiteWinnerBadge, false);
    SetShown(blackWinnerBadge, false);
    SetShown(panel, true);
}

void PracticeGameOverUI::SetReplay(bool vsBot, Difficulty level) {
    _replayVsBot = vsBot;
    _replayLevel = level;
}

void PracticeGameOverUI::OnPlayAgain() {
    PracticeBotSettings::Set(_replayVsBot, _replayLevel);
    SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void PracticeGameOverUI::OnHome() {
    if (SceneManager::IsRegistered(homeScene)) {
        SceneManager::LoadScene(homeScene);
        return;
    }
    if (PracticePickerUI* picker = pickerFallback.get()) picker->Open();
}

}  // namespace carrom
