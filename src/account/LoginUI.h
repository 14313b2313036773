#pragma once
// LoginUI: the login screen's controller. Six panels (login, register, forgot password, SMS
// code, new password, finish registration) collect the player's input, check it, call the
// phone operations of AuthManager and show their messages on one status line.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class Button;
class GameObject;
class InputField;
class Text;
class Transform;

class LoginUI : public Component {
public:
    // Panels: exactly one is visible at a time.
    Ref<GameObject> loginPanel, registerPanel, forgotPasswordPanel, otpPanel, newPasswordPanel,
        finishRegistrationPanel;
    Ref<InputField> loginPhoneInput, loginPasswordInput;
    Ref<InputField> registerPhoneInput, registerUsernameInput, registerPasswordInput,
        registerPasswordConfirmInput;
    Ref<InputField> registerReferralCodeInput;  // optional
    Ref<InputField> forgotPhoneInput;
    Ref<InputField> otpCodeInput;  // digits only, at most 6
    Ref<Text> otpTargetText;       // optional: "Code sent to ..."
    Ref<Button> resendOtpButton;   // optional; not clickable during the cooldown
    Ref<Text> resendOtpLabel;      // optional: the button's label, counting the wait down
    Ref<InputField> newPasswordInput, newPasswordConfirmInput;
    Ref<InputField> finishUsernameInput;
    Ref<Text> statusText;
    // Busy overlay, shown while a request is in flight; its label repeats the status.
    Ref<GameObject> loadingPanel;
    Ref<Text> loadingStatusText;
    Ref<GameObject> spinnerIcon;

    float resendCooldownSeconds = 60;       // seconds the resend button stays disabled after a code is sent
    float spinSpeed = 200;                  // degrees per second, clockwise
    std::string nextSceneName = "Loading";  // opened after a successful sign-in

    // Panel switches (bound to the panels' buttons).
    void ShowLogin();
    void ShowRegister();
    void ShowForgotPassword();
    void ShowOtp(bool forReset);
    void ShowNewPassword();
    void ShowFinishRegistration();

    // Submit handlers; each does nothing while a request is in flight.
    void OnLoginClicked();
    void OnRegisterClicked();
    void OnVerifyOtpClicked();
    void OnResendOtpClicked();
    void OnForgotPasswordSubmitClicked();
    void OnSetNewPasswordClicked();
    void OnCompleteRegistrationClicked();
    // Back to the login panel from a panel reached with a session (new password, finish
    // registration): that session is dropped, so a later start does not sign in with it.
    void BackToLogin();

    bool busy() const { return _busy; }
    bool otpIsForReset() const { return _otpIsForReset; }
    float resendCooldownRemaining() const { return _resendCooldownRemaining; }

    // The device's back key: from a side panel back the way its Back button goes.
    void OnBack();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Task<> Login(std::string phone, std::string password);
    Task<> Register(std::string phone, std::string username, std::string password, std::string referral);
    Task<> VerifyOtp(std::string code);
    Task<> ResendOtp();
    Task<> ForgotPassword(std::string phone);
    Task<> SetNewPassword(std::string password);
    Task<> CompleteRegistration(std::string username);

    void HideAllPanels();
    void ShowPanel(const Ref<GameObject>& panel);
    void SetStatus(const std::string& message);
    void SetError(const std::string& message);  // the same line in the error colour
    void ShowOverlay(const std::string& message);
    void HideOverlay();
    // A failed request: overlay down, not busy, the message on the status line.
    void Fail(const std::string& message);
    void OnAuthSuccess();
    void StartResendCooldown();
    void RefreshResendButton();

    Subscription _back;
    bool _busy = false;
    bool _otpIsForReset = false;
    std::string _pendingPhoneE164;
    std::string _pendingPassword;  // memory only, until the sign-up code is verified
    float _resendCooldownRemaining = 0;
    int _shownCooldown = -1;
};

}  // namespace carrom
