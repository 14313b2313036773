#pragma once
// ForceUpdatePanelUI: the blocking notice shown when this version is older than the server
// allows. There is no way past it. Its button updates in the app where that is possible
// (Android, a package announced, an update screen configured), else opens the store page.
#include <string>

#include "account/AppConfigDto.h"
#include "platform/core/Component.h"

namespace carrom {

class Button;
class Text;
class UpdatePanelUI;

class ForceUpdatePanelUI : public Component {
public:
    Ref<GameObject> root;  // null: this panel's own object
    Ref<Text> titleText;
    Ref<Text> messageText;
    Ref<Button> updateButton;         // wired to OnUpdateClicked by the screen that builds the panel
    Ref<UpdatePanelUI> updateScreen;  // the in-app update screen, where the build has one
    std::string defaultMessage = "A new version of the game is available. Please update to continue playing.";

    void Show(const AppConfigDto& config, const std::string& message);
    bool isShown() const;
    const AppConfigDto& config() const { return _config; }

    // What the update button does.
    void OnUpdateClicked();
    bool InAppUpdatePossible() const;

    bool WantsUpdate() const override { return false; }

private:
    void ShowUpdateScreen();
    void OpenStore();
    GameObject* Target() const;
    AppConfigDto _config;
};

}  // namespace carrom
