#include "shell/GameRulesPanelUI.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace carrom {

namespace detail {
extern const char* const GameRulesAssetText;  // compiled in from assets/GameRules.txt
}

const char* GameRulesPanelUI::BuiltInRules() {
    return detail::GameRulesAssetText;
}

void GameRulesPanelUI::Awake() {
    Ref<GameRulesPanelUI> self = this;
    if (infoButton)
        infoButton->onClick.Listen([self] {
            if (self) self->Open();
        });
    if (closeCatcher)
        closeCatcher->onClick.Listen([self] {
            if (self) self->Close();
        });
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
