#pragma once
// ChangePasswordPanelUI: the signed-in password change — the current password, the new one
// twice, an optional switch that shows all three, checked here before the account client
// confirms the current password and sets the new one. Opened from the profile panel.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class Button;
class GameObject;
class InputField;
class Text;
class Toggle;

class ChangePasswordPanelUI : public Component {
public:
    using CoroutinesEndWithObject = void;

    int minPasswordLength = 6;  // 16-bit units; never below the auth service's own 6

    Ref<GameObject> panelRoot;
    Ref<InputField> currentPasswordInput, newPasswordInput, confirmPasswordInput;
    Ref<Button> submitButton, closeButton;
    Ref<Text> statusText;
    Ref<GameObject> busyIndicator;    // optional
    Ref<Toggle> showPasswordsToggle;  // optional

    void Open(std::function<void()> onChanged);
    void Close();
    void OnSubmitClicked();
    void SetPasswordsShown(bool shown);
    bool busy() const { return _busy; }

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> Submit();
    void SetBusy(bool on);
    void ClearFields();

    bool _busy = false;
    std::function<void()> _onChanged;
    Subscription _back;  // the back key closes the form while it is open
};

// The form as a modal over `root`, hidden until opened.
ChangePasswordPanelUI* BuildChangePasswordPanel(GameObject* root);

}  // namespace carrom
