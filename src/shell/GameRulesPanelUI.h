#pragma once
// GameRulesPanelUI: the rules of the game over the home screen. The info button opens it;
// a press anywhere on the close catcher closes it; it starts closed.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class Button;
class GameObject;
class Text;

class GameRulesPanelUI : public Component {
public:
    Ref<Button> infoButton;
    Ref<GameObject> root;      // shown while open
    Ref<Button> closeCatcher;  // covers the whole panel
    Ref<Text> rulesText;

    void Open();
    void Close();
    bool isOpen() const;

    void Awake() override;
    bool WantsUpdate() const override { return false; }

    // The rules text built into the program.
    static const char* BuiltInRules();
};

}  // namespace carrom
