#pragma once
// BankDetailsPanelUI: the bank-details form — the four fields of a change for the
// administrator to review, or, while a change awaits review, what was submitted. Opened from
// the withdrawal screen and the profile panel.
#include <array>
#include <functional>

#include "account/PanelDialogs.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class Button;
class GameObject;
class InputField;
class Text;

class BankDetailsPanelUI : public Component {
public:
    using CoroutinesEndWithObject = void;

    Ref<GameObject> panelRoot, formRoot, pendingRoot;
    Ref<InputField> bankNameInput, bankBranchInput, accountNumberInput, accountNameInput;
    Ref<Button> submitButton, closeButton;
    Ref<Text> pendingText, statusText;
    Ref<GameObject> busyIndicator;  // optional: else the shared busy overlay
    PanelDialogs dialogs;

    void Open(std::function<void()> onSubmitted);
    void Close();
    void OnSubmitClicked();
    bool busy() const { return _busy; }

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> RefreshState();
    Task<> Submit();
    void SetBusy(bool on);
    std::array<Ref<InputField>, 4> Inputs() const;
    bool AllFilled() const;
    void OnFieldChanged();

    bool _busy = false;
    bool _missingShown = false;  // the status line says fields are missing
    Subscription _back;          // the back key closes the form while it is open
    std::function<void()> _onSubmitted;
};

// The form as a modal over `root`, hidden until opened.
BankDetailsPanelUI* BuildBankDetailsPanel(GameObject* root, PanelDialogs dialogs);

}  // namespace carrom
