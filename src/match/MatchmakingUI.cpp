/*
 * Runs the matchmaking screen from the search to the hand-over to the game or the return to the
 * main menu. The link calls report a commitment, a joined room, state changes and aborts; the
 * first state with two players starts the found sequence, and a watchdog aborts when none comes.
 * `_gameStarting` is the shared latch: both the found sequence and an abort set it, and it holds
 * back the dots, the watchdog, cancel and any second start. A state that arrives before Start is
 * parked and replayed at Start's end.
 */
#include "match/MatchmakingUI.h"

#include <chrono>
#include <cmath>

#include "account/AmountFormatter.h"
#include "account/AuthManager.h"
#include "account/PlayerAvatarView.h"
#include "account/RoomCatalogue.h"
#include "board/AudioSettings.h"
#include "match/CarromState.h"
#include "match/NetManager.h"
#include "match/UIAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace carrom {

namespace {

constexpr const char* SearchingText = "Searching for opponent";

// The level is a double; without the rounding std::to_string would print "7.000000" for 7.
std::string LevelText(double level) {
    return "Lv " + std::to_string(MatchmakingUI::RoundEven(level));
}

}  // namespace

// Matches the reason exactly, and any reason not listed reads "Match cancelled". The server's
// message is used for "maintenance" alone, and a missing or empty one gives way to the built-in
// sentence.
std::string MatchmakingUI::AbortText(const std::string& reason, const std::optional<std::string>& message) {
    if (reason == "elo_too_low") return "Your ELO is too low for this room";
    if (reason == "insufficient_funds") return "Not enough coins for this room";
    if (reason == "opponent_unavailable") return "Your opponent couldn't connect — please search again";
    if (reason == "duplicate_player") return "Match error — please try again";
    if (reason == "server_error") return "Server error — please try again";
    if (reason == "room_unavailable") return "This room is no longer available";
    if (reason == "already_in_room") return "You're already in a match — try again";
    if (reason == "maintenance")
        return message && !message->empty()
                   ? *message
                   : "The game is temporarily under maintenance. Please try again shortly.";
    if (reason == "join_failed") return "Couldn't join — please try again";
    return "Match cancelled";
}

// ---------------------------------------------------------------------------------------------
// Creation and start

void MatchmakingUI::Awake() {
    // A second screen removes itself before it subscribes to anything or touches the shared
    // pointers, so the first one stays in charge.
    if (Instance && Instance != this) {
        GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    MatchmakingScreenLink::Instance = this;
    Time::timeScale = 1;
    if (!loopSource) {
        loopSource = gameObject()->AddComponent<AudioSource>();
        loopSource->loop = true;
    }
    // A source apart from the loop's, so stopping the search loop doesn't cut off the match-found
    // or coin sound.
    if (!oneShotSource) oneShotSource = gameObject()->AddComponent<AudioSource>();
    auto mute = [this](bool on) {
        if (loopSource) loopSource->mute = !on;
        if (oneShotSource) oneShotSource->mute = !on;
    };
    // Applied once by hand, since the subscription below only reports later changes.
    mute(AudioSettings::SoundOn());
    _sound = AudioSettings::OnSoundChanged().Subscribe(mute);
    // The back key takes the same path as the button, so it is ignored too once the match is
    // starting.
    _back = BackKey::onBack().Subscribe([this] { OnCancelClicked(); });
    // One to three dots, built once here so the ticking status line only picks one.
    for (int i = 0; i < 3; ++i) _dots[i] = std::string(SearchingText) + std::string(i + 1, '.');
}

void MatchmakingUI::OnDestroy() {
    // Compared first, because a duplicate destroyed in Awake also comes through here and must not
    // unhook the live screen.
    if (Instance == this) Instance = nullptr;
    if (MatchmakingScreenLink::Instance == this) MatchmakingScreenLink::Instance = nullptr;
}

void MatchmakingUI::Start() {
    Time::timeScale = 1;
    // Set before the replay below; until then OnStateChanged parks every state instead of acting
    // on it.
    _started = true;
    if (cancelButton) {
        Ref<MatchmakingUI> self = this;
        cancelButton->onClick.Listen([self] {
            if (self) self->OnCancelClicked();
        });
    }
    // Comes before the catch-up steps, because it resets the status and clears the opponent's
    // texts, which those steps may fill.
    EnterSearching();
    ShowLocalProfile();
    StartCoroutine(StatusDots());
    NetManager* net = NetManager::Instance;
    // The commitment may have come before this screen existed, so it is made up for here.
    if (net && net->MatchCommitted()) OnMatchCommitted();
    // The parked pointer doesn't own the state, which must stay alive until this point.
    // OnRoomJoined already forwards a state with two players; the call after it then returns at
    // the `_gameStarting` test.
    if (_pendingState) {
        const CarromState* state = _pendingState;
        std::string sid = _pendingSessionId;
        _pendingState = nullptr;
        OnRoomJoined(sid, state);
        if (state->players.size() > 1) OnStateChanged(*state, sid);
    }
}

void MatchmakingUI::EnterSearching() {
    if (oppAvatar) oppAvatar->SetActive(true);
    if (oppNameText) oppNameText->text.clear();
    if (oppLevelText) oppLevelText->text.clear();
    if (oppBotBadge) oppBotBadge->SetActive(false);
    if (rewardAmountText) rewardAmountText->text.clear();
    if (rewardRoot) rewardRoot->SetActive(false);
    if (cancelButton) cancelButton->gameObject()->SetActive(true);
    if (searchingAnimator) searchingAnimator->SetPlaying(true);
    if (foundAnimator) foundAnimator->SetPlaying(false);
    SetStatus(SearchingText);
    StartCoroutine(SlotMachine());
    // A loop that is already playing is left alone rather than started over.
    if (loopSource && searchingLoopClip && !loopSource->isPlaying()) {
        loopSource->clip = searchingLoopClip;
        loopSource->loop = true;
        loopSource->volume = searchingVolume;
        loopSource->Play();
    }
}

// Fills the local side from the signed-in profile while no room state is there; without a profile
// the texts stay as they are. An avatar already loaded is preferred to its URL.
void MatchmakingUI::ShowLocalProfile() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth || !auth->Profile()) return;
    const PlayerProfile& p = *auth->Profile();
    if (myNameText) myNameText->text = p.username;
    if (myLevelText) myLevelText->text = "Lv " + std::to_string(p.level);
    if (myAvatarView) {
        if (auth->AvatarSprite())
            myAvatarView->ShowSprite(auth->AvatarSprite());
        else
            myAvatarView->Show(p.avatarUrl);
    }
}

void MatchmakingUI::SetStatus(const std::string& text) {
    if (statusText && statusText->text != text) statusText->text = text;
}

// Runs as long as the screen does. It pauses rather than ends once a match is committed or
// starting, so the texts set then stay up. The wait comes first in the loop, so `continue` still
// yields, and the plain text stands for half a second before the first dot.
Task<> MatchmakingUI::StatusDots() {
    int i = 0;
    while (true) {
        co_await WaitForSecondsRealtime(0.5);
        if (_gameStarting || _matchCommitted) continue;
        SetStatus(_dots[i]);
        i = (i + 1) % 3;
    }
}

Task<> MatchmakingUI::SlotMachine() {
    // An empty list has to end here, or the modulo below would divide by zero.
    if (slotMachineAvatarSprites.empty() || !oppAvatarView) co_return;
    _slotMachineRunning = true;
    size_t i = 0;
    // The flag is read again after each wait, so once the effects are stopped no further sprite
    // covers the opponent's real avatar.
    while (_slotMachineRunning) {
        if (oppAvatarView) oppAvatarView->ShowSprite(slotMachineAvatarSprites[i]);
        i = (i + 1) % slotMachineAvatarSprites.size();
        co_await WaitForSecondsRealtime(slotMachineFrameSeconds);
    }
}

void MatchmakingUI::StopSearchingEffects() {
    // Stops the source only if the search loop is what it plays.
    if (loopSource && loopSource->playingClip() == searchingLoopClip) loopSource->Stop();
    _slotMachineRunning = false;
}

// ---------------------------------------------------------------------------------------------
// Link calls

void MatchmakingUI::OnMatchCommitted() {
    // Holds the status dots, so the text below stays. Cancel still works at this stage, since it
    // looks at `_gameStarting` alone.
    _matchCommitted = true;
    SetStatus("Opponent found! Connecting...");
    StartWatchdog();
}

void MatchmakingUI::ShowLocalName(const CarromState& state, const std::string& sid) {
    if (const PlayerState* me = state.players.Find(sid); me && myNameText) myNameText->text = me->username;
}

void MatchmakingUI::OnRoomJoined(const std::string& sid, const CarromState* state) {
    _mySessionId = sid;
    if (state) ShowLocalName(*state, sid);
    Log::Info("{}", "[MMU] Room joined sid=" + sid);
    // If the commitment already started the watchdog, this does nothing and the time keeps
    // counting from then.
    StartWatchdog();
    // The second player in finds both seats taken in the room's first state: no later change
    // need come before the match starts.
    if (state && state->players.size() > 1) OnStateChanged(*state, sid);
}

void MatchmakingUI::OnStateChanged(const CarromState& state, const std::string& sid) {
    // Before Start, or with neither button nor status line wired, the state is only remembered; a
    // newer one replaces it.
    if (!_started || (!cancelButton && !statusText)) {
        _pendingState = &state;
        _pendingSessionId = sid;
        return;
    }
    _mySessionId = sid;
    ShowLocalName(state, sid);
    // The local name above is refreshed on every change, but the sequence starts once, at the
    // first state with two players.
    if (state.players.size() <= 1 || _gameStarting) return;
    // Set before the coroutine starts, so another state change can't start a second sequence, and
    // the watchdog ends at its next check.
    _gameStarting = _matchCommitted = true;
    Log::Info("[MMU] Opponent found — starting sequence");
    StartCoroutine(FoundSequence(&state));
}

void MatchmakingUI::StartWatchdog() {
    if (_watchdogRunning || _gameStarting) return;
    _watchdogRunning = true;
    StartCoroutine(Watchdog());
}

// It waits for the opponent's connection, so it runs on the wall clock, as the network does, also
// when the game runs on virtual time.
Task<> MatchmakingUI::Watchdog() {
    // Counts from its own start: at 15 s it shows the hint once, at 60 s it gives up.
    const auto start = std::chrono::steady_clock::now();
    bool hinted = false;
    while (!_gameStarting) {
        co_await NextFrame();
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Checked again after the wait, because the opponent may have arrived in that frame and
        // the hint or the abort would then be wrong.
        if (_gameStarting) break;
        if (waited >= ConnectHintSeconds && !hinted) {
            hinted = true;
            SetStatus("Waiting for your opponent to connect...");
        }
        if (waited >= ConnectGiveUpSeconds) {
            // Cleared by hand, as co_return skips the reset after the loop.
            _watchdogRunning = false;
            Log::Warning("[MMU] The opponent never arrived — giving up.");
            OnMatchAborted("opponent_unavailable", std::nullopt);
            co_return;
        }
    }
    _watchdogRunning = false;
}

// ---------------------------------------------------------------------------------------------
// Found sequence

void MatchmakingUI::FillPlayers(const CarromState& state) {
    // Needs `_mySessionId` set, as the opponent is whichever player has another id. A side that
    // isn't found keeps what it shows.
    const PlayerState* me = state.players.Find(_mySessionId);
    const PlayerState* opp = nullptr;
    for (const auto& [sid, p] : state.players)
        if (sid != _mySessionId) opp = &p;
    AuthManager* auth = AuthManager::Instance;
    if (me) {
        if (myNameText) myNameText->text = me->username;
        if (myLevelText) myLevelText->text = LevelText(me->level);
        if (myAvatarView) {
            if (auth && auth->AvatarSprite())
                myAvatarView->ShowSprite(auth->AvatarSprite());
            else
                myAvatarView->Show(me->avatarUrl);
        }
    }
    if (opp) {
        if (oppNameText) oppNameText->text = opp->username;
        if (oppLevelText) oppLevelText->text = LevelText(opp->level);
        if (oppBotBadge) oppBotBadge->SetActive(opp->isBot);
        if (oppAvatarView) oppAvatarView->Show(opp->avatarUrl);
    }
}

Task<> MatchmakingUI::FoundSequence(const CarromState* state) {
    Time::timeScale = 1;
    // Has to come before FillPlayers, or the slot machine could replace the opponent's avatar on
    // its next tick.
    StopSearchingEffects();
    if (cancelButton) cancelButton->gameObject()->SetActive(false);
    // The net manager's latest state is the live one; the pointer handed over may be a pending copy.
    NetManager* net = NetManager::Instance;
    const CarromState* live = net && net->LatestState() ? net->LatestState() : state;
    if (live) FillPlayers(*live);
    if (searchingAnimator) searchingAnimator->SetPlaying(false);
    if (oppAvatar) oppAvatar->SetActive(true);
    if (foundAnimator) {
        foundAnimator->SetPlaying(true);
        foundAnimator->SetTrigger("Found");
    }
    if (oneShotSource && matchFoundClip) oneShotSource->PlayOneShot(matchFoundClip, matchFoundVolume);
    SetStatus("Opponent found!");
    // Runs alongside the wait below: with the default times the count-up takes 1.2 s of the 2.5 s
    // pause.
    StartCoroutine(RewardReveal());
    co_await WaitForSecondsRealtime(foundAnimSeconds);
    SetStatus("Starting match...");
    Log::Info("[MMU] Proceeding to game");
    // The hand-over is spawned as its own task; this coroutine ends without waiting for it.
    if (NetManager::Instance) Spawn(NetManager::Instance->ProceedToGame());
}

// ---------------------------------------------------------------------------------------------
// Reward reveal

Task<> MatchmakingUI::RewardReveal() {
    // Stays 0 when the managers, the cached rooms, the room code or the room itself is missing. An
    // amount below 1 leaves the reward row hidden, as EnterSearching set it.
    std::int32_t amount = 0;
    NetManager* net = NetManager::Instance;
    AuthManager* auth = AuthManager::Instance;
    if (net && auth && auth->CachedRooms() && !net->CurrentRoomCode().empty())
        if (const RoomDto* room = auth->CachedRooms()->Find(net->CurrentRoomCode())) amount = room->reward;
    if (!rewardAmountText) co_return;
    if (amount < 1) {
        rewardAmountText->text.clear();
        co_return;
    }
    if (rewardRoot) rewardRoot->SetActive(true);
    rewardAmountText->text = AmountFormatter::Format(0);
    if (oneShotSource && coinFallClip) oneShotSource->PlayOneShot(coinFallClip, coinFallVolume);
    double t = 0;
    int shown = 0;
    while (t < rewardCountUpSeconds) {
        co_await NextFrame();
        // Unscaled time, so the count-up doesn't depend on the time scale.
        t += Time::unscaledDeltaTime;
        const float k = static_cast<float>(std::min(1.0, t / rewardCountUpSeconds));
        const float eased = rewardCountUpCurve ? rewardCountUpCurve(k) : EaseInOut(k);
        // With a reward of 500, an eased value of 0.5 shows 250. The text is rewritten only when
        // the rounded number changes.
        const int value = RoundEven(eased * static_cast<double>(amount));
        if (value != shown && rewardAmountText) {
            shown = value;
            rewardAmountText->text = AmountFormatter::Format(value);
        }
    }
    // Sets the exact amount at the end, since a custom curve need not finish at 1, and a duration
    // of 0 skips the loop altogether.
    if (rewardAmountText) rewardAmountText->text = AmountFormatter::Format(amount);
}

// ---------------------------------------------------------------------------------------------
// Abort and cancel

void MatchmakingUI::OnMatchAborted(const std::string& reason, const std::optional<std::string>& message) {
    // No game starts here; the latch is set so that cancel is ignored, the dots and the watchdog
    // stop, and a late state can't begin the found sequence over the abort text.
    _gameStarting = true;
    StopSearchingEffects();
    SetStatus(AbortText(reason, message));
    if (cancelButton) cancelButton->gameObject()->SetActive(false);
    StartCoroutine(AbortToMenu());
}

Task<> MatchmakingUI::AbortToMenu() {
    // Leaves the reason on screen for two seconds before going back to the menu.
    co_await WaitForSecondsRealtime(AbortMenuDelaySeconds);
    if (NetManager::Instance) NetManager::Instance->LeaveRoom();
    SceneManager::LoadScene(mainMenuScene);
}

void MatchmakingUI::OnCancelClicked() {
    // Leaving is refused once the found sequence or an abort has begun, because each of them
    // changes the scene itself. Otherwise the room is left and the menu loaded at once, without
    // the abort's delay.
    if (_gameStarting) {
        Log::Info("[MMU] Cancel ignored — the match is already starting.");
        return;
    }
    StopSearchingEffects();
    if (NetManager::Instance) NetManager::Instance->LeaveRoom();
    SceneManager::LoadScene(mainMenuScene);
}

}  // namespace carrom
