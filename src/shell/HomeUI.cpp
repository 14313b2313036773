/*
 * Runs the home screen: it fills the profile header, switches between panels and carries out
 * log-out and account deletion. Start sets which buttons are usable and subscribes to profile and
 * wallet changes, which then keep the header current. Panel changes go through Show, which records
 * the visible panel in _shown for the back key. Log-out and a successful deletion share
 * SignOutToLogin.
 */
#include "shell/HomeUI.h"

#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "account/PlayerAvatarView.h"
#include "account/PlayerTier.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "practice/PracticePickerUI.h"
#include "shell/ConfirmDialog.h"
#include "shell/LoadingOverlay.h"
#include "social/PresenceManager.h"

namespace carrom {

// ---- Start and profile header ----

void HomeUI::Start() {
    // Availability is read once, so the callbacks and panels must be assigned before Start runs; a
    // button without one stays visible but cannot be pressed.
    auto enable = [](const Ref<Button>& button, bool available) {
        if (button) button->interactable = available;
    };
    enable(profileButton, static_cast<bool>(openProfilePanel));
    enable(sendInvoiceButton, static_cast<bool>(openInvoicePanel));
    enable(withdrawButton, static_cast<bool>(openWithdrawPanel));
    enable(referAndEarnButton, static_cast<bool>(openReferAndEarnPanel));
    enable(friendsButton, static_cast<bool>(friendsPanel));
    enable(equipmentButton, static_cast<bool>(equipmentPanel));
    // Unlike the buttons above, this one is hidden altogether when it has no action.
    if (playVsBotButton) playVsBotButton->gameObject()->SetActive(static_cast<bool>(joinBot));
    Show(Panel::Home);
    // The signed-in player joins the presence room here, each time the home screen starts.
    if (PresenceManager* presence = PresenceManager::Instance) Spawn(presence->Connect());
    if (AuthManager* auth = AuthManager::Instance) {
        // Shows the values already known; the subscriptions below only report later changes.
        RefreshHeader();
        Ref<HomeUI> self = this;
        _profileChanged = auth->OnProfileChanged.Subscribe([self] {
            // Tested on each call so that a notification arriving after the screen is gone does
            // nothing.
            if (self) self->RefreshHeader();
        });
        _walletChanged = auth->OnWalletChanged.Subscribe([self](std::int32_t coins, std::int32_t gems) {
            if (self) self->ShowWallet(coins, gems);
        });
    }
}

void HomeUI::RefreshHeader() {
    AuthManager* auth = AuthManager::Instance;
    // Until a profile exists the header keeps what it shows; a later profile change calls this
    // again.
    if (!auth || !auth->Profile()) return;
    const PlayerProfile& p = *auth->Profile();
    // An empty profile name falls back to the name held by the account manager.
    SetProfile(p.username.empty() ? auth->Username() : p.username, p.level, auth->AvatarSprite());
    ShowWallet(auth->Coins(), auth->Gems());
    if (tierText) {
        PlayerTierInfo tier = PlayerTier::For(p.elo);
        tierText->text = tier.Name;
        tierText->color = tier.Color;
    }
}

void HomeUI::SetProfile(const std::string& username, std::int32_t level, std::shared_ptr<Sprite> avatar) {
    if (usernameText) usernameText->text = username;
    if (levelText) levelText->text = std::to_string(level);
    if (profileImage) {
        // A placeholder already set on the view is kept; the screen's own fills in only when there
        // is none.
        if (!profileImage->placeholder) profileImage->placeholder = placeholderAvatar;
        profileImage->ShowSprite(avatar ? std::move(avatar) : placeholderAvatar);
    }
}

void HomeUI::ShowWallet(std::int32_t coins, std::int32_t gems) {
    if (coinsText) coinsText->text = AmountFormatter::Format(coins);
    if (gemsText) gemsText->text = AmountFormatter::Format(gems);
}

// ---- Back key ----

void HomeUI::OnEnable() {
    // Held only while the screen is enabled, so a disabled home screen does not react to the key.
    _back = BackKey::onBack().Subscribe([this] { OnBack(); });
}

void HomeUI::OnDisable() {
    _back.Reset();
}

void HomeUI::OnBack() {
    // Without this test, one press meant for the dialog could also change the panel behind it.
    if (ConfirmDialog::Instance && ConfirmDialog::Instance->isOpen()) return;  // the dialog answers first
    if (PracticePickerUI* picker = practicePicker.get(); picker && picker->root && picker->root->activeSelf())
        return picker->Close();
    // Steps back one level at a time: an open practice picker closes first, then any other panel
    // returns to Home, where the key has no further effect.
    if (_shown != Panel::Home) Show(Panel::Home);
}

// ---- Panels ----

Ref<GameObject>& HomeUI::PanelRef(Panel panel) {
    switch (panel) {
        case Panel::Tier1:
            return tier1Panel;
        case Panel::Tier2:
            return tier2Panel;
        case Panel::Friends:
            return friendsPanel;
        case Panel::Equipment:
            return equipmentPanel;
        case Panel::Settings:
            return settingsPanel;
        case Panel::Home:
            // Home leaves the switch to share the return below, which also gives the function a
            // result for a value outside the enum.
            break;
    }
    return homePanel;
}

// Activates the requested panel and deactivates the others, skipping unassigned ones. The tier
// panels also hide the navigation bar, and since no icon belongs to them, all four icons are
// dimmed there.
void HomeUI::Show(Panel panel) {
    _shown = panel;
    if (navigationBar) navigationBar->SetActive(panel != Panel::Tier1 && panel != Panel::Tier2);
    for (Panel p :
         {Panel::Home, Panel::Tier1, Panel::Tier2, Panel::Friends, Panel::Equipment, Panel::Settings})
        if (Ref<GameObject>& g = PanelRef(p)) g->SetActive(p == panel);
    auto tint = [&](const Ref<Graphic>& icon, Panel own) {
        if (icon) icon->color = panel == own ? selectedColor : dimColor;
    };
    tint(homeIcon, Panel::Home);
    tint(friendsIcon, Panel::Friends);
    tint(equipmentIcon, Panel::Equipment);
    tint(settingsIcon, Panel::Settings);
}

// ---- Buttons ----

namespace {
void RunIfSet(const std::function<void()>& open) {
    if (open) open();
}
}  // namespace

void HomeUI::OnProfileClicked() {
    RunIfSet(openProfilePanel);
}
void HomeUI::OnSendInvoiceClicked() {
    RunIfSet(openInvoicePanel);
}
void HomeUI::OnWithdrawClicked() {
    RunIfSet(openWithdrawPanel);
}
void HomeUI::OnReferAndEarnClicked() {
    RunIfSet(openReferAndEarnPanel);
}
void HomeUI::OnGameMode1Clicked() {
    Show(Panel::Tier1);
}
void HomeUI::OnGameMode2Clicked() {
    Show(Panel::Tier2);
}
void HomeUI::OnPlayVsBotClicked() {
    RunIfSet(joinBot);
}
void HomeUI::OnPracticeClicked() {
    // The picker may be unassigned, so the scene name is passed along with it.
    PracticePickerUI::OpenOrPlay(practicePicker.get(), practiceSceneName);
}
void HomeUI::OnBackToHomeClicked() {
    Show(Panel::Home);
}
void HomeUI::OnHomeClicked() {
    Show(Panel::Home);
}
void HomeUI::OnFriendsClicked() {
    // Showing an unassigned panel would turn off all the others and leave the screen empty, so the
    // click is ignored. The equipment and settings clicks follow the same rule.
    if (friendsPanel) Show(Panel::Friends);
}
void HomeUI::OnEquipmentClicked() {
    if (equipmentPanel) Show(Panel::Equipment);
}
void HomeUI::OnSettingsClicked() {
    if (settingsPanel) Show(Panel::Settings);
}

// ---- Log-out and account deletion ----

void HomeUI::SignOutToLogin() {
    // Presence first: the leave that follows finds the player signed out and does not rejoin.
    if (PresenceManager* presence = PresenceManager::Instance) Spawn(presence->Disconnect());
    // Signed out before the scene change, so the login screen starts without the old session.
    if (AuthManager::Instance) AuthManager::Instance->SignOut();
    SceneManager::LoadScene(loginSceneName);
}

void HomeUI::OnLogoutClicked() {
    SignOutToLogin();
}

void HomeUI::OnDeactivateAccountClicked() {
    ConfirmDialog* dialog = ConfirmDialog::Instance;
    // Without a dialog there is no way to ask, so nothing is deleted. The flag blocks a second
    // request while one is still running.
    if (!dialog || _deleting) return;
    Ref<HomeUI> self = this;
    dialog->Show(
        "Delete Account",
        "This will delete your account. You won't be able to sign back in with it. Are you sure?", "Delete",
        [self] {
            // The dialog can outlive this screen, so the answer counts only if the screen still
            // exists.
            if (self) self->StartCoroutine(self->DeactivateAccount());
        },
        true);
}

Task<> HomeUI::DeactivateAccount() {
    if (!AuthManager::Instance) co_return;
    // Set before the wait and cleared right after it, whatever the result, so a failed attempt can
    // be repeated.
    _deleting = true;
    if (LoadingOverlay::Instance) LoadingOverlay::Instance->Show("Deleting your account...");
    auto call = AuthManager::Instance->DeactivateAccount();
    OpResult r = co_await call;
    _deleting = false;
    // Taken down before either outcome, so the overlay does not stay over the login screen or the
    // error dialog.
    if (LoadingOverlay::Instance) LoadingOverlay::Instance->Hide();
    // Only a confirmed deletion signs the player out; after a failure the session and the screen
    // stay as they were.
    if (r.ok) co_return SignOutToLogin();
    Log::Warning("[Home] Account deletion failed: {}", r.message);
    // An empty failure message is replaced by a general one. With no action and no cancel button,
    // OK just closes the notice.
    if (ConfirmDialog* dialog = ConfirmDialog::Instance)
        dialog->Show("Couldn't Delete", r.message.empty() ? "Please try again." : r.message, "OK", nullptr,
                     false);
}

}  // namespace carrom
