#pragma once
// BlockingPanelUI: a full-screen notice of the boot screen (no network, maintenance) that
// owns the screen while it is up: a title and a message over the loading panel's place.
#include <string>

#include "platform/core/Component.h"

namespace carrom {

class Text;

class BlockingPanelUI : public Component {
public:
    Ref<GameObject> root;  // null: this panel's own object
    Ref<Text> titleText;
    Ref<Text> messageText;

    void Hide();
    bool isShown() const;
    bool WantsUpdate() const override { return false; }

protected:
    void ShowTexts(const std::string& title, const std::string& message);
    GameObject* Target() const;
};

// Shown while the service is down for maintenance.
class MaintenancePanelUI : public BlockingPanelUI {
public:
    std::string title = "Under Maintenance";
    std::string defaultMessage = "The game is temporarily under maintenance. Please try again shortly.";

    // An empty message shows the default one.
    void Show(const std::string& message);
};

// Shown while the device has no way to the internet.
class NoNetworkPanelUI : public BlockingPanelUI {
public:
    std::string title = "No Internet Connection";
    std::string message = "Please check your connection. We'll keep trying automatically.";

    void Show();
};

}  // namespace carrom
