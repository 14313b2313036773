/*
 * Drives the sign-in screen: shows one panel at a time and carries the player from a button click
 * to an account request and on to the next panel or scene. A click handler checks the fields, sets
 * _busy and starts a coroutine, which awaits AuthManager and then either reports an error on the
 * current panel or moves on. Sign-up and password reset share the code panel, and _otpIsForReset
 * decides what a correct code leads to. Switching panels goes through ShowPanel, which also clears
 * _busy, the overlay and the status line, so a message meant for the new panel has to be set after
 * the switch.
 */
#include "account/LoginUI.h"

#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "account/SavedLogin.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace carrom {

using account_text::Trim;
using account_text::Utf16Length;

// Requests are started in a statement of their own and awaited in the next (see AuthManager.cpp).

namespace {

constexpr size_t MinPasswordLength = 6;  // 16-bit text units

constexpr const char* InvalidNumber = "Enter a valid mobile number (e.g. 077 123 4567)";
// The 6 in this text repeats MinPasswordLength by hand, so the two must be changed together.
constexpr const char* PasswordTooShort = "Password must be at least 6 characters";
constexpr const char* PasswordsDiffer = "Passwords do not match";
constexpr const char* UsernameRequired = "Username is required";
constexpr const char* NoAccountClient = "Sign-in is not available right now. Please restart the app.";

// An unbound field reads as empty text, so the submit checks treat it like one the player left
// blank.
std::string TextOf(const Ref<InputField>& field) {
    return field ? field->text() : std::string();
}

void Clear(const Ref<InputField>& field) {
    if (field) field->SetTextWithoutNotify("");
}

bool Blank(std::string_view s) {
    return Trim(s).empty();
}

}  // namespace

// ---- Panels ----

void LoginUI::Start() {
    // The panel switch comes before the saved values are filled in. The phone is put in the field
    // in display form, which works because submitting runs the text through NormalizePhone again.
    HideOverlay();
    ShowLogin();
    SavedLoginValues saved = SavedLogin::Load();
    if (!saved.phoneE164.empty() && loginPhoneInput)
        loginPhoneInput->SetTextWithoutNotify(AuthManager::FormatPhoneForDisplay(saved.phoneE164));
    if (!saved.password.empty() && loginPasswordInput)
        loginPasswordInput->SetTextWithoutNotify(saved.password);
}

void LoginUI::OnEnable() {
    // The callback captures a bare `this`, so the subscription is kept in _back and given up in
    // OnDisable.
    _back = BackKey::onBack().Subscribe([this] { OnBack(); });
}

void LoginUI::OnDisable() {
    _back.Reset();
}

void LoginUI::OnBack() {
    // Going back during a request would switch panels, and ShowPanel would clear _busy while the
    // coroutine was still running.
    if (_busy) return;
    auto shown = [](const Ref<GameObject>& panel) { return panel && panel->activeSelf(); };
    if (shown(registerPanel) || shown(forgotPasswordPanel))
        ShowLogin();
    else if (shown(otpPanel))
        _otpIsForReset ? ShowForgotPassword() : ShowRegister();
    else if (shown(newPasswordPanel) || shown(finishRegistrationPanel))
        BackToLogin();
}

void LoginUI::HideAllPanels() {
    for (const Ref<GameObject>* p : {&loginPanel, &registerPanel, &forgotPasswordPanel, &otpPanel,
                                     &newPasswordPanel, &finishRegistrationPanel})
        if (*p) (*p)->SetActive(false);
}

// Common path for every panel switch. Since it clears _busy, a coroutine that ends by showing a
// panel needs no reset of its own. A null panel leaves all the panels hidden.
void LoginUI::ShowPanel(const Ref<GameObject>& panel) {
    HideOverlay();
    _busy = false;
    HideAllPanels();
    if (panel) panel->SetActive(true);
    SetStatus("");
}

void LoginUI::ShowLogin() {
    ShowPanel(loginPanel);
}

void LoginUI::ShowRegister() {
    ShowPanel(registerPanel);
}

void LoginUI::ShowForgotPassword() {
    ShowPanel(forgotPasswordPanel);
    // Carries over the number typed on the login panel, but only into a blank field, so a number
    // already entered here is kept.
    if (forgotPhoneInput && Blank(forgotPhoneInput->text()))
        forgotPhoneInput->SetTextWithoutNotify(Trim(TextOf(loginPhoneInput)));
}

// Called once a code has been requested. The flag must match the request that sent it, because
// both VerifyOtp and OnBack branch on it. The wait before another code starts here as well.
void LoginUI::ShowOtp(bool forReset) {
    ShowPanel(otpPanel);
    _otpIsForReset = forReset;
    Clear(otpCodeInput);
    if (otpTargetText) {
        std::string shown =
            AuthManager::Instance ? AuthManager::Instance->PendingPhoneDisplay() : std::string();
        otpTargetText->text = "Code sent to " + shown;
    }
    StartResendCooldown();
}

void LoginUI::ShowNewPassword() {
    ShowPanel(newPasswordPanel);
    Clear(newPasswordInput);
    Clear(newPasswordConfirmInput);
}

void LoginUI::ShowFinishRegistration() {
    ShowPanel(finishRegistrationPanel);
    if (finishUsernameInput && AuthManager::Instance)
        finishUsernameInput->SetTextWithoutNotify(AuthManager::Instance->InterruptedUsername());
    // Has to follow ShowPanel, which blanks the status line.
    SetStatus("Almost there — confirm your username to finish setting up your account.");
}

void LoginUI::SetStatus(const std::string& message) {
    UIKit::SetStatus(statusText.get(), message, UIKit::Tone::Info);
}

void LoginUI::SetError(const std::string& message) {
    UIKit::SetStatus(statusText.get(), message, UIKit::Tone::Error);
}

void LoginUI::ShowOverlay(const std::string& message) {
    SetStatus(message);
    if (loadingStatusText) loadingStatusText->text = message;
    if (loadingPanel) loadingPanel->SetActive(true);
}

void LoginUI::HideOverlay() {
    if (loadingPanel) loadingPanel->SetActive(false);
}

// Leaves the current panel and its fields as they are, so the player can correct the input and
// submit again.
void LoginUI::Fail(const std::string& message) {
    HideOverlay();
    _busy = false;
    SetError(message);
}

void LoginUI::OnAuthSuccess() {
    SetStatus("Success!");
    // The name is checked before loading; an unregistered one is logged and no load is attempted.
    if (!SceneManager::IsRegistered(nextSceneName)) {
        Log::Error("[Login] No screen named \"{}\" to open after sign-in", nextSceneName);
        return;
    }
    SceneManager::LoadScene(nextSceneName);
}

// ---- Every frame: spinner and resend wait ----

void LoginUI::Update() {
    const float dt = static_cast<float>(Time::unscaledDeltaTime);
    if (_busy && spinnerIcon) {
        Transform& t = spinnerIcon->transform();
        // Subtracting turns the icon clockwise, and fmod keeps the angle from growing without
        // limit. At 200 degrees per second a 0.05 s frame turns it by 10, so -355 becomes -365 and
        // wraps to -5.
        t.SetLocalEulerZ(std::fmod(t.localEulerZ() - spinSpeed * dt, 360.0f));
    }
    if (_resendCooldownRemaining > 0) {
        _resendCooldownRemaining -= dt;
        // Clamped so that the wait ends at exactly 0; the refresh that follows then enables the
        // button in the same frame.
        if (_resendCooldownRemaining <= 0) _resendCooldownRemaining = 0;
        RefreshResendButton();
    }
}

void LoginUI::StartResendCooldown() {
    // A negative setting counts as no wait at all.
    _resendCooldownRemaining = std::max(0.0f, resendCooldownSeconds);
    RefreshResendButton();
}

void LoginUI::RefreshResendButton() {
    const bool waiting = _resendCooldownRemaining > 0;
    if (resendOtpButton) resendOtpButton->interactable = !waiting;
    if (!resendOtpLabel) return;
    // Rounded up so the label never reads 0s while the button is still disabled: 59.98 left shows
    // 60s, and 0.2 left shows 1s.
    const int seconds = waiting ? static_cast<int>(std::ceil(_resendCooldownRemaining)) : 0;
    // The label is rewritten only when the whole second changes, not every frame. _shownCooldown
    // starts at -1, which no computed value equals, so the first refresh always writes.
    if (seconds == _shownCooldown) return;
    _shownCooldown = seconds;
    resendOtpLabel->text = waiting ? fmt::format("Resend code in {}s", seconds) : "Resend code";
}

// ---- Submit handlers ----

void LoginUI::OnLoginClicked() {
    if (_busy) return;
    std::string phone = TextOf(loginPhoneInput);
    std::string password = TextOf(loginPasswordInput);
    if (!AuthManager::NormalizePhone(phone)) return SetError(InvalidNumber);
    if (password.empty()) return SetError("Enter your password");
    if (!AuthManager::Instance) return SetError(NoAccountClient);
    // Set before the coroutine starts: if the coroutine finished without suspending, setting it
    // afterwards would leave the screen busy for good.
    _busy = true;
    ShowOverlay("Logging in...");
    StartCoroutine(Login(std::move(phone), std::move(password)));
}

// The strings are taken by value so that they live in the coroutine's frame across the awaits. A
// sign-in has three outcomes: success followed by the check for a session elsewhere, an account
// that still lacks its profile, or a failure shown on the login panel. An exception thrown along
// the way is logged and shown as a general error.
Task<> LoginUI::Login(std::string phone, std::string password) {
    const std::string e164 = AuthManager::NormalizePhone(phone).value_or("");
    try {
        auto call = AuthManager::Instance->SignInWithPhone(phone, password);
        OpResult r = co_await call;
        AuthManager* auth = AuthManager::Instance;
        if (r.ok && auth) {
            // Saved before the session check, so the login is still remembered when another device
            // blocks this one.
            SavedLogin::Save(e164, password);
            auto check = auth->IsSessionBlockedElsewhere();
            const bool blocked = co_await check;
            if (blocked) {
                // Instance is read again because it may have changed while the check was awaited.
                if (AuthManager::Instance) AuthManager::Instance->SignOut();
                HideOverlay();
                SetError("Your account is signed in on another device.");
            } else {
                OnAuthSuccess();
            }
        } else if (r.message == AuthManager::NeedsProfileMarker) {
            SavedLogin::Save(e164, password);
            ShowFinishRegistration();
        } else {
            HideOverlay();
            SetError(Blank(r.message) ? "Login failed. Check your mobile number and password."
                                      : "Login failed: " + r.message);
        }
    } catch (const std::exception& e) {
        Log::Error("[Login] OnLoginClicked threw: {}", e.what());
        HideOverlay();
        SetError("Something went wrong. Please try again.");
    }
    _busy = false;
}

void LoginUI::OnRegisterClicked() {
    if (_busy) return;
    std::string phone = TextOf(registerPhoneInput);
    std::string username = Trim(TextOf(registerUsernameInput));
    std::string password = TextOf(registerPasswordInput);
    if (!AuthManager::NormalizePhone(phone)) return SetError(InvalidNumber);
    if (username.empty()) return SetError(UsernameRequired);
    // Length is counted in UTF-16 units, so four letters and one emoji outside the basic plane
    // give 4 + 2 = 6 and pass. Passwords are neither trimmed nor altered, unlike the username and
    // referral code.
    if (Utf16Length(password) < MinPasswordLength) return SetError(PasswordTooShort);
    if (password != TextOf(registerPasswordConfirmInput)) return SetError(PasswordsDiffer);
    if (!AuthManager::Instance) return SetError(NoAccountClient);
    _busy = true;
    ShowOverlay("Sending verification code...");
    StartCoroutine(Register(std::move(phone), std::move(username), std::move(password),
                            Trim(TextOf(registerReferralCodeInput))));
}

Task<> LoginUI::Register(std::string phone, std::string username, std::string password,
                         std::string referral) {
    auto call = AuthManager::Instance->SignUpWithPhone(phone, password, username, referral);
    OpResult r = co_await call;
    if (!r.ok) co_return Fail("Register failed: " + r.message);
    // The number and password are held until the code is accepted, because VerifyOtp receives only
    // the code and needs both to save the login.
    _pendingPhoneE164 = AuthManager::NormalizePhone(phone).value_or("");
    _pendingPassword = std::move(password);
    ShowOtp(false);
    UIKit::SetStatus(statusText.get(), "We sent a 6-digit code by SMS.", UIKit::Tone::Success);
}

void LoginUI::OnVerifyOtpClicked() {
    if (_busy) return;
    std::string code = Trim(TextOf(otpCodeInput));
    if (code.empty()) return SetError("Enter the code from the SMS");
    if (!AuthManager::Instance) return SetError(NoAccountClient);
    _busy = true;
    ShowOverlay("Verifying...");
    StartCoroutine(VerifyOtp(std::move(code)));
}

Task<> LoginUI::VerifyOtp(std::string code) {
    if (_otpIsForReset) {
        auto call = AuthManager::Instance->VerifyPhoneResetOtp(code);
        OpResult r = co_await call;
        // A wrong code keeps the player on this panel, with the pending values untouched, so
        // another code can be tried.
        if (!r.ok) co_return Fail(r.message);
        co_return ShowNewPassword();
    }
    auto call = AuthManager::Instance->VerifyPhoneOtp(code);
    OpResult r = co_await call;
    if (r.ok) {
        SavedLogin::Save(_pendingPhoneE164, _pendingPassword);
        _pendingPassword.clear();
        _busy = false;
        co_return OnAuthSuccess();
    }
    // An interrupted username marks the case where the code was accepted but registration is
    // incomplete; without one, the failure is an ordinary one.
    if (!AuthManager::Instance || AuthManager::Instance->InterruptedUsername().empty())
        co_return Fail(r.message);
    // Verified, but the game profile could not be made: finish it from here.
    SavedLogin::Save(_pendingPhoneE164, _pendingPassword);
    _pendingPassword.clear();
    ShowFinishRegistration();
    // Replaces the prompt that ShowFinishRegistration has just set, so the order of these two
    // calls matters.
    SetError(r.message);
}

void LoginUI::OnResendOtpClicked() {
    if (_busy || _resendCooldownRemaining > 0) return;
    if (!AuthManager::Instance) return SetError(NoAccountClient);
    _busy = true;
    // Only the status line changes here; the overlay stays down, while _busy still holds off the
    // other submit handlers.
    SetStatus("Sending a new code...");
    StartCoroutine(ResendOtp());
}

Task<> LoginUI::ResendOtp() {
    auto call = AuthManager::Instance->ResendPhoneOtp();
    OpResult r = co_await call;
    _busy = false;
    // A failed resend starts no new wait, so the button can be pressed again at once.
    if (!r.ok) co_return SetError(r.message);
    UIKit::SetStatus(statusText.get(), "A new code is on its way.", UIKit::Tone::Success);
    StartResendCooldown();
}

void LoginUI::OnForgotPasswordSubmitClicked() {
    if (_busy) return;
    std::string phone = TextOf(forgotPhoneInput);
    if (!AuthManager::NormalizePhone(phone)) return SetError(InvalidNumber);
    if (!AuthManager::Instance) return SetError(NoAccountClient);
    _busy = true;
    ShowOverlay("Sending code...");
    StartCoroutine(ForgotPassword(std::move(phone)));
}

Task<> LoginUI::ForgotPassword(std::string phone) {
    auto call = AuthManager::Instance->RequestPhonePasswordReset(phone);
    OpResult r = co_await call;
    if (!r.ok) co_return Fail(r.message);
    // The password is left out because the player is about to replace it; the login field is
    // emptied for the same reason.
    SavedLogin::SavePhoneOnly(AuthManager::NormalizePhone(phone).value_or(""));
    Clear(loginPasswordInput);
    ShowOtp(true);
    // The wording leaves open whether the number belongs to an account.
    SetStatus("If an account exists for that number, a code is on its way.");
}

void LoginUI::OnSetNewPasswordClicked() {
    if (_busy) return;
    std::string password = TextOf(newPasswordInput);
    if (Utf16Length(password) < MinPasswordLength) return SetError(PasswordTooShort);
    if (password != TextOf(newPasswordConfirmInput)) return SetError(PasswordsDiffer);
    if (!AuthManager::Instance) return SetError(NoAccountClient);
    _busy = true;
    ShowOverlay("Saving new password...");
    StartCoroutine(SetNewPassword(std::move(password)));
}

Task<> LoginUI::SetNewPassword(std::string password) {
    auto call = AuthManager::Instance->ChangePasswordNoReauth(password);
    OpResult r = co_await call;
    if (!r.ok) co_return Fail(r.message);
    // The code opened a session only to set the password; the player now signs in with it.
    if (AuthManager::Instance) AuthManager::Instance->SignOut();
    SavedLogin::Clear();
    // ShowLogin leaves the fields alone, so the old password is cleared separately, while the
    // phone number stays ready for the new sign-in.
    ShowLogin();
    Clear(loginPasswordInput);
    UIKit::SetStatus(statusText.get(), "Password updated — sign in with your new password.",
                     UIKit::Tone::Success);
}

void LoginUI::BackToLogin() {
    if (AuthManager::Instance && AuthManager::Instance->IsLoggedIn()) AuthManager::Instance->SignOut();
    ShowLogin();
}

void LoginUI::OnCompleteRegistrationClicked() {
    if (_busy) return;
    std::string username = Trim(TextOf(finishUsernameInput));
    if (username.empty()) return SetError(UsernameRequired);
    if (!AuthManager::Instance) return SetError(NoAccountClient);
    _busy = true;
    ShowOverlay("Finishing setup...");
    StartCoroutine(CompleteRegistration(std::move(username)));
}

Task<> LoginUI::CompleteRegistration(std::string username) {
    auto call = AuthManager::Instance->CompleteInterruptedRegistration(username);
    OpResult r = co_await call;
    // On failure the username panel stays up with its text, ready for another attempt.
    if (!r.ok) co_return Fail(r.message);
    _busy = false;
    OnAuthSuccess();
}

}  // namespace carrom
