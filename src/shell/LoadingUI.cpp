/*
 * Runs the boot as one coroutine, Run, begun by Start. Each phase goes through RunPhase, which
 * moves the bar by time while a work task does the real job. The tasks leave their results in
 * `_okToProceed`, `_loggedIn` and `_menuLoad`, and Run reads these after the phase to choose how
 * to go on. It ends at the login scene, at the main menu, or at the forced-update panel, where the
 * sequence stops. Update only turns the spinner.
 */
#include "shell/LoadingUI.h"

#include <algorithm>

#include "account/AuthManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Reachability.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/AppVersion.h"
#include "shell/BlockingPanelUI.h"
#include "shell/ConfirmDialog.h"
#include "shell/ForceUpdatePanelUI.h"
#include "shell/ScreenTiming.h"
#include "shell/ServerConfig.h"
#include "shell/VersionUtil.h"

namespace carrom {

// ---- The bar ----

std::pair<float, float> LoadingUI::PhaseRange(int phaseIndex) const {
    // Each duration counts as at least 0.01 s, so the total is never zero. With four phases of 2
    // s, phase 1 has 2 s of 8 before it and gets {0.25, 0.5}; an index past 3 gives {1, 1}.
    const float d[4] = {std::max(connectingDuration, 0.01f), std::max(checkingUpdateDuration, 0.01f),
                        std::max(loadingProfileDuration, 0.01f), std::max(loadingMenuDuration, 0.01f)};
    const float total = d[0] + d[1] + d[2] + d[3];
    float before = 0;
    for (int i = 0; i < phaseIndex && i < 4; ++i) before += d[i];
    const float own = phaseIndex >= 0 && phaseIndex < 4 ? d[phaseIndex] : 0;
    return {before / total, (before + own) / total};
}

float LoadingUI::PhaseProgress(float start, float end, float elapsed, float duration, bool workRunning,
                               const std::function<float(float)>& curve) {
    const float u = std::clamp(elapsed / std::max(duration, 0.01f), 0.0f, 1.0f);
    const float f = std::clamp(curve ? curve(u) : u, 0.0f, 1.0f);
    float p = start + (end - start) * f;
    if (workRunning) p = std::min(p, start + 0.95f * (end - start));
    return p;
}

void LoadingUI::SetBar(float value, const std::string& message) {
    _progress = value;
    if (progressFill) progressFill->fillAmount = value;
    if (statusText) statusText->text = message;
}

void LoadingUI::ShowLoadingRoot(bool shown) {
    if (loadingRoot) loadingRoot->SetActive(shown);
}

std::string LoadingUI::Installed() const {
    return installedVersion.empty() ? std::string(AppVersion()) : installedVersion;
}

std::string LoadingUI::VersionLabel() const {
    const ServerConfig* config = ServerConfig::Instance();
    return Installed() + (config && config->devMode ? "d" : "");
}

void LoadingUI::Update() {
    if (spinner) {
        Transform& t = spinner->transform();
        t.SetLocalEulerZ(t.localEulerZ() - spinSpeed * static_cast<float>(Time::deltaTime));
    }
}

void LoadingUI::Start() {
    StartCoroutine(Run());
}

// ---- The sequence ----

Task<> LoadingUI::RunPhase(std::string message, float duration, int phaseIndex, std::optional<Task<>> work) {
    const auto [start, end] = PhaseRange(phaseIndex);
    duration = std::max(duration, 0.01f);
    float t = 0;
    while (true) {
        // The work is only polled here and is awaited once it is done, so it must make progress by
        // itself from the moment it is created. A phase without work ends on time alone.
        const bool finished = !work || work->Done();
        if (t >= duration && finished) {
            if (work) co_await *work;
            SetBar(end, message);
            co_return;
        }
        t += static_cast<float>(Time::deltaTime);
        SetBar(PhaseProgress(start, end, t, duration, !finished, fillCurve), message);
        co_await NextFrame();
    }
}

Task<> LoadingUI::WaitForNetwork() {
    if (Reachability::IsReachable()) co_return;
    _state = State::WaitingForNetwork;
    if (!noNetworkPanel) {
        Log::Error("[LoadingUI] No-network panel is not configured; going on without a network");
        co_return;
    }
    // The panel stays until a poll finds a network, so it can remain for about 3 s after the
    // connection is back.
    ShowLoadingRoot(false);
    noNetworkPanel->Show();
    while (!Reachability::IsReachable()) co_await WaitForSeconds(NoNetworkPollSeconds);
    noNetworkPanel->Hide();
    ShowLoadingRoot(true);
}

Task<bool> LoadingUI::CheckAppVersionOrBlock() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        Log::Warning("[LoadingUI] No auth client; the maintenance and version checks are skipped");
        co_return true;
    }
    bool maintenanceShown = false;
    // Puts the loading panel and the state back after a maintenance notice. It does nothing if
    // none was shown, so the exit without a configuration and the normal one can both call it.
    auto endMaintenance = [&] {
        if (!maintenanceShown) return;
        if (maintenancePanel) maintenancePanel->Hide();
        ShowLoadingRoot(true);
        maintenanceShown = false;
        _state = State::CheckingUpdate;
    };
    std::optional<AppConfigDto> config;
    while (true) {
        config = co_await AuthManager::Instance->FetchAppConfig();
        if (!config) {
            Log::Warning("[LoadingUI] No app configuration; the maintenance and version checks are skipped");
            endMaintenance();
            co_return true;
        }
        if (!config->maintenanceMode) break;
        if (!maintenancePanel) {
            Log::Error("[LoadingUI] Maintenance panel is not configured; going on despite maintenance");
            break;
        }
        _state = State::Maintenance;
        ShowLoadingRoot(false);
        maintenancePanel->Show(config->maintenanceMessage);
        maintenanceShown = true;
        co_await WaitForSeconds(MaintenancePollSeconds);
        // The auth client may be gone after the wait, and the next round dereferences it.
        if (!AuthManager::Instance) co_return true;
    }
    endMaintenance();
    const std::string installed = Installed();
    Log::Info("[LoadingUI] Version check: installed={} minVersion={}", installed, config->minVersion);
    if (!VersionUtil::IsOlderThan(installed, config->minVersion)) co_return true;
    if (!forceUpdatePanel) {
        Log::Error("[LoadingUI] Forced-update panel is not configured; going on with an outdated version");
        co_return true;
    }
    _state = State::ForcedUpdate;
    ShowLoadingRoot(false);
    forceUpdatePanel->Show(*config, "");
    co_return false;
}

Task<> LoadingUI::CheckWork() {
    // RunPhase takes work without a result, so the answer reaches Run through this member.
    _okToProceed = co_await CheckAppVersionOrBlock();
}

Task<> LoadingUI::ProfileWork() {
    // Starts as signed out, so each early return below sends Run to the login scene. It turns true
    // only after the player data call has come back.
    _loggedIn = false;
    if (!AuthManager::Instance) co_return;
    const bool restored = co_await AuthManager::Instance->TryAutoSignIn();
    if (!restored || !AuthManager::Instance) co_return;
    co_await AuthManager::Instance->LoadPlayerData();
    _loggedIn = true;
}

// Loads the menu in the background with activation held back, so the new scene cannot take over
// before the bar has filled; Run releases it at the end. Since the held scene is not activated, a
// progress of 0.9 counts as loaded. The wait keeps its own shared pointer to the operation.
Task<> LoadingUI::MenuWork() {
    _menuLoad = SceneManager::LoadSceneAsync(mainMenuScene);
    _menuLoad->allowSceneActivation = false;
    std::shared_ptr<AsyncOperation> load = _menuLoad;
    // Made in a statement of its own: g++ 12 destroys a lambda built inside a co_await
    // expression twice, which here dropped the load's last reference early.
    auto loaded = WaitUntil([load] { return load->progress >= 0.9f || load->isDone; });
    co_await loaded;
}

Task<> LoadingUI::Run() {
    if (versionText) versionText->text = VersionLabel();

    _state = State::Connecting;
    // Each phase is made in a statement of its own: g++ 12 mishandles temporaries (here the
    // work task) built inside a co_await expression.
    Task<> connecting = RunPhase(msgConnecting, connectingDuration, 0, std::nullopt);
    co_await connecting;
    co_await WaitForNetwork();

    _state = State::CheckingUpdate;
    Task<> checking = RunPhase(msgCheckingUpdate, checkingUpdateDuration, 1, CheckWork());
    co_await checking;
    if (!_okToProceed) co_return;  // the forced-update panel owns the screen

    _state = State::LoadingProfile;
    Task<> profile = RunPhase(msgProfile, loadingProfileDuration, 2, ProfileWork());
    co_await profile;
    if (!_loggedIn) {
        SetBar(1, msgSignIn);
        _state = State::Done;
        SceneManager::LoadScene(loginScene);
        co_return;
    }

    bool blocked = false;
    if (AuthManager::Instance) blocked = co_await AuthManager::Instance->IsSessionBlockedElsewhere();
    if (blocked) {
        if (AuthManager::Instance) AuthManager::Instance->SignOut();
        SetBar(1, msgSignIn);
        // The dialog outlives the screen change, so it stays up over the login screen.
        ConfirmDialog::Ensure()->ShowInfo("Signed In Elsewhere",
                                          "Your account is signed in on another device.", "OK");
        _state = State::Done;
        SceneManager::LoadScene(loginScene);
        co_return;
    }

    _state = State::LoadingMenu;
    Task<> menu = RunPhase(msgMenu, loadingMenuDuration, 3, MenuWork());
    co_await menu;
    _state = State::Done;
    Log::Info("[LoadingUI] Boot finished; opening {}", mainMenuScene);
    ScreenTiming::Mark("boot finished");
    if (_menuLoad)
        _menuLoad->allowSceneActivation = true;
    else
        SceneManager::LoadScene(mainMenuScene);
}

}  // namespace carrom
