/*
 * Wires the info button and the close catcher to opening and closing the rules panel, and fills in
 * the built-in text where none was set.
 */
#include "shell/GameRulesPanelUI.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

namespace detail {
extern const char* const GameRulesAssetText;  // compiled in from assets/GameRules.txt
}

const char* GameRulesPanelUI::BuiltInRules() {
    return detail::GameRulesAssetText;
}

void GameRulesPanelUI::Awake() {
    UIKit::OnClick(infoButton, this, &GameRulesPanelUI::Open);
    UIKit::OnClick(closeCatcher, this, &GameRulesPanelUI::Close);
    // A text already present on the label is kept; only an empty one is filled.
    if (rulesText && rulesText->text.empty()) rulesText->text = BuiltInRules();
    Close();
}

void GameRulesPanelUI::Open() {
    if (root) root->SetActive(true);
}

void GameRulesPanelUI::Close() {
    if (root) root->SetActive(false);
}

bool GameRulesPanelUI::isOpen() const {
    return root && root->activeSelf();
}

}  // namespace carrom
