/*
 * Runs the dialog that chooses a practice match. Opening fills the switch and the dropdown from
 * the stored settings without raising their change events; Play passes the choice to
 * PracticeBotSettings, stores it and loads the practice scene. Awake subscribes the buttons and
 * then hides the dialog, so Open has to come after it.
 */
#include "practice/PracticePickerUI.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Toggle.h"
#include "practice/PracticeBotSettings.h"

namespace carrom {

GameObject* PracticePickerUI::Root() const {
    GameObject* r = root.get();
    return r ? r : gameObject();
}

void PracticePickerUI::Awake() {
    if (Button* b = playButton.get()) _playClicked = b->onClick.Subscribe([this] { OnPlay(); });
    if (Button* b = backButton.get()) _backClicked = b->onClick.Subscribe([this] { Close(); });
    Close();
}

void PracticePickerUI::OnDestroy() {
    _playClicked.Reset();
    _backClicked.Reset();
}

void PracticePickerUI::Open() {
    if (Toggle* t = vsBotToggle.get())
        t->SetIsOnWithoutNotify(Settings::GetInt(VsBotKey, t->isOn() ? 1 : 0) == 1);
    // The widget's current value is the default when nothing is stored. Clamping keeps the index
    // in range, so a stored -1 opens on entry 0.
    if (Dropdown* d = difficultyDropdown.get())
        d->SetValueWithoutNotify(std::clamp(Settings::GetInt(LevelKey, d->value()), 0, kDifficultyCount - 1));
    Root()->SetActive(true);
}
void PracticePickerUI::Close() {
    Root()->SetActive(false);
}

void PracticePickerUI::OnPlay() {
    Toggle* vsBot = vsBotToggle.get();
    // A missing switch counts as self-play, and the level passed is then Hard whatever the
    // dropdown shows; the dropdown's own value is still stored below.
    if (!vsBot || !vsBot->isOn()) {
        PracticeBotSettings::Set(false, Difficulty::Hard);
    } else {
        Dropdown* d = difficultyDropdown.get();
        int level = d ? std::clamp(d->value(), 0, kDifficultyCount - 1) : static_cast<int>(Difficulty::Hard);
        PracticeBotSettings::Set(true, static_cast<Difficulty>(level));
    }
    Settings::SetInt(VsBotKey, PracticeBotSettings::VsBot ? 1 : 0);
    if (Dropdown* d = difficultyDropdown.get())
        Settings::SetInt(LevelKey, std::clamp(d->value(), 0, kDifficultyCount - 1));
    Settings::Save();
    Close();
    SceneManager::LoadScene(practiceScene);
}

void PracticePickerUI::OpenOrPlay(PracticePickerUI* picker, const std::string& practiceScene) {
    if (picker) {
        picker->Open();
        return;
    }
    PracticeBotSettings::Set(false, Difficulty::Hard);
    SceneManager::LoadScene(practiceScene);
}

}  // namespace carrom
