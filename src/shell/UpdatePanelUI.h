#pragma once
// UpdatePanelUI: the update screen. Downloads the package through its ApkUpdater with a
// progress bar, a size and time estimate and a spinner, retries on its own after a failure,
// and hands the verified package to the installer (waiting for the user to come back from
// the install-permission page when Android asks for it). There is no way back to the game.
#include <cstdint>
#include <optional>
#include <string>

#include "account/AppConfigDto.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "shell/ApkUpdater.h"

namespace carrom {

class GameObject;
class Image;
class RectTransform;
class Text;

class UpdatePanelUI : public Component {
public:
    float spinSpeed = 200;        // degrees per second, clockwise, unscaled time
    float retryDelaySeconds = 4;  // unscaled seconds from a failure to the next attempt
    Ref<GameObject> progressBar;  // shown while the transfer runs
    Ref<Image> progressFill;      // horizontal fill, 0..1
    Ref<Text> statusText;
    Ref<Text> sizeText;  // size and time estimate
    Ref<RectTransform> spinner;

    static constexpr const char* DefaultStatus = "Starting update…";
    static constexpr const char* PermissionStatus = "Allow installs from this source, then come back here.";

    void Show(const AppConfigDto& config);
    bool IsShown() const;
    ApkUpdater* updater() const { return _updater.get(); }
    bool AwaitingInstallPermission() const { return _awaitingInstallPermission; }

    // "0 B", "1023 B", "1.0 KB" ... one decimal up to GB.
    static std::string FormatBytes(std::int64_t bytes);
    // "almost done", "60s left", "1m 12s left".
    static std::string FormatEta(double seconds);
    // Seconds left at the average rate since the attempt began; none before a second has
    // passed, before the first byte and once everything has arrived.
    static std::optional<double> EstimateSeconds(std::uint64_t loaded, std::int64_t total,
                                                 double elapsedSeconds);
    // "42.3 MB / 118.7 MB — 1m 12s left"; just the bytes so far when no size was announced.
    static std::string SizeTimeText(std::uint64_t loaded, std::int64_t total, double elapsedSeconds);

    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    void OnStateChanged(ApkUpdater::State state);
    void OnProgress(float progress);
    void TryToInstall();
    void ScheduleRetry();
    Task<> RetryAfterDelay();
    void Retry();
    void ResetAttempt();
    void ShowBar(bool shown, float value = 0);
    void SetStatus(const std::string& text, bool error = false);
    void SetSizeText(const std::string& text);
    double Now() const;

    AppConfigDto _config;
    Ref<ApkUpdater> _updater;
    Subscription _stateChanged, _progressed;
    bool _awaitingInstallPermission = false;
    double _attemptStartedAt = 0;
    double _lastEstimateAt = -999;
    std::optional<CoroutineId> _retry;
};

// The update screen on `parent` (a full-screen element of a canvas), hidden until shown.
UpdatePanelUI* BuildUpdatePanel(GameObject* parent);

}  // namespace carrom
