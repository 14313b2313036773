/*
 * Fills and shows the result panel of a practice match and runs its two buttons. Show and
 * ShowExited both go through Fill for the players, coin counts and reason line, and reveal the
 * panel only once everything is set. SetReplay has to come before either of them, because Fill
 * passes the stored level on to the opponent's display. The same stored pair is what Play Again
 * writes back before it reloads the scene.
 */
#include "practice/PracticeGameOverUI.h"

#include <fmt/format.h>

#include "board/BoardVocabulary.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "practice/PracticeCarromRules.h"
#include "practice/PracticePickerUI.h"

namespace carrom {
namespace {
void SetShown(const Ref<GameObject>& g, bool shown) {
    if (GameObject* o = g.get(); o && o->activeSelf() != shown) o->SetActive(shown);
}
}  // namespace

void PracticeGameOverUI::Awake() {
    // The handlers capture this, so OnDestroy drops both subscriptions before the component goes
    // away.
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

// Asks for activity in the hierarchy, so a panel under an inactive parent counts as not shown even
// when its own switch is on.
bool PracticeGameOverUI::IsShown() const {
    GameObject* p = panel.get();
    return p && p->activeInHierarchy();
}

void PracticeGameOverUI::Fill(bool vsBot, const std::string& botName,
                              const std::shared_ptr<Sprite>& botAvatar, const MatchSummary& summary) {
    whiteDisplay.Fill(PracticePlayers::Local());
    blackDisplay.Fill(PracticePlayers::Opponent(vsBot, botName, botAvatar, _replayLevel));
    // Builds a line such as "7 of 9 coins + queen". The suffix needs queenHolder to equal the
    // colour, so an empty holder gives it to neither side.
    auto count = [&](int pocketed, int total, std::string_view color) {
        std::string text = fmt::format("{} of {} coins", pocketed, total);
        if (summary.queenHolder == color) text += " + queen";
        return text;
    };
    if (Text* t = whiteCountText.get())
        t->text = count(summary.pocketedWhite, summary.totalWhite, PieceColors::White);
    if (Text* t = blackCountText.get())
        t->text = count(summary.pocketedBlack, summary.totalBlack, PieceColors::Black);
    if (Text* t = reasonText.get()) t->text = ReasonLine(summary, vsBot);
}

// Words the reason from the deciding shooter's side, who may be the loser. With the bot playing,
// shooter "black" and LoseOpponentCleared, who is "The bot" and other is "your", giving "The bot
// pocketed your last coin". An empty reason means the match was left; an unlisted code gives an
// empty line.
std::string PracticeGameOverUI::ReasonLine(const MatchSummary& summary, bool vsBot) {
    if (summary.reason.empty()) return vsBot ? "You left the match" : "The match was left";
    const bool white = summary.shooter == PieceColors::White;
    // Who played the deciding shot, whose coins it was about, and the other side's.
    const std::string who = white ? (vsBot ? "You" : "White") : (vsBot ? "The bot" : "Black");
    // Only the local player against the bot is addressed as "you"; the bot, and both colours in a
    // two-player match, take "its".
    const std::string own = white && vsBot ? "your" : "its";
    const std::string other = white ? (vsBot ? "the bot's" : "Black's") : (vsBot ? "your" : "White's");
    const std::string_view r = summary.reason;
    if (r == ShotReasons::Win) return fmt::format("{} cleared {} coins with the queen covered", who, own);
    if (r == ShotReasons::WinBothClearedOwnFirst)
        return fmt::format("{} cleared {} coins first, the queen covered", who, own);
    if (r == ShotReasons::LoseOpponentCleared) return fmt::format("{} pocketed {} last coin", who, other);
    if (r == ShotReasons::LoseBothClearedOppFirst)
        return fmt::format("{} pocketed {} last coin before {} own", who, other, own);
    if (r == ShotReasons::LoseBothClearedQueenUnsatisfied)
        return fmt::format("{} cleared the board without covering the queen", who);
    if (r == ShotReasons::LoseClearedWithoutQueen)
        return fmt::format("{} cleared {} coins before covering the queen", who, own);
    return {};
}

void PracticeGameOverUI::Show(const std::string& winnerColor, bool vsBot, const std::string& botName,
                              const std::shared_ptr<Sprite>& botAvatar, const MatchSummary& summary) {
    // Any winner other than white is shown as Black's win, so callers must pass a colour here and
    // use ShowExited for a match without a winner.
    bool whiteWon = winnerColor == PieceColors::White;
    std::string result;
    if (vsBot)
        result = whiteWon ? "You Win!" : botName + " Wins!";
    else
        result = whiteWon ? "White Wins!" : "Black Wins!";
    if (Text* t = resultText.get()) t->text = result;
    Fill(vsBot, botName, botAvatar, summary);
    SetShown(whiteWinnerBadge, whiteWon);
    SetShown(blackWinnerBadge, !whiteWon);
    SetShown(panel, true);
}

void PracticeGameOverUI::ShowExited(bool vsBot, const std::string& botName,
                                    const std::shared_ptr<Sprite>& botAvatar, const MatchSummary& summary) {
    if (Text* t = resultText.get()) t->text = "Practice Ended";
    Fill(vsBot, botName, botAvatar, summary);
    SetShown(whiteWinnerBadge, false);
    SetShown(blackWinnerBadge, false);
    SetShown(panel, true);
}

void PracticeGameOverUI::SetReplay(bool vsBot, Difficulty level) {
    _replayVsBot = vsBot;
    _replayLevel = level;
}

void PracticeGameOverUI::OnPlayAgain() {
    // The choice has to be stored before the load, because the reloaded scene's match manager
    // reads it in its Start.
    PracticeBotSettings::Set(_replayVsBot, _replayLevel);
    SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void PracticeGameOverUI::OnHome() {
    // Without a registered home scene the button opens the picker instead, and does nothing if no
    // picker is assigned.
    if (SceneManager::IsRegistered(homeScene)) {
        SceneManager::LoadScene(homeScene);
        return;
    }
    if (PracticePickerUI* picker = pickerFallback.get()) picker->Open();
}

}  // namespace carrom
