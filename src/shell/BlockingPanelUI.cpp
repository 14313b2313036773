/*
 * Writes a notice's texts and then activates its object; both panels share that path and differ
 * only in where the message comes from.
 */
#include "shell/BlockingPanelUI.h"

#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

GameObject* BlockingPanelUI::Target() const {
    return root ? root.get() : gameObject();
}

void BlockingPanelUI::ShowTexts(const std::string& title, const std::string& message) {
    if (titleText) titleText->text = title;
    if (messageText) {
        messageText->text = message;
        // Fitted after the assignment, since the height depends on the new text.
        UIKit::FitHeight(messageText.get(), 60);
    }
    Target()->SetActive(true);
}

void BlockingPanelUI::Hide() {
    Target()->SetActive(false);
}

// False as well while a parent object is inactive.
bool BlockingPanelUI::isShown() const {
    return Target()->activeInHierarchy();
}

void MaintenancePanelUI::Show(const std::string& message) {
    ShowTexts(title, message.empty() ? defaultMessage : message);
}

void NoNetworkPanelUI::Show() {
    ShowTexts(title, message);
}

}  // namespace carrom
