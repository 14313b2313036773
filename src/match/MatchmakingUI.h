#pragma once
// MatchmakingUI: the matchmaking screen's controller — the search (status dots, the avatar slot
// machine, the searching loop), the opponent-found sequence with both players and the reward
// reveal, the watchdog on a room joined or committed without an opponent, every abort reason's
// text, and the cancel. The net manager reaches it through MatchmakingScreenLink.
//
// Index: settings · link calls · start · found sequence · reward reveal · abort and cancel.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/CountUp.h"
#include "match/MatchLinks.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class AudioSource;
class Button;
class GameObject;
class PlayerAvatarView;
class Sprite;
class Text;
class UIAnimation;

class MatchmakingUI : public Component, public MatchmakingScreenLink {
public:
    static inline MatchmakingUI* Instance = nullptr;
    static constexpr double ConnectHintSeconds = 15;
    static constexpr double ConnectGiveUpSeconds = 60;
    static constexpr double AbortMenuDelaySeconds = 2;

    std::string mainMenuScene = "MainMenu";
    Ref<GameObject> myAvatar, oppAvatar;
    Ref<Text> myNameText, myLevelText, oppNameText, oppLevelText;
    Ref<GameObject> oppBotBadge;  // shown once the opponent found is the server's bot
    Ref<PlayerAvatarView> myAvatarView, oppAvatarView;
    Ref<Text> statusText;
    Ref<Button> cancelButton;
    Ref<UIAnimation> searchingAnimator, foundAnimator;
    double foundAnimSeconds = 2.5;
    Ref<Text> rewardAmountText;
    Ref<GameObject> rewardRoot;  // optional: the reward's caption and icon, shown with an amount
    double rewardCountUpSeconds = 1.2;
    std::function<float(float)> rewardCountUpCurve;  // 0..1 → 0..1; none: ease in and out
    std::vector<std::shared_ptr<Sprite>> slotMachineAvatarSprites;
    double slotMachineFrameSeconds = 0.08;
    AudioClipPtr searchingLoopClip;
    float searchingVolume = 0.6f;
    AudioClipPtr matchFoundClip;
    float matchFoundVolume = 1;
    AudioClipPtr coinFallClip;
    float coinFallVolume = 1;
    Ref<AudioSource> loopSource, oneShotSource;  // created when not set

    // --- Link calls (the net manager) ---------------------------------------------------------
    void OnMatchCommitted() override;
    void OnRoomJoined(const std::string& mySessionId, const CarromState* state) override;
    void OnStateChanged(const CarromState& state, const std::string& mySessionId) override;
    void OnMatchAborted(const std::string& reason, const std::optional<std::string>& message) override;

    void OnCancelClicked();

    // The status line for an abort reason.
    static std::string AbortText(const std::string& reason, const std::optional<std::string>& message);
    static float EaseInOut(float t) { return count_up::EaseInOut(t); }
    static int RoundEven(double v) { return count_up::RoundEven(v); }

    bool starting() const { return _gameStarting; }
    bool committed() const { return _matchCommitted; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    void EnterSearching();
    void ShowLocalProfile();
    void ShowLocalName(const CarromState& state, const std::string& sid);
    void StartWatchdog();
    void StopSearchingEffects();
    void FillPlayers(const CarromState& state);
    Task<> StatusDots();
    Task<> SlotMachine();
    Task<> Watchdog();
    Task<> FoundSequence(const CarromState* state);
    Task<> RewardReveal();
    Task<> AbortToMenu();
    void SetStatus(const std::string& text);

    std::string _mySessionId;
    bool _gameStarting = false;
    bool _matchCommitted = false;
    bool _started = false;
    bool _watchdogRunning = false;
    bool _slotMachineRunning = false;
    const CarromState* _pendingState = nullptr;
    std::string _pendingSessionId;
    std::string _dots[3];
    Subscription _sound, _back;
};

}  // namespace carrom
