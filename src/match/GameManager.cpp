/*
 * Carries a finished match from its result to the menu or to another game. OnNetworkGameOver and
 * OnMatchVoided share the _gameOver latch, so the first to arrive decides the ending. A played
 * result copies both players into snapshots, waits while the banner is up, and then fills the
 * panel from those copies. Rematch messages can come in before the panel is open, so they are kept
 * in _pendingRematchPanel and _pendingOfferText and drawn when it opens. The routes back to the
 * menu meet in Exit, which acts once.
 */
#include "match/GameManager.h"

#include <algorithm>
#include <cmath>

#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "account/PlayerAvatarView.h"
#include "board/GameAudio.h"
#include "cosmetics/RoomTheme.h"
#include "match/CarromState.h"
#include "match/CountUp.h"
#include "match/EventBannerUI.h"
#include "match/MatchMessages.h"
#include "match/NetManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace carrom {

namespace {

constexpr const char* WaitingForOpponent = "Waiting for opponent…";
constexpr const char* StartingRematch = "Starting rematch…";

// An unset label is skipped, so a scene may leave it out, and an equal string is not written
// again.
void SetText(const Ref<Text>& t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}

void SetActive(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

// A null player gives the default snapshot with valid false, which the panel tests before it
// writes names and levels. The strings are copied, so the snapshot outlives the room state.
PlayerSnapshot PlayerSnapshot::Of(const PlayerState* p) {
    PlayerSnapshot s;
    if (!p) return s;
    s.username = p->username;
    s.avatarUrl = p->avatarUrl;
    s.level = count_up::RoundEven(p->level);
    s.valid = true;
    return s;
}

// A reason that is not listed, the empty one included, ends in the general last line, so the
// player still gets a readable message.
std::string GameManager::RematchEndText(const std::string& reason) {
    if (reason == "opponent_gone") return "Opponent left";
    if (reason == "expired") return "Rematch offer expired";
    if (reason == "declined") return "Opponent declined";
    if (reason == "no_offer") return "No rematch offer";
    return "Rematch unavailable";
}

// ---------------------------------------------------------------------------------------------
// Settings and state

void GameManager::Awake() {
    // A second manager removes its own object and returns before it touches either static pointer,
    // so the first one stays in charge.
    if (Instance && Instance != this) {
        GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    // GameStateManager reports the result through this link rather than through
    // GameManager::Instance, so both pointers have to be set here.
    GameOverLink::Instance = this;
    if (!rewardSfxSource) rewardSfxSource = gameObject()->AddComponent<AudioSource>();
}

void GameManager::OnDestroy() {
    // Each pointer is cleared only while it still names this object. The duplicate destroyed in
    // Awake must not unhook the manager that is in use.
    if (Instance == this) Instance = nullptr;
    if (GameOverLink::Instance == this) GameOverLink::Instance = nullptr;
}

void GameManager::Start() {
    // The time scale is global, so a value set elsewhere would otherwise still be in force on this
    // screen.
    Time::timeScale = 1;
    SetActive(myWinnerBadge, false);
    SetActive(oppWinnerBadge, false);
    SetActive(gameOverMenu, false);
    SetActive(voidedDialog, false);
    NetManager& net = NetManager::Ensure();
    // The four handlers capture this and must not be called after the component is gone; their
    // subscriptions are therefore held as members.
    _offered = net.OnRematchOffered.Subscribe([this](const RematchOfferedMsg& m) { OnOffered(m.entryFee); });
    _waiting = net.OnRematchWaiting.Subscribe([this](const RematchWaitingMsg&) { OnWaiting(); });
    _started = net.OnRematchStarted.Subscribe([this] { OnStarted(); });
    _ended = net.OnRematchEnded.Subscribe([this](const RematchInfoMsg& m) { OnEnded(m); });
    StartCoroutine(FillAvatarsWhenKnown());
}

// ---------------------------------------------------------------------------------------------
// In-match avatars

// Both seats are usually in the first state; a seat still empty after 10 s is shown as it is.
Task<> GameManager::FillAvatarsWhenKnown() {
    // The step of 0.25 gives at most 40 looks in 10 s. The wait is in real time, so the time scale
    // does not stretch it.
    for (double waited = 0; waited < 10; waited += 0.25) {
        NetManager* net = NetManager::Instance;
        if (net && net->MyPlayer() && net->OpponentPlayer()) break;
        co_await WaitForSecondsRealtime(0.25);
    }
    FillAvatars();
}

void GameManager::FillAvatars() {
    // Set even when a seat is still unknown: it records that the avatars were drawn, not that both
    // players were found.
    _avatarsShown = true;
    NetManager* net = NetManager::Instance;
    AuthManager* auth = AuthManager::Instance;
    if (PlayerAvatarView* mine = myAvatarView.get()) {
        // A picture the account already holds is used directly; the address from the room is the
        // second choice, and an empty one is passed when there is no network manager.
        if (auth && auth->AvatarSprite())
            mine->ShowSprite(auth->AvatarSprite());
        else
            mine->Show(net ? net->MyAvatarUrl() : std::string());
    }
    if (PlayerAvatarView* theirs = oppAvatarView.get())
        theirs->Show(net ? net->OpponentAvatarUrl() : std::string());
}

// ---------------------------------------------------------------------------------------------
// Game over

void GameManager::OnNetworkGameOver(const std::string& winnerId, const std::string& mySessionId, int reward,
                                    bool endedByLeave, bool iLeft) {
    // Without this latch a repeated result would play the sound again and start a second panel
    // coroutine.
    if (_gameOver) return;
    _gameOver = true;
    _endedByLeave = endedByLeave;
    _iLeftMatch = iLeft;
    NetManager* net = NetManager::Instance;
    if (net) net->MarkGameOverHandled();
    // Two empty ids would compare equal, so an empty winner is ruled out first and counts as not
    // won.
    _won = !winnerId.empty() && winnerId == mySessionId;
    _reward = reward;
    // The players by the id the match controller plays as (the room may already be gone).
    const CarromState* state = net ? net->LatestState() : nullptr;
    const PlayerState* me = nullptr;
    const PlayerState* opp = nullptr;
    // Whoever does not carry my id lands in opp, which relies on a room of two seats. The pointers
    // lead into the network manager's state, so they are turned into copies before this call
    // returns.
    if (state)
        for (const auto& [sid, p] : state->players) (sid == mySessionId ? me : opp) = &p;
    _myGameOverSnapshot = PlayerSnapshot::Of(me);
    _oppGameOverSnapshot = PlayerSnapshot::Of(opp);
    // The match type covers the case where the bot's own player entry is missing and opp is null.
    _oppIsBot = (opp && opp->isBot) || (state && state->matchType == "BOT_1V1");
    const char* banner = _won ? "You Won!" : "Opponent Won!";
    // The banner gets the same length as the wait before the panel, 3 s by default, so one follows
    // the other.
    if (EventBannerUI::Instance) EventBannerUI::Instance->Show(banner, static_cast<float>(gameOverMenuDelay));
    GameAudio::Play(_won ? GameAudio::Sound::Win : GameAudio::Sound::Lose);
    Log::Info("{}", std::string("[GameManager] game over: ") + (_won ? "won" : "lost"));
    StartCoroutine(ShowPanelAfterDelay());
}

Task<> GameManager::ShowPanelAfterDelay() {
    co_await WaitForSecondsRealtime(gameOverMenuDelay);
    ShowGameOverPanel();
}

// ---------------------------------------------------------------------------------------------
// Panel

void GameManager::ShowGameOverPanel() {
    // The result banner (or one queued behind it) would sit over the panel's own title.
    if (EventBannerUI::Instance) EventBannerUI::Instance->Clear();
    if (RoomThemeApplier* theme = themeApplier.get()) {
        theme->Apply();
        // The check comes after Apply, which may have changed the sprite. With no picture the
        // image object is switched off, as it would otherwise draw as a plain tinted rectangle.
        if (Image* back = theme->gameOverBackgroundImage.get())
            back->gameObject()->SetActive(back->sprite != nullptr);
    }
    SetActive(gameOverMenu, true);
    // From here on the rematch handlers draw what they receive at once instead of just storing it.
    _gameOverMenuShown = true;
    AuthManager* auth = AuthManager::Instance;
    if (myAvatarViewGameOver) {
        if (auth && auth->AvatarSprite())
            myAvatarViewGameOver->ShowSprite(auth->AvatarSprite());
        else
            myAvatarViewGameOver->Show(_myGameOverSnapshot.avatarUrl);
    }
    if (oppAvatarViewGameOver) oppAvatarViewGameOver->Show(_oppGameOverSnapshot.avatarUrl);
    // Without a valid snapshot the labels keep what they have, rather than showing an empty name
    // and the default level 1.
    if (_myGameOverSnapshot.valid) {
        SetText(myNameTextGameOver, _myGameOverSnapshot.username);
        SetText(myLevelTextGameOver, "Lv " + std::to_string(_myGameOverSnapshot.level));
    }
    if (_oppGameOverSnapshot.valid) {
        SetText(oppNameTextGameOver, _oppGameOverSnapshot.username);
        SetText(oppLevelTextGameOver, "Lv " + std::to_string(_oppGameOverSnapshot.level));
    }
    SetActive(oppBotBadgeGameOver, _oppIsBot && _oppGameOverSnapshot.valid);
    SetText(resultText, _won ? "You Won!" : "Opponent Won!");
    SetActive(myWinnerBadge, _won);
    // A loss with no known opponent shows no trophy on either side.
    SetActive(oppWinnerBadge, !_won && _oppGameOverSnapshot.valid);
    // A reward of 500 reads "Reward" for the winner and "Reward Missed" for the loser; with 0 the
    // caption, the coin and the amount all stay away.
    SetText(rewardLabelText, _reward > 0 ? (_won ? "Reward" : "Reward Missed") : "");
    SetActive(rewardIcon, _reward > 0);  // a coin beside no amount reads as a missing number
    if (_reward > 0) {
        CentreRewardRow(AmountFormatter::Format(_reward));
        StartCoroutine(CountUp(_reward));
    } else
        SetText(rewardAmountText, "");

    // With a bot there is nobody to negotiate with, so the rematch button will start a new search
    // instead.
    _rematchIsMatchmaking = _oppIsBot;
    if (_iLeftMatch) {
        HideRematch();
        return;
    }
    if (_endedByLeave) _rematchIsMatchmaking = true;
    SetActive(rematchRoot, true);
    // What arrived while the banner was up is caught up here. In search mode a stored offer or
    // wait is ignored and the plain button is shown.
    if (!_rematchIsMatchmaking) {
        if (_pendingRematchPanel == PendingPanel::Waiting) {
            ShowWaiting(WaitingForOpponent);
            return;
        }
        if (_pendingRematchPanel == PendingPanel::Offer) {
            ShowOffer();
            return;
        }
    }
    ShowRematchButton();
}

// The coin and the amount centred together under the caption for the amount the count ends on;
// the digits grow rightwards into that place, so nothing moves while they count.
void GameManager::CentreRewardRow(const std::string& finalAmount) {
    Text* amount = rewardAmountText.get();
    auto* amountRect = amount ? amount->GetComponent<RectTransform>() : nullptr;
    auto* iconRect = rewardIcon ? rewardIcon->GetComponent<RectTransform>() : nullptr;
    if (!amountRect || !iconRect) return;
    const int px = std::max(1, static_cast<int>(std::lround(amount->fontSize)));
    const Font* font = Font::Get(amount->fontStyle, px);
    // Without a font the width is estimated at 0.55 of the font size per byte: seven bytes at size
    // 72 come to about 277 units.
    const float width = font ? font->Measure(finalAmount) : amount->fontSize * 0.55f * finalAmount.size();
    constexpr float kGap = 16;
    const float iconWidth = iconRect->sizeDelta.x;
    // With a coin 90 wide and an amount measuring 180, the row is 90 + 16 + 180 = 286 and starts
    // at -143. The coin's centre goes to -98. A text box 320 wide has its left edge at -37 and so
    // its centre at 123.
    const float left = -(iconWidth + kGap + width) / 2;
    iconRect->anchoredPosition.x = left + iconWidth / 2;
    amountRect->anchoredPosition.x = left + iconWidth + kGap + amountRect->sizeDelta.x / 2;
}

Task<> GameManager::CountUp(int reward) {
    SetText(rewardAmountText, AmountFormatter::Format(0));
    if (rewardSfxSource && coinFallClip) rewardSfxSource->PlayOneShot(coinFallClip, coinFallVolume);
    double t = 0;
    int shown = 0;
    // A length of zero or less skips the loop, so there is no division by zero and the final
    // amount appears at once.
    while (t < rewardCountUpSeconds) {
        co_await NextFrame();
        t += Time::unscaledDeltaTime;
        // The share of time is capped at 1, since the last frame usually overshoots; 0.3 s of 1.2
        // s gives 0.25.
        const float k = static_cast<float>(std::min(1.0, t / rewardCountUpSeconds));
        const float eased = rewardCountUpCurve ? rewardCountUpCurve(k) : count_up::EaseInOut(k);
        const int value = count_up::RoundEven(eased * static_cast<double>(reward));
        if (value != shown) {
            shown = value;
            SetText(rewardAmountText, AmountFormatter::Format(value));
        }
    }
    // Writes the exact amount once more, because a custom curve need not end on 1.
    SetText(rewardAmountText, AmountFormatter::Format(reward));
}

void GameManager::ShowRematchButton() {
    if (rematchRequestButton) rematchRequestButton->gameObject()->SetActive(true);
    SetActive(rematchWaitingPanel, false);
    SetActive(rematchOfferPanel, false);
}

// The button, the waiting line and the offer exclude one another, so each of the three Show
// methods turns the other two off. This one also brings back the root that HideRematch may have
// hidden.
void GameManager::ShowWaiting(const std::string& text) {
    SetActive(rematchRoot, true);
    if (rematchRequestButton) rematchRequestButton->gameObject()->SetActive(false);
    SetActive(rematchOfferPanel, false);
    SetActive(rematchWaitingPanel, true);
    SetText(rematchWaitingText, text);
}

void GameManager::ShowOffer() {
    SetActive(rematchRoot, true);
    if (rematchRequestButton) rematchRequestButton->gameObject()->SetActive(false);
    SetActive(rematchWaitingPanel, false);
    SetText(rematchOfferText, _pendingOfferText.value_or("Rematch?"));
    SetActive(rematchOfferPanel, true);
}

void GameManager::HideRematch() {
    SetActive(rematchRoot, false);
}

// ---------------------------------------------------------------------------------------------
// Voided match

void GameManager::OnMatchVoided(const std::string& leftBySessionId, const std::string& mySessionId) {
    // Shares the latch with a played result: whichever comes second is dropped, so the dialog and
    // the panel never both open.
    if (_gameOver) return;
    _gameOver = true;
    if (NetManager::Instance) NetManager::Instance->MarkGameOverHandled();
    SetText(voidedMessageText,
            !leftBySessionId.empty() && leftBySessionId == mySessionId
                ? "The match was cancelled before it really started, so your entry fee was refunded."
                : "The match was cancelled before it really started — entry fees were refunded.");
    SetActive(voidedDialog, true);
}

// ---------------------------------------------------------------------------------------------
// Rematch

void GameManager::OnRematchRequestClicked() {
    if (_rematchIsMatchmaking) {
        StartCoroutine(MatchmakingRematch());
        return;
    }
    _rematchPending = _rematchRequestedByMe = true;
    _pendingRematchPanel = PendingPanel::Waiting;
    if (NetManager::Instance) NetManager::Instance->SendRematchRequest();
    ShowWaiting(WaitingForOpponent);
    StartWaitTimeout();
}

Task<> GameManager::MatchmakingRematch() {
    NetManager* net = NetManager::Instance;
    if (!net) {
        Exit();
        co_return;
    }
    HideRematch();
    // The code is read before the room is left, as it belongs to the connection that is about to
    // end.
    std::string code = net->CurrentRoomCode();
    co_await net->LeaveRoomAsync();
    co_await WaitForSecondsRealtime(0.25);
    // The instance is looked up again, because the pointer taken before the two waits may no
    // longer be good.
    if (NetManager::Instance) Spawn(NetManager::Instance->JoinPvP("REAL_1V1", code));
}

// Accepting does not start the game by itself; the server's start message does. The wait for it is
// therefore limited just as after a request.
void GameManager::OnRematchAcceptClicked() {
    _rematchPending = true;
    _pendingRematchPanel = PendingPanel::Waiting;
    if (NetManager::Instance) NetManager::Instance->SendRematchAccept();
    ShowWaiting(StartingRematch);
    StartWaitTimeout();
}

void GameManager::OnRematchDeclineClicked() {
    if (NetManager::Instance) NetManager::Instance->SendRematchDecline();
    _rematchPending = false;
    HideRematch();
    Exit();
}

void GameManager::OnOffered(std::int32_t entryFee) {
    _rematchPending = true;
    // The offer answers whatever was being waited for. The crossed case below starts a fresh limit
    // for the start message.
    StopWaitTimeout();
    if (_rematchRequestedByMe) {
        // Both asked: the other's request reached the server second and came back as an offer.
        _pendingRematchPanel = PendingPanel::Waiting;
        if (NetManager::Instance) NetManager::Instance->SendRematchAccept();
        if (_gameOverMenuShown) ShowWaiting(StartingRematch);
        StartWaitTimeout();
        return;
    }
    _pendingRematchPanel = PendingPanel::Offer;
    // Stored even when the panel is not open yet, so that ShowGameOverPanel can show it later. A
    // fee of 0 leaves the bare question.
    _pendingOfferText = entryFee > 0 ? "Rematch?  Entry: " + AmountFormatter::Format(entryFee) : "Rematch?";
    if (_gameOverMenuShown) ShowOffer();
}

void GameManager::OnWaiting() {
    _rematchPending = true;
    _pendingRematchPanel = PendingPanel::Waiting;
    if (_gameOverMenuShown) ShowWaiting(WaitingForOpponent);
}

void GameManager::OnStarted() {
    _rematchPending = false;
    StopWaitTimeout();
    SetText(rematchStatusText, StartingRematch);
    if (EventBannerUI::Instance) EventBannerUI::Instance->Show("Rematch!");
}

void GameManager::OnEnded(const RematchInfoMsg& info) {
    // Read before the flags are cleared below. Without a negotiation the message merely brings the
    // button back; with one, the reason is shown and the screen is left.
    const bool pending = _rematchPending || _pendingRematchPanel != PendingPanel::Button;
    _rematchPending = _rematchRequestedByMe = false;
    _pendingRematchPanel = PendingPanel::Button;
    _pendingOfferText.reset();
    StopWaitTimeout();
    if (!pending) {
        if (_gameOverMenuShown) ShowRematchButton();
        return;
    }
    if (info.reason == "opponent_gone") _rematchIsMatchmaking = true;
    StartCoroutine(EndAfter(RematchEndText(info.reason)));
}

// The message is taken by value: callers pass temporaries, and the coroutine still needs the text
// after its first suspension.
Task<> GameManager::EndAfter(std::string message) {
    SetText(rematchStatusText, message);
    if (EventBannerUI::Instance) EventBannerUI::Instance->Show(message, 1.5f);
    co_await WaitForSecondsRealtime(1.5);
    Exit();
}

void GameManager::StartWaitTimeout() {
    // Moving the number on makes any timer started earlier stale, so starting twice leaves one
    // live limit.
    ++_waitGeneration;
    _waitRunning = true;
    StartCoroutine(WaitTimeout(_waitGeneration));
}

void GameManager::StopWaitTimeout() {
    ++_waitGeneration;
    _waitRunning = false;
}

Task<> GameManager::WaitTimeout(std::uint64_t generation) {
    co_await WaitForSecondsRealtime(rematchWaitTimeoutSeconds);
    // A click starts generation 1 and an incoming offer moves the count to 2; the timer holding 1
    // then wakes, sees the difference and ends quietly.
    if (generation != _waitGeneration || !_waitRunning) co_return;
    _waitRunning = false;
    _rematchPending = false;
    StartCoroutine(EndAfter("Rematch timed out"));
}

// ---------------------------------------------------------------------------------------------
// Exit

void GameManager::OnBackToMenuClicked() {
    Exit();
}

void GameManager::Exit() {
    // Several routes can overlap, such as the Menu button during the 1.5 s of EndAfter; without
    // this guard the menu would be loaded twice.
    if (_exiting) return;
    _exiting = true;
    Spawn(ExitToMenu());
}

Task<> GameManager::ExitToMenu() {
    if (NetManager::Instance) NetManager::Instance->LeaveRoom();
    // The scene names are copied because the fetch can take a while; after it, nothing of this
    // component is touched.
    const std::string menu = mainMenuScene, loading = loadingScene;
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        SceneManager::LoadScene(menu);
        co_return;
    }
    auto fetch = auth->FetchAppConfig();
    std::optional<AppConfigDto> config = co_await fetch;
    // A failed fetch gives no config and leads to the menu. Only a config that says maintenance
    // leads to the loading scene.
    SceneManager::LoadScene(config && config->maintenanceMode ? loading : menu);
}

}  // namespace carrom
