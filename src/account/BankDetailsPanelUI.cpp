/*
 * Lets the player enter bank details, or shows the request that still awaits approval.
 * BuildBankDetailsPanel creates the widgets and hands them to the component; Open shows the panel
 * and starts RefreshState, which fetches the status and picks the form or the pending view. A
 * press on the submit button runs Submit, which checks the fields, sends them through AuthManager
 * and, on success, calls RefreshState again. _busy blocks a second press meanwhile, and
 * _missingShown records that the status line holds the "all required" text.
 */
#include "account/BankDetailsPanelUI.h"

#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {

using account_text::Trim;

namespace {

constexpr const char* kAllRequired = "Account name, bank name, branch, and account number are all required.";

}  // namespace

// The listeners hold a Ref and test it before use, so a change reported after the component is
// gone does nothing.
void BankDetailsPanelUI::Start() {
    UIKit::OnClick(submitButton, this, &BankDetailsPanelUI::OnSubmitClicked);
    UIKit::OnClick(closeButton, this, &BankDetailsPanelUI::Close);
    Ref<BankDetailsPanelUI> self = this;
    for (const Ref<InputField>& f : Inputs())
        if (InputField* i = f.get())
            i->onValueChanged.Listen([self](const std::string&) {
                if (self) self->OnFieldChanged();
            });
}

std::array<Ref<InputField>, 4> BankDetailsPanelUI::Inputs() const {
    return {accountNameInput, bankNameInput, bankBranchInput, accountNumberInput};
}

// A field that is not wired counts as empty, the same way Submit reads it, so both agree on what
// is missing.
bool BankDetailsPanelUI::AllFilled() const {
    for (const Ref<InputField>& f : Inputs())
        if (!f || Trim(f->text()).empty()) return false;
    return true;
}

// The "all required" line goes once the last missing field is filled in: it answered the
// press before, and no longer says anything true.
void BankDetailsPanelUI::OnFieldChanged() {
    // The flag limits this to the "all required" line; without it, typing would also wipe other
    // texts such as "Submitting...".
    if (_missingShown && AllFilled()) {
        _missingShown = false;
        UIKit::SetStatus(statusText.get(), "");
    }
}

void BankDetailsPanelUI::Open(std::function<void()> onSubmitted) {
    _onSubmitted = std::move(onSubmitted);
    if (GameObject* p = panelRoot.get()) p->SetActive(true);
    UIKit::SetStatus(statusText.get(), "");
    _missingShown = false;
    // Held in _back while the panel is open, so the back key closes it; Close resets it.
    _back = BackKey::Layer([self = Ref<BankDetailsPanelUI>(this)] {
        if (self) self->Close();
    });
    // The panel is already visible while the status is fetched, so until the answer arrives it
    // shows the view left from before.
    StartCoroutine(RefreshState());
}

void BankDetailsPanelUI::Close() {
    _back.Reset();
    if (GameObject* p = panelRoot.get()) p->SetActive(false);
}

// Without an AuthManager or a status, both pending and have are false, so the form appears with
// empty fields. A pending request hides the form, and the early return leaves the input fields
// untouched.
Task<> BankDetailsPanelUI::RefreshState() {
    std::optional<BankDetailsStatusDto> status;
    if (AuthManager* auth = AuthManager::Instance) {
        auto fetch = auth->GetBankDetailsStatus();
        status = co_await fetch;
    }
    const bool pending = status && status->HasPending();
    if (GameObject* f = formRoot.get()) f->SetActive(!pending);
    if (GameObject* p = pendingRoot.get()) p->SetActive(pending);
    // The pending view answers no press: no line kept for a status under it.
    if (Text* s = statusText.get()) s->gameObject()->SetActive(!pending);
    if (pending) {
        const BankDetailsRequestDto& p = *status->pending;
        if (Text* t = pendingText.get()) {
            t->text = "Awaiting admin approval:\n" + p.accountName + " · " + p.bankName + " · " +
                      p.bankBranch + " · " + p.accountNumber;
            UIKit::FitHeight(t, 60);
        }
        co_return;
    }
    const bool have = status && status->hasApprovedDetails;
    // Filling by code must not look like typing, so the change listeners are bypassed and
    // OnFieldChanged does not run.
    auto fill = [](const Ref<InputField>& f, const std::string& v) {
        if (InputField* i = f.get()) i->SetTextWithoutNotify(v);
    };
    // Each field is written even when nothing is approved, which clears text left from an earlier
    // opening or a submission.
    fill(bankNameInput, have ? status->bankName : "");
    fill(bankBranchInput, have ? status->bankBranch : "");
    fill(accountNumberInput, have ? status->bankAccountNumber : "");
    fill(accountNameInput, have ? status->bankAccountName : "");
}

void BankDetailsPanelUI::SetBusy(bool on) {
    _busy = on;
    if (Button* b = submitButton.get()) b->interactable = !on;
    // The panel's own indicator is preferred; without one, the dialogs show the busy state. Every
    // SetBusy(true) needs a matching SetBusy(false), or the button stays disabled and
    // OnSubmitClicked ignores presses.
    if (GameObject* g = busyIndicator.get())
        g->SetActive(on);
    else
        dialogs.Busy(on);
}

void BankDetailsPanelUI::OnSubmitClicked() {
    if (_busy) return;
    StartCoroutine(Submit());
}

// The values are copied and trimmed before the wait, so edits made while the request runs do not
// change what is sent. Fields of spaces alone count as missing.
Task<> BankDetailsPanelUI::Submit() {
    auto read = [](const Ref<InputField>& f) { return f ? Trim(f->text()) : std::string(); };
    const std::string bankName = read(bankNameInput), branch = read(bankBranchInput),
                      number = read(accountNumberInput), holder = read(accountNameInput);
    if (bankName.empty() || branch.empty() || number.empty() || holder.empty()) {
        UIKit::SetStatus(statusText.get(), kAllRequired, UIKit::Tone::Error);
        _missingShown = true;
        co_return;
    }
    _missingShown = false;
    SetBusy(true);
    UIKit::SetStatus(statusText.get(), "Submitting...");
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        UIKit::SetStatus(statusText.get(), "Not signed in", UIKit::Tone::Error);
        SetBusy(false);
        co_return;
    }
    auto call = auth->SubmitBankDetailsChange(bankName, branch, number, holder);
    ServiceResult<BankDetailsRequestDto> r = co_await call;
    // Released before the result is examined, so success and failure both leave the button usable.
    SetBusy(false);
    UIKit::SetStatus(statusText.get(), "");
    if (r) {
        dialogs.Info("Submitted", "Your bank details have been submitted for admin review.", "OK");
        // Runs before the refresh, so the opener hears of the submission without waiting for
        // another status fetch.
        if (_onSubmitted) _onSubmitted();
        co_await RefreshState();
    } else {
        dialogs.Info("Submission Failed", r.error.empty() ? "Please try again." : r.error, "OK");
    }
}

// The component sits on an object of its own under root, not on the modal, so hiding panelRoot in
// Close does not deactivate the object that runs its coroutines.
BankDetailsPanelUI* BuildBankDetailsPanel(GameObject* root, PanelDialogs dialogs) {
    UIKit::Modal modal = UIKit::ModalPanel(root, "BankDetailsPanel", 960);
    modal.title->text = "Bank Details";
    modal.message->text = "Withdrawals are paid into this account once an administrator approves it.";
    auto* formRect = UIFactory::CreateRect(modal.panel, "Form", {880, 0});
    GameObject* form = formRect->gameObject();
    auto* v = form->AddComponent<VerticalLayoutGroup>();
    v->spacing = 16;
    v->fitContentHeight = true;
    v->childControlWidth = false;
    auto field = [&](const char* name, const char* label, const char* hint) {
        return UIKit::Field(form, name, label, hint, ContentType::Standard, 860).field;
    };
    GameObject* host = GameObject::Create("BankDetailsPanelUI", root);
    auto* ui = host->AddComponent<BankDetailsPanelUI>();
    ui->accountNameInput = field("AccountName", "Account holder", "Name on the account");
    ui->bankNameInput = field("BankName", "Bank", "Bank name");
    ui->bankBranchInput = field("Branch", "Branch", "Branch name");
    ui->accountNumberInput = field("AccountNumber", "Account number", "Account number");
    ui->submitButton = UIKit::PrimaryButton(form, "Submit", "Submit for Review", 860);
    ui->formRoot = form;

    auto* pendingRect = UIFactory::CreateRect(modal.panel, "Pending", {880, 0});
    auto* pv = pendingRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    pv->fitContentHeight = true;
    pv->childControlWidth = false;
    Text* pending = UIKit::StatusLine(pendingRect->gameObject(), "Text", "", 860);
    pending->wrap = true;
    pending->bestFit = false;
    pending->GetComponent<RectTransform>()->sizeDelta = {860, 170};
    ui->pendingText = pending;
    ui->pendingRoot = pendingRect->gameObject();
    // Starts hidden so that the form is the first view; RefreshState switches to this one when a
    // request is pending.
    pendingRect->gameObject()->SetActive(false);

    // Belongs to the panel rather than to the form, so hiding the form does not hide it and
    // RefreshState has to switch it separately.
    ui->statusText = UIKit::FormStatus(modal.panel, "Status", 860, 2);
    GameObject* buttons = UIKit::ButtonRow(modal.panel, "Buttons", 860, 30);
    ui->closeButton =
        UIFactory::CreateButton(buttons, "Close", "Close", ButtonStyle::Ghost, {400, UIStyle::ButtonHeight});
    ui->panelRoot = modal.root;
    ui->dialogs = std::move(dialogs);
    return ui;
}

}  // namespace carrom
