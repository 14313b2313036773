#pragma once
// PracticePickerUI: the choice of a practice match: against the bot or not, and how strong it
// plays. Play hands the choice to the practice screen and opens it, and remembers it in the
// settings: the picker opens on the last choice.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class Button;
class Dropdown;
class GameObject;
class Toggle;

class PracticePickerUI : public Component {
public:
    Ref<GameObject> root;  // hidden when closed (the picker's own object without one)
    Ref<Toggle> vsBotToggle;
    Ref<Dropdown> difficultyDropdown;  // Easy, Medium, Hard, Expert, Master
    Ref<Button> playButton, backButton;
    std::string practiceScene = "PracticeScene";
    static constexpr const char* VsBotKey = "practice_vs_bot";  // 1 against the bot
    static constexpr const char* LevelKey = "practice_level";   // the Difficulty

    void Open();
    void Close();
    void OnPlay();
    // What the home screen does: the picker when there is one, else self-play at once.
    static void OpenOrPlay(PracticePickerUI* picker, const std::string& practiceScene = "PracticeScene");

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    GameObject* Root() const;
    Subscription _playClicked, _backClicked;
};

}  // namespace carrom
