#pragma once
// WithdrawPanelUI: the withdrawal screen — the balance, a fixed set of amount buttons, the
// gate that asks for approved bank details first, and the history of requests, polled every
// 5 s while the screen is open. WithdrawPresetButton is one amount button, WithdrawRow one
// request of the history.
#include <cstdint>
#include <string>
#include <vector>

#include "account/AccountPanelRecords.h"
#include "account/PanelDialogs.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class BankDetailsPanelUI;
class Button;
class GameObject;
class Image;
class Text;

class WithdrawPresetButton : public Component {
public:
    Ref<Button> button;
    Ref<Text> label;
    Event<std::int32_t> OnPicked;

    std::int32_t Amount() const { return _amount; }
    void Bind(std::int32_t amount);
    void SetInteractable(bool on);
    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    std::int32_t _amount = 0;
};

class WithdrawRow : public Component {
public:
    Ref<Text> amountText, dateText, statusText;
    Ref<Image> statusBadge;  // optional
    std::string RequestId;

    void Bind(const WithdrawDto& d);
    bool WantsUpdate() const override { return false; }
};

class WithdrawPanelUI : public Component {
public:
    using CoroutinesEndWithObject = void;

    std::vector<std::int32_t> presetAmounts{1000, 5000, 10000, 25000, 50000};
    // Coins that must stay spendable; replaced by the server's own minimum from the app
    // configuration each time the screen opens (kept when that cannot be read).
    std::int32_t minBalanceAfterWithdraw = 0;
    static constexpr double PollIntervalSeconds = 5;

    Ref<GameObject> panelRoot, presetContainer, withdrawListContent, emptyListLabel, bankDetailsGatePanel;
    Ref<GameObject> busyIndicator;  // optional: else the shared busy overlay
    Ref<Text> balanceText, statusText, bankDetailsGateText;
    Ref<Button> closeButton, addBankDetailsButton;
    Ref<BankDetailsPanelUI> bankDetailsPanel;
    PanelDialogs dialogs;

    std::vector<Ref<WithdrawPresetButton>> presetButtons;
    std::vector<Ref<WithdrawRow>> rows;

    void Open();
    void Close();
    void OnPresetPicked(std::int32_t amount);
    void OnAddBankDetailsClicked();
    bool busy() const { return _busy; }

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    void SetBusy(bool on);
    void EndInitialLoad();
    void RefreshBalanceDisplay();
    Task<> Poll();
    Task<> Refresh();
    Task<> RefreshBankDetailsGate();
    Task<> RefreshMinimumBalance();
    Task<> RequestWithdrawal(std::int32_t amount);

    bool _busy = false;
    bool _initialLoadDone = true;
    CoroutineId _poll = 0;
    bool _polling = false;
    Subscription _back;  // the back key closes the screen while it is open
};

// The screen over `root`, hidden until opened; `bankDetails` is the form it opens.
WithdrawPanelUI* BuildWithdrawPanel(GameObject* root, BankDetailsPanelUI* bankDetails, PanelDialogs dialogs);

}  // namespace carrom
