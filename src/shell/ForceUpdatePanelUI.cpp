/*
 * Shows the update notice and routes its button either to the in-app update screen or to the store
 * page. Show keeps a copy of the config, and the later click reads its addresses from there, so
 * Show must come before any click.
 */
#include "shell/ForceUpdatePanelUI.h"

#include "platform/core/Log.h"
#include "platform/device/AndroidBridge.h"
#include "platform/device/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "shell/UpdatePanelUI.h"

namespace carrom {

GameObject* ForceUpdatePanelUI::Target() const {
    return root ? root.get() : gameObject();
}

void ForceUpdatePanelUI::Show(const AppConfigDto& config, const std::string& message) {
    _config = config;
    if (titleText) titleText->text = "Update Required";
    if (messageText) {
        messageText->text = message.empty() ? defaultMessage : message;
        UIKit::FitHeight(messageText.get(), 60);
    }
    Target()->SetActive(true);
}

bool ForceUpdatePanelUI::isShown() const {
    return Target()->activeInHierarchy();
}

bool ForceUpdatePanelUI::InAppUpdatePossible() const {
    return AndroidBridge::Get().IsAndroid() && !_config.apkUrl.empty() && updateScreen;
}

void ForceUpdatePanelUI::OnUpdateClicked() {
    // The in-app way wins when both are possible. With neither that nor a store address, the click
    // does nothing.
    if (InAppUpdatePossible())
        ShowUpdateScreen();
    else if (!_config.storeUrl.empty())
        OpenStore();
}

void ForceUpdatePanelUI::ShowUpdateScreen() {
    Target()->SetActive(false);
    // Needs no null test, because InAppUpdatePossible has already required updateScreen.
    updateScreen->Show(_config);
}

// The store page in the desktop's browser.
void ForceUpdatePanelUI::OpenStore() {
    OpResult opened = UrlOpener::Open(_config.storeUrl);
    // A failed opening is only logged; the notice stays up, so the button can be pressed again.
    if (!opened.ok) Log::Warning("[LoadingUI] Couldn't open the store page: {}", opened.message);
}

}  // namespace carrom
