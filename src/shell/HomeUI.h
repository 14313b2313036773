#pragma once
// HomeUI: the home screen's controller. A profile header over the home panel with the game
// modes, two room-tier panels, and the friends, equipment and settings panels behind a
// bottom navigation bar; it starts practice and bot matches and handles log-out and
// account deletion.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"
#include "platform/render/Color.h"

namespace carrom {

class Button;
class GameObject;
class Graphic;
class PlayerAvatarView;
class PracticePickerUI;
class Sprite;
class Text;

class HomeUI : public Component {
public:
    enum class Panel { Home = 0, Tier1 = 1, Tier2 = 2, Friends = 3, Equipment = 4, Settings = 5 };

    std::string practiceSceneName = "PracticeScene";
    std::string loginSceneName = "Login";
    Color selectedColor{1, 1, 1, 1};  // navigation icon of the panel shown
    Color dimColor{1, 1, 1, 0.4f};    // the other navigation icons

    // Panels by `Panel`; a missing one leaves its buttons doing nothing.
    Ref<GameObject> homePanel, tier1Panel, tier2Panel, friendsPanel, equipmentPanel, settingsPanel;
    Ref<GameObject> navigationBar;
    Ref<Graphic> homeIcon, friendsIcon, equipmentIcon, settingsIcon;

    // Profile header.
    Ref<PlayerAvatarView> profileImage;
    Ref<Text> usernameText, levelText, coinsText, gemsText, tierText;
    std::shared_ptr<Sprite> placeholderAvatar;

    // Panels other screens add: each opens its panel; unset, the button does nothing.
    std::function<void()> openProfilePanel, openInvoicePanel, openWithdrawPanel, openReferAndEarnPanel;
    // Starts a match against the server's bot; the button is hidden while it is unset.
    std::function<void()> joinBot;
    Ref<PracticePickerUI> practicePicker;  // optional: without it practice is self-play at once
    // Buttons whose panel or service may be missing: disabled (or, for the bot, hidden) then.
    Ref<Button> profileButton, sendInvoiceButton, withdrawButton, referAndEarnButton, friendsButton,
        equipmentButton, playVsBotButton;

    void Show(Panel panel);
    Panel shown() const { return _shown; }
    void SetProfile(const std::string& username, std::int32_t level, std::shared_ptr<Sprite> avatar);

    void OnProfileClicked();
    void OnSendInvoiceClicked();
    void OnWithdrawClicked();
    void OnReferAndEarnClicked();
    void OnGameMode1Clicked();
    void OnGameMode2Clicked();
    void OnPlayVsBotClicked();
    void OnPracticeClicked();
    void OnBackToHomeClicked();
    void OnHomeClicked();
    void OnFriendsClicked();
    void OnEquipmentClicked();
    void OnSettingsClicked();
    void OnLogoutClicked();
    void OnDeactivateAccountClicked();

    // The device's back key: a side panel goes back to the home panel, the picker closes.
    void OnBack();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    Ref<GameObject>& PanelRef(Panel panel);
    void RefreshHeader();
    void ShowWallet(std::int32_t coins, std::int32_t gems);
    void SignOutToLogin();
    Task<> DeactivateAccount();

    Panel _shown = Panel::Home;
    Subscription _profileChanged, _walletChanged, _back;
    bool _deleting = false;
};

}  // namespace carrom
