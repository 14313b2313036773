/*
 * Runs the update screen from the events of one ApkUpdater. Show configures the updater, then
 * either lets an already downloaded package go to install or starts a download. From there
 * OnProgress fills the bar and the texts, while OnStateChanged moves the screen through verifying,
 * installing or failing. A failure schedules a delayed Retry, and a withheld install permission
 * parks the flow until OnApplicationFocus resumes it. BuildUpdatePanel assembles the widgets and
 * hands them to the component, whose methods tolerate missing ones.
 */
#include "shell/UpdatePanelUI.h"

#include <cmath>

#include <fmt/format.h>

#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"

namespace carrom {
namespace {

// Does nothing for a missing object or one already in the wanted state, so SetActive runs only on
// a real change.
void SetShown(const Ref<GameObject>& g, bool shown) {
    if (GameObject* o = g.get(); o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

// --- Texts ---------------------------------------------------------------------------

std::string UpdatePanelUI::FormatBytes(std::int64_t bytes) {
    if (bytes <= 0) return "0 B";
    if (bytes < 1024) return fmt::format("{} B", bytes);
    static constexpr const char* units[] = {"KB", "MB", "GB"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // 1536 bytes show as "1.5 KB". The unit stops at GB, so larger sizes just grow the number:
    // 2048 GB stays "2048.0 GB".
    while (value >= 1024 && unit < 2) {
        value /= 1024;
        ++unit;
    }
    return fmt::format("{:.1f} {}", value, units[unit]);
}

std::string UpdatePanelUI::FormatEta(double seconds) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
    // here.
    if (!(seconds >= 1) || !std::isfinite(seconds)) return "almost done";
    // Rounds up, so 59.2 seconds reads "60s left" and the count never shows 0.
    if (seconds < 60) return fmt::format("{}s left", static_cast<long long>(std::ceil(seconds)));
    auto minutes = static_cast<long long>(std::floor(seconds / 60));
    // Halves to even; 59.5 s and up make a whole minute rather than "60s".
    auto rest = static_cast<long long>(std::nearbyint(seconds - static_cast<double>(minutes) * 60));
    // For 119.7 seconds, minutes is 1 and the rest of 59.7 rounds to 60, which carries over to "2m
    // 00s left".
    if (rest >= 60) {
        ++minutes;
        rest -= 60;
    }
    return fmt::format("{}m {:02}s left", minutes, rest);
}

std::optional<double> UpdatePanelUI::EstimateSeconds(std::uint64_t loaded, std::int64_t total,
                                                     double elapsedSeconds) {
    // The sign of total is tested before the cast; a negative value would turn into a huge
    // unsigned one. Stopping at loaded >= total also keeps the subtraction below from wrapping.
    if (loaded == 0 || total <= 0 || loaded >= static_cast<std::uint64_t>(total) || elapsedSeconds < 1)
        return std::nullopt;
    // 30 MB of 120 MB in 10 seconds is 3 MB per second, so the remaining 90 MB give 30 seconds.
    const double rate = static_cast<double>(loaded) / elapsedSeconds;
    if (!(rate > 0)) return std::nullopt;
    return static_cast<double>(static_cast<std::uint64_t>(total) - loaded) / rate;
}

std::string UpdatePanelUI::SizeTimeText(std::uint64_t loaded, std::int64_t total, double elapsedSeconds) {
    // Capped at the signed maximum because FormatBytes takes a signed count and would print a
    // wrapped, negative one as "0 B".
    const auto so = static_cast<std::int64_t>(std::min<std::uint64_t>(loaded, INT64_MAX));
    // Without an announced size there is nothing to count towards ("12.3 MB / 0 B" would mislead).
    if (total <= 0) return FormatBytes(so);
    std::string text = FormatBytes(so) + " / " + FormatBytes(total);
    if (auto eta = EstimateSeconds(loaded, total, elapsedSeconds)) text += " — " + FormatEta(*eta);
    return text;
}

// --- Showing and the attempt -----------------------------------------------------------

double UpdatePanelUI::Now() const {
    return Time::realtimeSinceStartup;
}

bool UpdatePanelUI::IsShown() const {
    return gameObject()->activeInHierarchy();
}

// Begins an update with the given settings, and may be called again: a pending retry is cancelled
// and the same updater is configured anew.
void UpdatePanelUI::Show(const AppConfigDto& config) {
    _config = config;
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    // Created and subscribed only once; subscribing on each Show would need the earlier
    // subscriptions replaced to avoid double handling.
    if (!_updater) {
        ApkUpdater* u = gameObject()->AddComponent<ApkUpdater>();
        _updater = u;
        _stateChanged = u->OnStateChanged.Subscribe([this](ApkUpdater::State s) { OnStateChanged(s); });
        _progressed = u->OnProgress.Subscribe([this](float p) { OnProgress(p); });
    }
    ApkUpdater* u = _updater.get();
    if (_retry) {  // this attempt replaces the one that was due
        StopCoroutine(*_retry);
        _retry.reset();
    }
    u->Configure(config.apkUrl, config.apkSizeBytes, config.apkSha256);
    SetSizeText("");
    ShowBar(true, 0);
    // The texts and bar are reset before the check below, because a state change raised by it sets
    // its own status, which a later reset would overwrite.
    SetStatus(DefaultStatus);
    // A package verified on an earlier run: the state change starts the install.
    if (u->CheckAlreadyDownloaded()) return;
    ResetAttempt();
    u->StartDownload();
}

// Restarts the clock that the average rate is measured against. The far-past estimate time lets
// the first progress report write the size text without waiting a second.
void UpdatePanelUI::ResetAttempt() {
    _attemptStartedAt = Now();
    _lastEstimateAt = -999;
}

void UpdatePanelUI::OnProgress(float progress) {
    if (Image* fill = progressFill.get()) fill->fillAmount = progress;
    SetStatus(fmt::format("Downloading update… {}%", static_cast<int>(std::nearbyint(progress * 100.0))));
    const double now = Now();
    // The bar and percentage follow each report, but the size and time text changes at most once a
    // second so that it stays readable.
    if (now - _lastEstimateAt < 1) return;
    _lastEstimateAt = now;
    if (ApkUpdater* u = _updater.get())
        SetSizeText(SizeTimeText(u->BytesDownloaded(), std::max<std::int64_t>(_config.apkSizeBytes, 0),
                                 now - _attemptStartedAt));
}

void UpdatePanelUI::OnStateChanged(ApkUpdater::State state) {
    switch (state) {
        case ApkUpdater::State::Idle:
            break;
        case ApkUpdater::State::Downloading:
            SetStatus("Downloading update…");
            break;
        case ApkUpdater::State::Verifying:
            ShowBar(false);
            SetStatus("Verifying…");
            break;
        case ApkUpdater::State::ReadyToInstall:
            ShowBar(false);
            SetSizeText("");
            SetStatus("Installing…");
            // Runs last, since it may replace "Installing…" with the permission message.
            TryToInstall();
            break;
        case ApkUpdater::State::Failed: {
            ShowBar(false);
            SetSizeText("");  // the failed attempt's figures no longer mean anything
            // The conditional yields a temporary string when there is no updater; binding it to a
            // const reference keeps it alive to the end of this block.
            const std::string& error = _updater ? _updater->LastError() : std::string();
            SetStatus((error.empty() ? std::string("Update failed.") : error) + " Retrying…", true);
            ScheduleRetry();
            break;
        }
    }
}

void UpdatePanelUI::TryToInstall() {
    ApkUpdater* u = _updater.get();
    if (!u) return;
    // A failed call counts as a missing permission only while the state is still ReadyToInstall.
    // In another state the waiting flag and the status are left as they are.
    if (!u->TryInstall() && u->CurrentState() == ApkUpdater::State::ReadyToInstall) {
        // The settings page is open; the install resumes when the app has the focus again.
        _awaitingInstallPermission = true;
        SetStatus(PermissionStatus);
    }
}

// Resumes an install that was waiting for permission. Other focus changes are ignored, and the
// flag stays set while no install is ready.
void UpdatePanelUI::OnApplicationFocus(bool focused) {
    if (!focused || !_awaitingInstallPermission) return;
    ApkUpdater* u = _updater.get();
    if (!u || !u->HasReadyInstall()) return;
    // Cleared before trying again, because TryToInstall sets it once more if the permission is
    // still withheld.
    _awaitingInstallPermission = false;
    SetStatus("Installing…");
    TryToInstall();
}

void UpdatePanelUI::ScheduleRetry() {
    // At most one retry is pending: a newer failure restarts the delay.
    if (_retry) StopCoroutine(*_retry);
    _retry = StartCoroutine(RetryAfterDelay());
}

Task<> UpdatePanelUI::RetryAfterDelay() {
    co_await WaitForSecondsRealtime(retryDelaySeconds);
    // Forgotten before Retry runs. If the new download failed at once, ScheduleRetry would
    // otherwise find this id and stop the coroutine that is still executing.
    _retry.reset();
    Retry();
}

// Reuses the settings Show gave the updater. The attempt clock restarts too, so time spent on the
// failed attempt and the delay does not lower the new rate.
void UpdatePanelUI::Retry() {
    ApkUpdater* u = _updater.get();
    if (!u) return;
    ResetAttempt();
    ShowBar(true, 0);
    SetSizeText("");
    u->StartDownload();
}

void UpdatePanelUI::Update() {
    // Subtracting turns the ring clockwise, and fmod keeps the angle within one turn however long
    // the screen stays open.
    if (RectTransform* s = spinner.get())
        s->transform().SetLocalEulerZ(std::fmod(
            s->transform().localEulerZ() - spinSpeed * static_cast<float>(Time::unscaledDeltaTime), 360.0f));
}

// Both handlers capture a bare this pointer, so the subscriptions must end with the component.
void UpdatePanelUI::OnDestroy() {
    _stateChanged.Reset();
    _progressed.Reset();
}

void UpdatePanelUI::ShowBar(bool shown, float value) {
    // The fill is written even when hiding; with the default value, ShowBar(false) also empties
    // the bar.
    if (Image* fill = progressFill.get()) fill->fillAmount = value;
    SetShown(progressBar, shown);
}

void UpdatePanelUI::SetStatus(const std::string& text, bool error) {
    if (Text* t = statusText.get()) {
        t->text = text;
        t->color = error ? UIKit::ErrorColor : UIStyle::TextPrimary;
    }
}

void UpdatePanelUI::SetSizeText(const std::string& text) {
    if (Text* t = sizeText.get()) t->text = text;
}

// --- Building the screen ---------------------------------------------------------------

UpdatePanelUI* BuildUpdatePanel(GameObject* parent) {
    // A dimmed layer over the whole screen takes every press: there is no way past it.
    const UIKit::Overlay overlay = UIKit::DimmedCard(parent, "UpdatePanel", {940, 860});
    GameObject* card = overlay.card;

    UIKit::Label(card, "Title", "Updating the game", UIStyle::FontTitle, {0, 335}, {860, 90},
                 TextAnchor::MiddleCenter, UIStyle::TextPrimary, true);

    Image* spin = UIKit::Picture(card, "Spinner", ArtSprites::Get(art::UiTimerRing), {0, 180}, {150, 150});
    spin->type = ImageType::Filled;
    spin->fillMethod = FillMethod::Radial360;
    // The missing part of the ring is what makes its rotation visible.
    spin->fillAmount = 0.72f;
    spin->color = UIStyle::Accent;

    // Failure texts are long: wrap them over up to three lines.
    Text* status = UIFactory::CreateText(card, "Status", UpdatePanelUI::DefaultStatus, UIStyle::FontBody,
                                         TextAnchor::MiddleCenter);
    UIKit::Put(status, {0.5f, 0.5f}, {0, 10}, {860, 160});
    // Text that does not fit the box shrinks, down to size 32.
    status->bestFit = true;
    status->minFontSize = 32;

    Image* track = UIFactory::CreatePanel(card, "ProgressBar", UIStyle::Field, 22);
    track->gradient = false;
    track->outlineWidth = 3;
    track->outlineColor = UIStyle::FieldOutline;
    UIKit::Put(track, {0.5f, 0.5f}, {0, -115}, {780, 44});
    Image* fill = UIFactory::CreatePanel(track->gameObject(), "Fill", UIStyle::Accent, 18);
    fill->gradientColor = UIStyle::AccentDark;
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    // The inset of 5 on each side leaves the track's outline of 3 uncovered.
    fill->GetComponent<RectTransform>()->Stretch(5, 5, 5, 5);

    Text* size = UIKit::Label(card, "SizeText", "", 38, {0, -200}, {860, 60}, TextAnchor::MiddleCenter,
                              UIStyle::TextSecondary);
    UIKit::Label(card, "Hint", "Keep the game open until the installer starts.", 34, {0, -340}, {860, 60},
                 TextAnchor::MiddleCenter, UIStyle::TextMuted);

    // Sits on the overlay's root, so activating this component's object shows the dimmed layer and
    // the card together.
    auto* ui = overlay.root->AddComponent<UpdatePanelUI>();
    ui->progressBar = track->gameObject();
    ui->progressFill = fill;
    ui->statusText = status;
    ui->sizeText = size;
    ui->spinner = spin->GetComponent<RectTransform>();
    // Hidden only after the widgets are wired; Show activates it again.
    overlay.root->SetActive(false);
    return ui;
}

}  // namespace carrom
