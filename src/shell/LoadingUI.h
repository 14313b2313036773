#pragma once
// LoadingUI: the boot screen "Loading". One fixed sequence — a timed connecting phase, a wait
// for any network, the maintenance and version gates on the server's app configuration, the
// restore of the stored session, the check that the account is not in use on another device —
// then the hand-over to "Login" or "MainMenu". A four-slice progress bar moves on a fake
// schedule that never runs ahead of the real work: each slice fills over at least its phase's
// duration and holds at 95 % of the slice while the work goes on.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"

namespace carrom {

class Image;
class Text;
class ForceUpdatePanelUI;
class MaintenancePanelUI;
class NoNetworkPanelUI;

class LoadingUI : public Component {
public:
    static constexpr double NoNetworkPollSeconds = 3;
    static constexpr double MaintenancePollSeconds = 10;

    float spinSpeed = 200;  // degrees per second, clockwise
    std::string loginScene = "Login";
    std::string mainMenuScene = "MainMenu";
    float connectingDuration = 2;  // seconds of each phase on the fake schedule
    float checkingUpdateDuration = 2;
    float loadingProfileDuration = 2;
    float loadingMenuDuration = 2;
    std::function<float(float)> fillCurve = SmoothStep;  // elapsed fraction → filled fraction
    std::string msgConnecting = "Connecting...";
    std::string msgCheckingUpdate = "Checking for update...";
    std::string msgProfile = "Loading profile...";
    std::string msgMenu = "Loading menu...";
    std::string msgSignIn = "Please sign in";
    std::string installedVersion;  // empty: this build's version

    Ref<GameObject> loadingRoot;  // spinner, status, bar and version; hidden under a blocking panel
    Ref<Image> spinner;
    Ref<Text> statusText;
    Ref<Image> progressFill;  // horizontally filled
    Ref<Text> versionText;
    Ref<ForceUpdatePanelUI> forceUpdatePanel;
    Ref<MaintenancePanelUI> maintenancePanel;
    Ref<NoNetworkPanelUI> noNetworkPanel;

    enum class State {
        Connecting,
        WaitingForNetwork,
        CheckingUpdate,
        Maintenance,
        ForcedUpdate,
        LoadingProfile,
        LoadingMenu,
        Done
    };
    State state() const { return _state; }
    float progress() const { return _progress; }
    bool okToProceed() const { return _okToProceed; }
    bool loggedIn() const { return _loggedIn; }

    // The slice [start, end] of the bar that phase `phaseIndex` (0..3) owns.
    std::pair<float, float> PhaseRange(int phaseIndex) const;
    // The bar at `elapsed` seconds into a phase of slice [start, end].
    static float PhaseProgress(float start, float end, float elapsed, float duration, bool workRunning,
                               const std::function<float(float)>& curve);
    static float SmoothStep(float u) { return u * u * (3 - 2 * u); }
    // The version text: the installed version, with "d" in a dev-server build.
    std::string VersionLabel() const;

    void Start() override;
    void Update() override;

private:
    Task<> Run();
    Task<> RunPhase(std::string message, float duration, int phaseIndex, std::optional<Task<>> work);
    Task<> WaitForNetwork();
    Task<bool> CheckAppVersionOrBlock();
    Task<> CheckWork();
    Task<> ProfileWork();
    Task<> MenuWork();
    void SetBar(float value, const std::string& message);
    void ShowLoadingRoot(bool shown);
    std::string Installed() const;

    State _state = State::Connecting;
    float _progress = 0;
    bool _okToProceed = false;
    bool _loggedIn = false;
    std::shared_ptr<AsyncOperation> _menuLoad;
};

}  // namespace carrom
