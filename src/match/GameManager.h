#pragma once
// GameManager: the end of an online match on the board screen — the winner banner and sound,
// the game-over panel with both players, the winner badges and the reward count-up, the
// voided-match dialog, the rematch negotiation through the room server, the new search after a
// bot match or when the opponent has gone, and the exit to the menu (or to the boot screen
// while the server is in maintenance).
//
// Index: settings and state · in-match avatars · game over · panel · voided match · rematch ·
// exit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "match/MatchLinks.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

struct PlayerState;
struct RematchInfoMsg;
class AudioSource;
class Button;
class GameObject;
class PlayerAvatarView;
class RoomThemeApplier;
class Text;

struct PlayerSnapshot {
    std::string username;
    std::string avatarUrl;
    std::int32_t level = 1;
    bool valid = false;
    static PlayerSnapshot Of(const PlayerState* p);
};

class GameManager : public Component, public GameOverLink {
public:
    static inline GameManager* Instance = nullptr;

    // --- Settings -----------------------------------------------------------------------------
    Ref<GameObject> gameOverMenu;
    Ref<GameObject> myWinnerBadge, oppWinnerBadge;
    std::string mainMenuScene = "MainMenu";
    std::string loadingScene = "Loading";
    double gameOverMenuDelay = 3;                       // seconds from the end banner to the panel
    Ref<PlayerAvatarView> myAvatarView, oppAvatarView;  // in-match avatars
    Ref<PlayerAvatarView> myAvatarViewGameOver, oppAvatarViewGameOver;
    Ref<Text> myNameTextGameOver, myLevelTextGameOver, oppNameTextGameOver, oppLevelTextGameOver;
    Ref<GameObject> oppBotBadgeGameOver;  // shown when the opponent was the server's bot
    Ref<Text> resultText;                 // "You Won!" / "Opponent Won!" on the panel
    Ref<Text> rewardLabelText, rewardAmountText;
    Ref<GameObject> rewardIcon;  // the coin beside the amount
    double rewardCountUpSeconds = 1.2;
    std::function<float(float)> rewardCountUpCurve;  // none: ease in and out
    AudioClipPtr coinFallClip;
    float coinFallVolume = 1;
    Ref<AudioSource> rewardSfxSource;  // created when missing
    Ref<GameObject> rematchRoot;
    Ref<Button> rematchRequestButton;
    Ref<GameObject> rematchWaitingPanel, rematchOfferPanel;
    Ref<Text> rematchWaitingText, rematchOfferText, rematchStatusText;
    Ref<GameObject> voidedDialog;  // "Match Cancelled" with OK
    Ref<Text> voidedMessageText;
    Ref<RoomThemeApplier> themeApplier;  // applied again just before the panel shows
    double rematchWaitTimeoutSeconds = 13;

    // --- Link calls (the match controller) ------------------------------------------------------
    void OnNetworkGameOver(const std::string& winnerId, const std::string& mySessionId, int reward,
                           bool endedByLeave, bool iLeft) override;
    void OnMatchVoided(const std::string& leftBySessionId, const std::string& mySessionId) override;

    // --- Buttons ----------------------------------------------------------------------------------
    void OnBackToMenuClicked();
    void OnRematchRequestClicked();
    void OnRematchAcceptClicked();
    void OnRematchDeclineClicked();

    // The text of an ended rematch negotiation.
    static std::string RematchEndText(const std::string& reason);

    bool gameOver() const { return _gameOver; }
    bool avatarsShown() const { return _avatarsShown; }
    bool rematchIsMatchmaking() const { return _rematchIsMatchmaking; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    enum class PendingPanel { Button = 0, Offer = 1, Waiting = 2 };

    Task<> FillAvatarsWhenKnown();
    void FillAvatars();
    Task<> ShowPanelAfterDelay();
    void ShowGameOverPanel();
    void CentreRewardRow(const std::string& finalAmount);
    Task<> CountUp(int reward);
    void ShowRematchButton();
    void ShowWaiting(const std::string& text);
    void ShowOffer();
    void HideRematch();
    void StartWaitTimeout();
    void StopWaitTimeout();
    Task<> WaitTimeout(std::uint64_t generation);
    Task<> MatchmakingRematch();
    void OnOffered(std::int32_t entryFee);
    void OnWaiting();
    void OnStarted();
    void OnEnded(const RematchInfoMsg& info);
    Task<> EndAfter(std::string message);
    Task<> ExitToMenu();
    void Exit();

    bool _gameOver = false;
    bool _avatarsShown = false;
    bool _won = false;
    int _reward = 0;
    PlayerSnapshot _myGameOverSnapshot, _oppGameOverSnapshot;
    bool _endedByLeave = false, _iLeftMatch = false;
    bool _oppIsBot = false;
    bool _gameOverMenuShown = false;
    bool _rematchPending = false;
    bool _rematchRequestedByMe = false;
    bool _rematchIsMatchmaking = false;
    PendingPanel _pendingRematchPanel = PendingPanel::Button;
    std::optional<std::string> _pendingOfferText;
    std::uint64_t _waitGeneration = 0;  // a running wait time-out ends when this moves on
    bool _waitRunning = false;
    bool _exiting = false;
    Subscription _offered, _waiting, _started, _ended;
};

}  // namespace carrom
