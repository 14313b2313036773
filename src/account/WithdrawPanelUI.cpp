/*
 * Shows the coin balance, offers fixed withdrawal amounts and lists earlier requests, all read
 * through AuthManager. Opening the screen starts a poll that keeps launching Refresh for balance
 * and history and RefreshBankDetailsGate for the choice between amount buttons and the
 * bank-details prompt. A tap travels from WithdrawPresetButton's event through OnPresetPicked to
 * RequestWithdrawal, which ends in a dialog and, on success, a fresh history. The _busy flag is
 * shared by the first load and by requests, and it turns new picks away. BuildWithdrawPanel must
 * fill the component's fields before Start runs, because Start wires the buttons from them.
 */
#include "account/WithdrawPanelUI.h"

#include <fmt/format.h>

#include "account/AccountPanelText.h"
#include "account/AuthManager.h"
#include "account/BankDetailsPanelUI.h"
#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {

using namespace account_panels;

// ---- Amount button and history row ----

void WithdrawPresetButton::Start() {
    // The amount is read at the moment of the click, so a Bind made after Start still takes
    // effect.
    UIKit::OnClick(button, this, [](WithdrawPresetButton& p) { p.OnPicked.Raise(p._amount); });
}

// Stores the amount and its label together, so the number shown is the one OnPicked raises.
void WithdrawPresetButton::Bind(std::int32_t amount) {
    _amount = amount;
    if (Text* t = label.get()) t->text = GroupedAmount(amount);
}

void WithdrawPresetButton::SetInteractable(bool on) {
    if (Button* b = button.get()) b->interactable = on;
}

// Each part of the row is optional. Rows made by Refresh have no statusBadge, so there the status
// colour shows only in the text.
void WithdrawRow::Bind(const WithdrawDto& d) {
    RequestId = d.id;
    if (Text* t = amountText.get()) t->text = "-" + GroupedAmount(d.amount);
    if (Text* t = dateText.get()) t->text = FormatDate(d.createdAt);
    const StatusView s = WithdrawStatus(d);
    if (Text* t = statusText.get()) {
        t->text = s.text;
        t->color = s.color;
    }
    if (Image* b = statusBadge.get()) b->color = s.color;
}

// ---- Screen ----

void WithdrawPanelUI::Start() {
    // The listeners hold a Ref and test it before use, so a pick that arrives once the screen is
    // gone does nothing.
    Ref<WithdrawPanelUI> self = this;
    UIKit::OnClick(closeButton, this, &WithdrawPanelUI::Close);
    UIKit::OnClick(addBankDetailsButton, this, &WithdrawPanelUI::OnAddBankDetailsClicked);
    GameObject* container = presetContainer.get();
    for (std::int32_t amount : presetAmounts) {
        if (!container) break;
        Button* b = UIFactory::CreateButton(container, "Preset" + std::to_string(amount), "",
                                            ButtonStyle::Primary, {300, 130});
        auto* preset = b->gameObject()->AddComponent<WithdrawPresetButton>();
        preset->button = b;
        preset->label = b->gameObject()->GetComponentInChildren<Text>(true);  // the container starts hidden
        preset->Bind(amount);
        preset->OnPicked.Listen([self](std::int32_t a) {
            if (self) self->OnPresetPicked(a);
        });
        // RefreshBalanceDisplay walks this list to switch the buttons on and off.
        presetButtons.push_back(preset);
    }
}

void WithdrawPanelUI::OnAddBankDetailsClicked() {
    BankDetailsPanelUI* form = bankDetailsPanel.get();
    if (!form) return;
    Ref<WithdrawPanelUI> self = this;
    // Checks the gate as soon as the form calls back, instead of leaving the old prompt up until
    // the next poll.
    form->Open([self] {
        if (self) self->StartCoroutine(self->RefreshBankDetailsGate());
    });
}

void WithdrawPanelUI::Open() {
    if (GameObject* p = panelRoot.get()) p->SetActive(true);
    UIKit::SetStatus(statusText.get(), "");
    // Marks the load as unfinished before the poll starts, so that the first Refresh to finish
    // lifts the busy state set just below. Even a Refresh that ends at once, for want of an
    // AuthManager, then finds something to lift.
    _initialLoadDone = false;
    RefreshBalanceDisplay();
    SetBusy(true);
    // Opening twice without a Close replaces the running poll, so two loops never run side by
    // side.
    if (_polling) StopCoroutine(_poll);
    _polling = true;
    _poll = StartCoroutine(Poll());
    // The minimum is read once per opening, outside the poll.
    StartCoroutine(RefreshMinimumBalance());
    _back = BackKey::Layer([self = Ref<WithdrawPanelUI>(this)] {
        if (self) self->Close();
    });
}

// Stops the polling loop, but a Refresh or a withdrawal request already under way is a coroutine
// of its own. Ending the initial load here keeps the busy overlay from staying up when the screen
// closes before the first answer.
void WithdrawPanelUI::Close() {
    _back.Reset();
    if (GameObject* p = panelRoot.get()) p->SetActive(false);
    if (_polling) StopCoroutine(_poll);
    _polling = false;
    EndInitialLoad();
}

Task<> WithdrawPanelUI::Poll() {
    while (true) {
        // Both are started rather than awaited, so a slow answer does not hold back the next
        // round. The first round comes right at opening, before any wait.
        StartCoroutine(Refresh());
        StartCoroutine(RefreshBankDetailsGate());
        co_await WaitForSeconds(PollIntervalSeconds);
    }
}

void WithdrawPanelUI::SetBusy(bool on) {
    const bool was = _busy;
    _busy = on;
    // The amount buttons depend on _busy as well as on the balance, so they are worked out again
    // with each change.
    RefreshBalanceDisplay();
    // The screen's own indicator may be set repeatedly. The shared overlay is called only when the
    // state changes, so its on and off calls alternate.
    if (GameObject* g = busyIndicator.get())
        g->SetActive(on);
    else if (was != on)
        dialogs.Busy(on);
}

// Takes effect once per opening. Later polls also end up here, and without the guard they would
// clear the busy state of a withdrawal request still waiting for its answer.
void WithdrawPanelUI::EndInitialLoad() {
    if (_initialLoadDone) return;
    _initialLoadDone = true;
    SetBusy(false);
}

void WithdrawPanelUI::RefreshBalanceDisplay() {
    AuthManager* auth = AuthManager::Instance;
    // Without an AuthManager both counts show as 0.
    const std::int32_t spendable = auth ? auth->Coins() : 0;
    const std::int32_t locked = auth ? auth->LockedCoins() : 0;
    if (Text* t = balanceText.get()) t->text = BalanceText(spendable, locked);
    for (auto& p : presetButtons)
        if (WithdrawPresetButton* b = p.get())
            b->SetInteractable(PresetClickable(spendable, b->Amount(), minBalanceAfterWithdraw, _busy));
}

Task<> WithdrawPanelUI::Refresh() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        EndInitialLoad();
        co_return;
    }
    // Both calls are made before either is awaited. The profile is awaited before the balance is
    // redrawn, so the display uses the coins as they stand after that load.
    auto list = auth->FetchWithdrawals();
    auto profile = auth->LoadPlayerData();
    std::optional<std::vector<WithdrawDto>> fetched = co_await list;
    co_await profile;
    RefreshBalanceDisplay();
    // The history is rebuilt whole. Nothing is awaited from here to the end, so overlapping
    // refreshes cannot mix their rows.
    for (auto& r : rows)
        if (r) GameObject::Destroy(r->gameObject());
    rows.clear();
    if (fetched && withdrawListContent) {
        for (const WithdrawDto& d : *fetched) {
            // The size of the freshly cleared list numbers the rows: Row0, Row1 and so on.
            UIKit::ListRow view = UIKit::Row(withdrawListContent.get(), "Row" + std::to_string(rows.size()),
                                             "", " ", {960, 150});
            // Wider than the row's trailing slot: a rejection carries its reason.
            Text* status = UIKit::Label(view.root, "Status", "", 34, {240, 0}, {420, 60},
                                        TextAnchor::MiddleRight, PendingColor, true);
            auto* row = view.root->AddComponent<WithdrawRow>();
            row->amountText = view.title;
            row->dateText = view.subtitle;
            row->statusText = status;
            row->Bind(d);
            rows.push_back(row);
        }
    }
    if (GameObject* e = emptyListLabel.get()) e->SetActive(rows.empty());
    EndInitialLoad();
}

Task<> WithdrawPanelUI::RefreshBankDetailsGate() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) co_return;
    auto fetch = auth->GetBankDetailsStatus();
    std::optional<BankDetailsStatusDto> status = co_await fetch;
    if (!status) {
        Log::Warning("[Withdraw] bank details status unavailable — keeping previous gate state");
        co_return;
    }
    // Decides from the approved and pending flags whether the amounts, the prompt and the add
    // button show. When the result has no text, the previous prompt text stays.
    const GateView gate = BankGate(status->hasApprovedDetails, status->HasPending());
    if (GameObject* c = presetContainer.get()) c->SetActive(gate.presetsShown);
    if (GameObject* g = bankDetailsGatePanel.get()) g->SetActive(gate.gateShown);
    if (Text* t = bankDetailsGateText.get(); t && gate.gateText) t->text = *gate.gateText;
    if (Button* b = addBankDetailsButton.get()) b->gameObject()->SetActive(gate.addButtonShown);
}

Task<> WithdrawPanelUI::RefreshMinimumBalance() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) co_return;
    auto fetch = auth->FetchAppConfig();
    std::optional<AppConfigDto> config = co_await fetch;
    if (!config) co_return;
    minBalanceAfterWithdraw = config->minBalanceAfterWithdraw;
    // The minimum is one of the inputs that decide which amounts can be clicked.
    RefreshBalanceDisplay();
}

void WithdrawPanelUI::OnPresetPicked(std::int32_t amount) {
    if (_busy) return;
    StartCoroutine(RequestWithdrawal(amount));
}

Task<> WithdrawPanelUI::RequestWithdrawal(std::int32_t amount) {
    AuthManager* auth = AuthManager::Instance;
    const std::int32_t spendable = auth ? auth->Coins() : 0;
    // Checks again at the time of the request, since coins or minimum may have changed since the
    // button was enabled. With 5200 coins, an amount of 5000 and a minimum of 500, 200 would
    // remain and the request is refused; with 5500 coins exactly 500 remain and it goes ahead. The
    // subtraction is done in 64 bits so it cannot overflow.
    if (std::int64_t{spendable} - amount < minBalanceAfterWithdraw) {
        UIKit::SetStatus(
            statusText.get(),
            fmt::format("Balance after withdrawal can't go below {} coins", minBalanceAfterWithdraw),
            UIKit::Tone::Error);
        co_return;
    }
    // Set before the wait so OnPresetPicked rejects a second tap. Each way out below has to clear
    // it again.
    SetBusy(true);
    UIKit::SetStatus(statusText.get(), "Sending request...");
    if (!auth) {
        UIKit::SetStatus(statusText.get(), "Not signed in", UIKit::Tone::Error);
        SetBusy(false);
        co_return;
    }
    auto call = auth->RequestWithdrawal(amount);
    ServiceResult<WithdrawDto> r = co_await call;
    SetBusy(false);
    UIKit::SetStatus(statusText.get(), "");
    if (r) {
        dialogs.Info(
            "Request Sent",
            "Your withdrawal request for " + GroupedAmount(amount) + " coins has been submitted for review.",
            "OK");
        // Brings the new request and the changed balance in without waiting for the next poll.
        StartCoroutine(Refresh());
    } else {
        dialogs.Info("Request Failed", r.error.empty() ? "Please try again." : r.error, "OK");
    }
}

// ---- The screen's objects ----

WithdrawPanelUI* BuildWithdrawPanel(GameObject* root, BankDetailsPanelUI* bankDetails, PanelDialogs dialogs) {
    constexpr float kWide = 1000;
    Image* back = UIFactory::CreatePanel(root, "WithdrawPanel", UIStyle::Background, 0);
    back->GetComponent<RectTransform>()->Stretch();
    back->gradient = true;
    back->gradientColor = UIStyle::BackgroundBottom;
    GameObject* panel = back->gameObject();
    // The component lives on a host beside the panel, not on it, so hiding the panel leaves the
    // host active. The host stays inactive until the end because Start needs the buttons and the
    // preset container assigned below.
    GameObject* host = GameObject::Create("WithdrawPanelUI", root);
    host->SetActive(false);
    auto* ui = host->AddComponent<WithdrawPanelUI>();
    ui->panelRoot = panel;
    ui->bankDetailsPanel = bankDetails;
    ui->dialogs = std::move(dialogs);

    UIKit::HeaderBar bar =
        UIKit::Header(panel, "Header", "Withdraw", true, ArtSprites::Get(art::IconBack), 160);
    ui->closeButton = bar.back;

    auto* colRect = UIFactory::CreateRect(panel, "Column", {kWide, 0});
    // Hangs from the top centre, 190 below the edge. The height of 0 is only a start: the layout
    // group fits it to the content.
    colRect->Place({0.5f, 1}, {0, -190}, {kWide, 0});
    auto* v = colRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = 24;
    v->fitContentHeight = true;
    v->childControlWidth = false;
    GameObject* col = colRect->gameObject();

    Image* balanceCard = UIFactory::CreatePanel(col, "BalanceCard", UIStyle::Panel, 36);
    balanceCard->GetComponent<RectTransform>()->sizeDelta = {kWide, 130};
    UIKit::Picture(balanceCard->gameObject(), "Coin", ArtSprites::Get(art::IconCoin), {-430, 0}, {80, 80});
    ui->balanceText = UIKit::Label(balanceCard->gameObject(), "Balance", "", 46, {50, 0}, {860, 80},
                                   TextAnchor::MiddleLeft, UIStyle::TextPrimary, true);

    GameObject* gate = UIKit::Card(col, "Gate", "", kWide);
    Text* gateText = UIKit::StatusLine(gate, "Text", "", 900);
    // The prompt wraps at a fixed text size inside its 900 by 110 box instead of shrinking to one
    // line.
    gateText->wrap = true;
    gateText->bestFit = false;
    gateText->alignment = TextAnchor::MiddleCenter;
    gateText->GetComponent<RectTransform>()->sizeDelta = {900, 110};
    ui->bankDetailsGateText = gateText;
    ui->addBankDetailsButton = UIKit::PrimaryButton(gate, "AddBankDetails", "Add Bank Details", 900);
    ui->bankDetailsGatePanel = gate;
    // Prompt and amounts both start hidden, and the first bank-details answer picks which to show.
    gate->SetActive(false);

    auto* presets = UIFactory::CreateRect(col, "Presets", {kWide, 0});
    auto* grid = presets->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {300, 130};
    grid->spacing = {30, 24};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Three cells of 300 with two gaps of 30 take 960 of the 1000 available. The five default
    // amounts make two rows, 130 + 24 + 130 = 284 high.
    grid->constraintCount = 3;
    grid->fitContentHeight = true;
    grid->childAlignment = TextAnchor::UpperCenter;
    ui->presetContainer = presets->gameObject();
    presets->gameObject()->SetActive(false);  // until the bank-details status is known

    ui->statusText = UIKit::FormStatus(col, "Status", kWide);

    UIKit::Label(col, "HistoryTitle", "History", 44, {0, 0}, {kWide, 60}, TextAnchor::MiddleLeft,
                 UIStyle::TextPrimary, true);
    UIKit::ListView* list = UIKit::ScrollList(col, "History", {kWide, 820}, "No withdrawals yet");
    ui->withdrawListContent = list->content.get();
    ui->emptyListLabel = list->emptyState.get();

    panel->SetActive(false);
    // Activated last, with the fields filled. The panel itself waits for Open.
    host->SetActive(true);
    return ui;
}

}  // namespace carrom
