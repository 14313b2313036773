/*
 * Shows the player's referral code and earnings, and copies the code or an invitation to the
 * clipboard. Open shows the panel and starts Load, which keeps the server's answer in _summary;
 * Render and both button handlers read it from there. _loading allows one fetch at a time. A
 * failed fetch leaves the earlier summary in place, so its code can still be copied.
 * BuildReferAndEarnPanel creates the objects and leaves the panel hidden.
 */
#include "account/ReferAndEarnUI.h"

#include <fmt/format.h>

#include "account/AccountPanelText.h"
#include "account/AuthManager.h"
#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/Clipboard.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {

namespace {

// Tolerates an unset Ref, so callers can switch optional objects without testing them first.
void Show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}

}  // namespace

void ReferAndEarnUI::Start() {
    // Open and Close repeat this default so that neither depends on Start having run.
    if (!panelRoot) panelRoot = gameObject();
    UIKit::OnClick(copyButton, this, &ReferAndEarnUI::OnCopyClicked);
    UIKit::OnClick(shareButton, this, &ReferAndEarnUI::OnShareClicked);
    UIKit::OnClick(closeButton, this, &ReferAndEarnUI::Close);
    // The builder leaves the toast active, so this call is what hides it at first.
    Show(copiedToast, false);
}

void ReferAndEarnUI::Open() {
    if (!panelRoot) panelRoot = gameObject();
    Show(panelRoot, true);
    Ref<ReferAndEarnUI> self = this;
    _back = BackKey::Layer([self] {
        if (self) self->Close();
    });
    // Fetches anew on each Open; figures from an earlier visit stay visible until the answer
    // arrives.
    Refresh();
}

void ReferAndEarnUI::Close() {
    _back.Reset();
    if (!panelRoot) panelRoot = gameObject();
    Show(panelRoot, false);
}

void ReferAndEarnUI::Refresh() {
    // A fetch already under way will fill the screen, so a second request is dropped, not queued.
    if (_loading) return;
    StartCoroutine(Load());
}

// The two directions are not symmetrical: turning loading on clears the error and disables the
// buttons, but turning it off restores neither. Load decides both from the outcome.
void ReferAndEarnUI::SetLoading(bool on) {
    _loading = on;
    Show(loadingLabel, on);
    if (on) {
        Show(errorLabel, false);
        SetActions(false);
    }
}

void ReferAndEarnUI::SetActions(bool on) {
    if (Button* b = copyButton.get()) b->interactable = on;
    if (Button* b = shareButton.get()) b->interactable = on;
}

Task<> ReferAndEarnUI::Load() {
    SetLoading(true);
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        SetLoading(false);
        // The buttons stay disabled on this path, as SetLoading left them.
        Show(errorLabel, true);
        co_return;
    }
    auto fetch = auth->GetReferralSummary();
    ServiceResult<ReferralSummary> r = co_await fetch;
    // Cleared before the result is examined, so success and failure both allow the next Refresh.
    SetLoading(false);
    if (!r) {
        // The last summary stays underneath; only the label says the refresh failed.
        Show(errorLabel, true);
        // Buttons come back only if an earlier summary has a code; when the first fetch fails they
        // stay disabled.
        if (_summary) SetActions(!_summary->referralCode.empty());
        co_return;
    }
    _summary = std::move(*r);
    Render();
}

void ReferAndEarnUI::Render() {
    if (!_summary) return;
    const ReferralSummary& s = *_summary;
    if (Text* t = codeText.get()) t->text = s.referralCode;
    if (Text* t = friendsInvitedText.get()) t->text = fmt::format("{}", s.friendsInvited);
    if (Text* t = rewardsEarnedText.get()) t->text = fmt::format("{} Coins", s.coinsEarned);
    // With a threshold of 5 and a reward of 50 this reads "when a friend plays 5 matches, you earn
    // 50 coins."
    if (Text* t = ruleText.get())
        t->text = fmt::format("when a friend plays {} matches, ", s.matchThreshold) +
                  fmt::format("you earn {} coins.", s.rewardPerReferral);
    // An account without a code gets its figures shown but has nothing to copy, so both buttons
    // are disabled.
    SetActions(!s.referralCode.empty());
}

void ReferAndEarnUI::OnCopyClicked() {
    // The handlers are public, so they check for a code themselves instead of relying on the
    // disabled buttons.
    if (!_summary || _summary->referralCode.empty()) return;
    Clipboard::SetText(_summary->referralCode);
    ShowToast();
}

void ReferAndEarnUI::OnShareClicked() {
    if (!_summary || _summary->referralCode.empty()) return;
    Clipboard::SetText(account_panels::ShareText(shareMessage, _summary->referralCode));
    ShowToast();
}

void ReferAndEarnUI::ShowToast() {
    if (!copiedToast) return;
    Show(copiedToast, true);
    // A new tap restarts the countdown: taps at 0 and 1 second hide the toast at 2.5 seconds, not
    // 1.5. The flag is needed because _toast keeps its old id after the coroutine has ended.
    if (_toastRunning) StopCoroutine(_toast);
    _toastRunning = true;
    _toast = StartCoroutine(HideToastLater());
}

Task<> ReferAndEarnUI::HideToastLater() {
    co_await WaitForSecondsRealtime(ToastSeconds);
    // Tells ShowToast that there is no longer a coroutine to stop.
    _toastRunning = false;
    Show(copiedToast, false);
}

// ---- The screen's objects ----

namespace {

// A small card with a caption over a large value.
Text* StatCard(GameObject* row, const std::string& name, const std::string& caption, float width) {
    // Returns the value label, which the caller keeps for Render to fill; it shows "0" until then.
    // Text is 60 narrower than the card, so a 480 card gives it 420.
    Image* card = UIFactory::CreatePanel(row, name, UIStyle::Panel, 36);
    card->GetComponent<RectTransform>()->sizeDelta = {width, 220};
    UIKit::Label(card->gameObject(), "Caption", caption, 34, {0, 50}, {width - 60, 50},
                 TextAnchor::MiddleCenter, UIStyle::TextSecondary);
    return UIKit::Label(card->gameObject(), "Value", "0", 64, {0, -30}, {width - 60, 90},
                        TextAnchor::MiddleCenter, UIStyle::Accent, true);
}

}  // namespace

ReferAndEarnUI* BuildReferAndEarnPanel(GameObject* root) {
    constexpr float kWide = 1000;
    Image* back = UIFactory::CreatePanel(root, "ReferAndEarnPanel", UIStyle::Background, 0);
    back->GetComponent<RectTransform>()->Stretch();
    back->gradient = true;
    back->gradientColor = UIStyle::BackgroundBottom;
    GameObject* panel = back->gameObject();
    GameObject* host = GameObject::Create("ReferAndEarnUI", root);
    // Held inactive until the references below are set, because Start connects the buttons through
    // them.
    host->SetActive(false);
    auto* ui = host->AddComponent<ReferAndEarnUI>();
    ui->panelRoot = panel;

    UIKit::HeaderBar bar =
        UIKit::Header(panel, "Header", "Refer & Earn", true, ArtSprites::Get(art::IconBack), 160);
    ui->closeButton = bar.back;

    auto* colRect = UIFactory::CreateRect(panel, "Column", {kWide, 0});
    colRect->Place({0.5f, 1}, {0, -200}, {kWide, 0});
    auto* v = colRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = 28;
    v->fitContentHeight = true;
    v->childControlWidth = false;
    GameObject* col = colRect->gameObject();

    Text* intro = UIKit::StatusLine(
        col, "Intro", "Invite friends to play. When they sign up with your code and play, you earn coins.",
        kWide);
    // Wrapping replaces shrink-to-fit here, so the long sentence runs over several lines at its
    // normal size.
    intro->wrap = true;
    intro->bestFit = false;
    intro->alignment = TextAnchor::MiddleCenter;
    UIKit::FitHeight(intro, 110);

    GameObject* codeCard = UIKit::Card(col, "Code", "Your referral code", kWide);
    Text* code = UIKit::StatusLine(codeCard, "Value", "", 900);
    code->fontSize = 84;
    code->fontStyle = FontStyle::Bold;
    code->color = UIStyle::Accent;
    code->alignment = TextAnchor::MiddleCenter;
    code->GetComponent<RectTransform>()->sizeDelta = {900, 120};
    ui->codeText = code;
    GameObject* actions = UIKit::ButtonRow(codeCard, "Buttons", 900, 40);
    ui->copyButton = UIFactory::CreateButton(actions, "Copy", "Copy Code", ButtonStyle::Secondary,
                                             {420, UIStyle::ButtonHeight});
    ui->shareButton = UIFactory::CreateButton(actions, "Share", "Share", ButtonStyle::Primary,
                                              {420, UIStyle::ButtonHeight});
    Text* toast = UIKit::StatusLine(codeCard, "Copied", "Copied to the clipboard", 900);
    toast->color = UIStyle::Accent;
    toast->alignment = TextAnchor::MiddleCenter;
    // Only the object is kept, since the component switches the toast on and off and never changes
    // its text.
    ui->copiedToast = toast->gameObject();

    GameObject* stats = UIKit::ButtonRow(col, "Stats", kWide, 40, 230);
    // Two cards of 480 take 960 of the row's 1000, which leaves room for a gap of 40.
    ui->friendsInvitedText = StatCard(stats, "Invited", "Friends invited", 480);
    ui->rewardsEarnedText = StatCard(stats, "Earned", "Rewards earned", 480);

    GameObject* rule = UIKit::Card(col, "Rule", "How it works", kWide);
    Text* ruleText = UIKit::StatusLine(rule, "Text", "", 900);
    ruleText->wrap = true;
    ruleText->bestFit = false;
    ruleText->alignment = TextAnchor::MiddleCenter;
    ruleText->GetComponent<RectTransform>()->sizeDelta = {900, 110};
    ui->ruleText = ruleText;

    Text* loading = UIKit::StatusLine(col, "Loading", "Loading your referrals...", kWide);
    loading->alignment = TextAnchor::MiddleCenter;
    loading->gameObject()->SetActive(false);
    ui->loadingLabel = loading->gameObject();
    Text* error = UIKit::StatusLine(col, "Error", "Couldn't load your referrals. Please try again.", kWide);
    error->alignment = TextAnchor::MiddleCenter;
    error->color = UIKit::ErrorColor;
    error->gameObject()->SetActive(false);
    ui->errorLabel = error->gameObject();

    panel->SetActive(false);
    host->SetActive(true);
    return ui;
}

}  // namespace carrom
