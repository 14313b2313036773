/*
 * Runs a modal form from opening to result: Open resets it and takes a callback, a click starts
 * Submit as a coroutine, and Submit checks the input locally before it awaits the account client.
 * The busy flag spans that wait and keeps a second submit out. Typed passwords are wiped on
 * opening, on closing and after a success, but stay after a refusal so that they can be corrected.
 * BuildChangePasswordPanel creates the objects and fills in the references that the methods work
 * on.
 */
#include "account/ChangePasswordPanelUI.h"

#include <fmt/format.h>

#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {

namespace {

// An unset field reads as empty, so Submit refuses it like one left blank.
std::string Read(const Ref<InputField>& f) {
    return f ? f->text() : std::string();
}

}  // namespace

void ChangePasswordPanelUI::Start() {
    UIKit::OnClick(submitButton, this, &ChangePasswordPanelUI::OnSubmitClicked);
    UIKit::OnClick(closeButton, this, &ChangePasswordPanelUI::Close);
    Ref<ChangePasswordPanelUI> self = this;
    if (Toggle* t = showPasswordsToggle.get()) {
        t->onValueChanged.Listen([self](bool on) {
            if (self) self->SetPasswordsShown(on);
        });
        // The listener hears later changes, so the switch's starting state is applied here by
        // hand.
        SetPasswordsShown(t->isOn());
    }
}

void ChangePasswordPanelUI::SetPasswordsShown(bool shown) {
    for (const Ref<InputField>& f : {currentPasswordInput, newPasswordInput, confirmPasswordInput})
        if (InputField* i = f.get()) {
            i->contentType = shown ? ContentType::Standard : ContentType::Password;
            // Setting the text without notifying keeps the change listeners from taking a redraw
            // for typing.
            i->SetTextWithoutNotify(std::string(i->text()));  // redraws masked or plain
        }
}

void ChangePasswordPanelUI::ClearFields() {
    for (const Ref<InputField>& f : {currentPasswordInput, newPasswordInput, confirmPasswordInput})
        if (InputField* i = f.get()) i->SetTextWithoutNotify("");
}

// Everything is reset before the panel becomes active, so text or a status from an earlier visit
// is not shown again.
void ChangePasswordPanelUI::Open(std::function<void()> onChanged) {
    _onChanged = std::move(onChanged);
    ClearFields();
    UIKit::SetStatus(statusText.get(), "");
    SetBusy(false);
    if (GameObject* p = panelRoot.get()) p->SetActive(true);
    Ref<ChangePasswordPanelUI> self = this;
    _back = BackKey::Layer([self] {
        if (self) self->Close();
    });
    if (InputField* f = currentPasswordInput.get()) f->ActivateInputField();
}

void ChangePasswordPanelUI::Close() {
    _back.Reset();
    ClearFields();
    if (GameObject* p = panelRoot.get()) p->SetActive(false);
}

// The button is greyed out for the player, while _busy also stops calls that reach OnSubmitClicked
// by another way.
void ChangePasswordPanelUI::SetBusy(bool on) {
    _busy = on;
    if (Button* b = submitButton.get()) b->interactable = !on;
    if (GameObject* g = busyIndicator.get()) g->SetActive(on);
}

void ChangePasswordPanelUI::OnSubmitClicked() {
    if (_busy) return;
    StartCoroutine(Submit());
}

// The three texts are copied before the wait, so edits made during the call do not affect it. The
// checks stop at the first failure, and the player sees one reason at a time.
Task<> ChangePasswordPanelUI::Submit() {
    const std::string current = Read(currentPasswordInput), fresh = Read(newPasswordInput),
                      confirm = Read(confirmPasswordInput);
    auto refuse = [this](const std::string& why) {
        UIKit::SetStatus(statusText.get(), why, UIKit::Tone::Error);
    };
    if (current.empty()) co_return refuse("Enter your current password");
    if (fresh.empty()) co_return refuse("Enter a new password");
    // The clamp matters because a minimum of -1 cast to size_t would be huge and refuse every
    // password. Length counts UTF-16 units, so an emoji outside the basic plane counts as 2.
    if (account_text::Utf16Length(fresh) < static_cast<size_t>(std::max(minPasswordLength, 0)))
        co_return refuse(fmt::format("New password must be at least {} characters", minPasswordLength));
    if (fresh != confirm) co_return refuse("New passwords don't match");
    if (fresh == current) co_return refuse("New password must be different from your current one");
    // Set before the first co_await, so a click during the call is turned away.
    SetBusy(true);
    UIKit::SetStatus(statusText.get(), "Changing password…");
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        SetBusy(false);
        co_return refuse("Not signed in");
    }
    auto call = auth->ChangePassword(current, fresh);
    OpResult r = co_await call;
    // Cleared before the result is looked at, so the form can be used again after a failure too.
    SetBusy(false);
    if (r.ok) {
        ClearFields();
        UIKit::SetStatus(statusText.get(), "Password changed", UIKit::Tone::Success);
        // Runs last, when the fields are already empty and the success line is set.
        if (_onChanged) _onChanged();
    } else {
        refuse(r.message.empty() ? "Couldn't change password" : r.message);
    }
}

ChangePasswordPanelUI* BuildChangePasswordPanel(GameObject* root) {
    UIKit::Modal modal = UIKit::ModalPanel(root, "ChangePasswordPanel", 960);
    modal.title->text = "Change Password";
    modal.message->text = "Enter your current password, then the new one twice.";
    // The component sits on its own object under the root, so hiding the modal in Close does not
    // deactivate it.
    GameObject* host = GameObject::Create("ChangePasswordPanelUI", root);
    auto* ui = host->AddComponent<ChangePasswordPanelUI>();
    auto* formRect = UIFactory::CreateRect(modal.panel, "Form", {880, 0});
    GameObject* form = formRect->gameObject();
    auto* v = form->AddComponent<VerticalLayoutGroup>();
    v->spacing = 16;
    v->fitContentHeight = true;
    v->childControlWidth = false;
    auto field = [&](const char* name, const char* label, const char* hint) {
        return UIKit::Field(form, name, label, hint, ContentType::Password, 860).field;
    };
    ui->currentPasswordInput = field("Current", "Current password", "Your current password");
    // This hint is fixed text that matches the default minPasswordLength of 6; change both
    // together.
    ui->newPasswordInput = field("New", "New password", "At least 6 characters");
    ui->confirmPasswordInput = field("Confirm", "Confirm new password", "The new password again");
    ui->showPasswordsToggle =
        UIFactory::CreateSwitch(form, "ShowPasswords", "Show passwords", false, {860, 100});
    ui->submitButton = UIKit::PrimaryButton(form, "Submit", "Change Password", 860);

    ui->statusText = UIKit::FormStatus(modal.panel, "Status", 860, 2);
    GameObject* buttons = UIKit::ButtonRow(modal.panel, "Buttons", 860, 30);
    ui->closeButton =
        UIFactory::CreateButton(buttons, "Close", "Close", ButtonStyle::Ghost, {400, UIStyle::ButtonHeight});
    ui->panelRoot = modal.root;
    return ui;
}

}  // namespace carrom
