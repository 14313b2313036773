/*
 * Runs the client's side of an online match, from finding a room to closing it. A join coroutine
 * asks for a seat, Bind ties the room's callbacks to this object, and from then on states go
 * through OnStateChange and messages through Dispatch to the board, the UI or the matchmaking
 * screen. ProceedToGame opens the board, and shots that arrive before it is ready wait in a queue
 * that is played back afterwards. An unplanned close leads to Reconnect, other closes to the main
 * menu. The coroutines share flags such as _joinInProgress, _cancelRequested and
 * _intentionalLeave, and since they can outlive the manager they test a Ref to it after waiting.
 */
#include "match/NetManager.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include <fmt/format.h>

#include "account/AuthManager.h"
#include "board/GameAudio.h"
#include "board/PhysicsManager.h"
#include "board/StrikerController.h"
#include "match/EventBannerUI.h"
#include "match/GameStateManager.h"
#include "match/JoinRefusal.h"
#include "match/MatchChatUI.h"
#include "match/MatchLinks.h"
#include "match/MatchRooms.h"
#include "match/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "shell/ServerConfig.h"

namespace carrom {

NetManager& NetManager::Ensure() {
    if (Instance) return *Instance;
    GameObject* g = GameObject::Create("NetManager");
    return *g->AddComponent<NetManager>();
}

// A manager that fails to claim the instance stops here, so BoardNetLink keeps pointing at the one
// that already holds it.
void NetManager::Awake() {
    if (!ClaimInstance(true)) return;
    BoardNetLink::Instance = this;
}

// Both pointers are compared with this object first, so destroying a duplicate neither clears the
// link nor leaves the room of the live manager.
void NetManager::OnDestroy() {
    if (BoardNetLink::Instance == this) BoardNetLink::Instance = nullptr;
    if (Instance == this) {
        // Nothing of a room may call back into a destroyed manager.
        if (_room) _room->Leave();
        _room.reset();
        // This points at a state that belongs to someone else, usually the room, so it must not
        // outlast the release above.
        _latestState = nullptr;
    }
    ReleaseInstance();
}

// ---------------------------------------------------------------------------------------------
// Read-only views

const PlayerState* NetManager::MyPlayer() const {
    // The result points into _latestState and is good only until the next state replaces it, so
    // callers should not store it. It is null before the first state or while there is no session
    // id.
    std::string me = MySessionId();
    if (!_latestState || me.empty()) return nullptr;
    return _latestState->players.Find(me);
}

// Takes the first player whose key differs from this session's id, which relies on a match having
// two seats. It is null while this client sits alone.
const PlayerState* NetManager::OpponentPlayer() const {
    if (!_latestState) return nullptr;
    std::string me = MySessionId();
    for (const auto& [sid, p] : _latestState->players)
        if (sid != me) return &p;
    return nullptr;
}

std::string NetManager::MyAvatarUrl() const {
    const PlayerState* p = MyPlayer();
    return p ? p->avatarUrl : std::string();
}

std::string NetManager::OpponentAvatarUrl() const {
    const PlayerState* p = OpponentPlayer();
    return p ? p->avatarUrl : std::string();
}

// ---------------------------------------------------------------------------------------------
// Joins

RoomClient& NetManager::Client() {
    // The client is built on first use. The address is taken from ServerConfig only when _endpoint
    // is still empty, so a value set earlier wins, but changing it after the client exists has no
    // effect here.
    if (!_client) {
        if (_endpoint.empty()) _endpoint = ServerConfig::WsUrl();
        _client = std::make_unique<RoomClient>(_endpoint);
    }
    return *_client;
}

// Without an AuthManager the token is an empty string, and the joins still go ahead with it.
Task<std::string> NetManager::Token() {
    if (!AuthManager::Instance) co_return std::string();
    co_return co_await AuthManager::Instance->GetToken();
}

bool NetManager::SceneExists(const std::string& name) {
    return SceneManager::IsRegistered(name);
}

// An unregistered scene is skipped without an error, so a join also works where no matchmaking
// screen exists. The two extra frames are waited even if the scene was already active, which gives
// its objects time to start before the caller looks for them.
Task<> NetManager::LoadAndSettle(const std::string& scene) {
    if (!SceneExists(scene)) co_return;
    if (SceneManager::ActiveSceneName() != scene) {
        auto op = SceneManager::LoadSceneAsync(scene);
        while (!op->isDone) co_await NextFrame();
    }
    co_await NextFrame();
    co_await NextFrame();
}

void NetManager::TellAborted(const std::string& reason, const std::optional<std::string>& message) {
    if (MatchmakingScreenLink::Instance) MatchmakingScreenLink::Instance->OnMatchAborted(reason, message);
}

// With a matchmaking screen present, the screen decides when to go on. Otherwise _awaitingOpponent
// is raised and the current state is run through OnStateChange by hand, because both players may
// already be in it and no further change might come to start the board.
void NetManager::TellJoined() {
    if (MatchmakingScreenLink::Instance) {
        MatchmakingScreenLink::Instance->OnRoomJoined(MySessionId(), _latestState);
        return;
    }
    // No matchmaking screen to wait for the opponent: the board starts once both seats are in.
    _awaitingOpponent = true;
    if (_latestState) OnStateChange(*_latestState);
}

// Joins in two stages: a search room that answers with the id of a match room, then a join of that
// room by id. The arguments are taken by value because the coroutine goes on after the caller's
// strings may be gone.
Task<> NetManager::JoinPvP(std::string matchType, std::string roomCode) {
    if (_joinInProgress || _room) {
        Log::Warning("[Net] JoinPvP ignored — a join is already in progress or a room is active.");
        co_return;
    }
    _currentRoomCode = roomCode;
    // Flags left from an earlier join would otherwise cancel this one, block leaving it, or hide
    // its close.
    _cancelRequested = _matchCommitted = _gameOverHandled = false;
    _joinInProgress = true;
    // The manager can be destroyed while this coroutine is suspended, so self is tested after the
    // waits, before a member is touched again.
    Ref<NetManager> self = this;
    co_await LoadAndSettle(matchmakingScene);
    std::string token = co_await Token();
    if (!self) co_return;

    std::string matchedRoomId, searchError, searchMessage;
    bool searchClosed = false;
    RoomOptions options = RoomOptions::object();
    options[MatchRooms::OptionMatchType] = matchType;
    options[MatchRooms::OptionRoomCode] = roomCode;
    options[MatchRooms::OptionToken] = token;
    // This wait can last several seconds, so it comes before the search starts and its timeout
    // does not run meanwhile.
    co_await AwaitSeatGivenBack();
    if (!self) co_return;
    auto search = co_await Client().JoinOrCreate<MatchmakingState>(MatchRooms::Matchmaking, options);
    if (!self) co_return;
    if (!search.ok()) {
        std::string reason = JoinRefusalReason(JoinKind::MatchmakingRoom, search.error);
        Log::Warning("{}", "[Net] matchmaking join rejected: " + reason + " (" + search.error + ")");
        _joinInProgress = _cancelRequested = false;
        TellAborted(reason, std::nullopt);
        co_return;
    }
    _search = search.room;
    // The handlers outlive this frame only through the search room, which is left below.
    auto found = std::make_shared<std::string>();
    auto error = std::make_shared<std::pair<std::string, std::string>>();
    auto closed = std::make_shared<bool>(false);
    _search->OnMessage(MatchMessage::MatchFound, [this, found, self](const MsgPackValue& p) {
        if (!self) return;
        *found = MatchFoundMsg::FromPayload(p).roomId;
        // From here LeaveRoomAsync ignores a cancel, since the server has already paired the
        // players. LeaveRoom does not look at this flag and can still request one.
        _matchCommitted = true;
        if (MatchmakingScreenLink::Instance) MatchmakingScreenLink::Instance->OnMatchCommitted();
    });
    _search->OnMessage(MatchMessage::SearchError, [error](const MsgPackValue& p) {
        SearchErrorMsg m = SearchErrorMsg::FromPayload(p);
        *error = {m.reason, m.message};
    });
    _search->onLeave.Listen([closed](int) { *closed = true; });

    // A network wait: wall-clock time, also when the game runs on virtual time.
    const auto searchStart = std::chrono::steady_clock::now();
    // The loop condition is tested before the close and the timeout, so a room id or an error that
    // arrived in the same frame as the close still counts. Only a close with neither becomes
    // join_failed.
    while (found->empty() && error->first.empty() && !_cancelRequested) {
        if (*closed) {
            error->first = "join_failed";
            break;
        }
        if (std::chrono::steady_clock::now() - searchStart >
            std::chrono::duration<double>(SearchTimeoutSeconds)) {
            error->first = "timeout";
            break;
        }
        co_await NextFrame();
        if (!self) co_return;
    }
    matchedRoomId = *found;
    searchError = error->first;
    searchMessage = error->second;
    searchClosed = *closed;
    // The search room has done its work whatever the outcome. One that the server has already
    // closed is only dropped, not left again.
    if (_search) {
        if (!searchClosed) _search->Leave();
        _search.reset();
    }
    // A cancel is looked at before the error and the found id, so if it comes in the same frame as
    // a match, the match room is never joined.
    if (_cancelRequested) {
        _cancelRequested = _joinInProgress = false;
        Log::Info("[Net] matchmaking cancelled by player.");
        co_return;
    }
    if (!searchError.empty()) {
        Log::Warning("{}", "[Net] matchmaking searchError: " + searchError);
        _joinInProgress = false;
        TellAborted(searchError, searchMessage.empty() ? std::nullopt : std::optional(searchMessage));
        co_return;
    }

    // The same options go along, so the match room gets the match type, room code and token that
    // the search was made with.
    auto joined = co_await JoinByIdWithTimeout(matchedRoomId, options);
    if (!self) co_return;
    if (!joined.ok()) {
        std::string reason = JoinRefusalReason(JoinKind::MatchRoom, joined.error);
        Log::Warning("{}",
                     "[Net] carrom join (post-matchmaking) rejected: " + reason + " (" + joined.error + ")");
        _cancelRequested = false;
        // Marks the end as dealt with: OnRoomClosed then loads no menu over the refusal that the
        // matchmaking screen is told about below.
        _gameOverHandled = true;
        _joinInProgress = false;
        TellAborted(reason, std::nullopt);
        co_return;
    }
    _joinInProgress = false;
    // The cancel arrived while the join was under way, when there was no room to leave yet. The
    // room is left without being bound, so none of its states or messages reach the game.
    if (_cancelRequested) {
        _cancelRequested = false;
        Log::Info("[Net] Join completed but cancel was requested — leaving immediately.");
        LeaveQuietly(joined.room);
        co_return;
    }
    // The commitment ends once the room is held; left set, it would make LeaveRoomAsync refuse to
    // leave the match itself.
    _matchCommitted = false;
    // Bind has to come first, because TellJoined hands out the _latestState that it sets.
    Bind(joined.room);
    TellJoined();
}

// Turns the callback join into an awaitable one with a deadline. The callback and this coroutine
// share the Race, which stays alive through the callback even after the coroutine has returned, so
// a late answer still finds timedOut and gives its room back.
Task<RoomJoinResult<CarromState>> NetManager::JoinByIdWithTimeout(std::string roomId, RoomOptions options) {
    struct Race {
        std::optional<RoomJoinResult<CarromState>> result;
        bool timedOut = false;
    };
    auto race = std::make_shared<Race>();
    Client().JoinById<CarromState>(roomId, options, [race](RoomJoinResult<CarromState> r) {
        // Too late: the seat is given back at once so that the server frees it.
        if (race->timedOut) {
            if (r.room) LeaveQuietly(r.room);
            return;
        }
        race->result = std::move(r);
    });
    // A network wait: wall-clock time, also when the game runs on virtual time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(JoinByIdTimeoutMs);
    while (!race->result && std::chrono::steady_clock::now() < deadline) co_await NextFrame();
    // The result is looked at before the deadline counts, so an answer that came in during the
    // last frame is used.
    if (race->result) co_return std::move(*race->result);
    race->timedOut = true;
    RoomJoinResult<CarromState> failed;
    // Callers pass this text through JoinRefusalReason just like an error from the server.
    failed.error = "join_timeout";
    co_return failed;
}

// Joins a known match room without a search; SwitchToRematch uses it too. The room code is only
// remembered here, and the token is the one option sent.
Task<> NetManager::JoinById(std::string roomId, std::string roomCode) {
    if (_joinInProgress || _room) {
        Log::Warning("[Net] JoinById ignored — a join is already in progress or a room is active.");
        co_return;
    }
    _currentRoomCode = roomCode;
    _cancelRequested = _matchCommitted = _gameOverHandled = false;
    _joinInProgress = true;
    Ref<NetManager> self = this;
    co_await LoadAndSettle(matchmakingScene);
    std::string token = co_await Token();
    if (!self) co_return;
    RoomOptions options = RoomOptions::object();
    options[MatchRooms::OptionToken] = token;
    co_await AwaitSeatGivenBack();
    if (!self) co_return;
    auto joined = co_await JoinByIdWithTimeout(roomId, options);
    if (!self) co_return;
    // After a timeout there is no room here either, so both kinds of failure end the same way, and
    // clearing _joinInProgress lets the player try again.
    if (!joined.ok()) {
        std::string reason = JoinRefusalReason(JoinKind::MatchRoom, joined.error);
        Log::Warning("{}", "[Net] JoinById rejected: " + reason + " (" + joined.error + ")");
        _cancelRequested = false;
        _gameOverHandled = true;
        _joinInProgress = false;
        TellAborted(reason, std::nullopt);
        co_return;
    }
    _joinInProgress = false;
    if (_cancelRequested) {
        _cancelRequested = false;
        Log::Info("[Net] JoinById completed but cancel was requested — leaving immediately.");
        LeaveQuietly(joined.room);
        co_return;
    }
    Bind(joined.room);
    TellJoined();
}

// A bot match needs no opponent and no matchmaking screen, so once bound it goes straight to the
// board. A failed join is only logged, and no abort is reported to a screen.
Task<> NetManager::JoinBot() {
    if (_joinInProgress || _room) {
        Log::Warning("[Net] JoinBot ignored — a join is already in progress or a room is active.");
        co_return;
    }
    _currentRoomCode.clear();
    _gameOverHandled = false;
    _joinInProgress = true;
    Ref<NetManager> self = this;
    std::string token = co_await Token();
    if (!self) co_return;
    RoomOptions options = RoomOptions::object();
    options[MatchRooms::OptionToken] = token;
    co_await AwaitSeatGivenBack();
    if (!self) co_return;
    auto joined = co_await Client().Create<CarromState>(MatchRooms::Bot, options);
    if (!self) co_return;
    if (!joined.ok()) {
        Log::Warning("{}", "[Net] JoinBot failed: " + joined.error);
        _joinInProgress = false;
        co_return;
    }
    _joinInProgress = false;
    Bind(joined.room);
    co_await ProceedToGame();
}

// ---------------------------------------------------------------------------------------------
// Leaving

void NetManager::Forget() {
    // Drops the room and its code but leaves _latestState alone, so views can still show the last
    // state. Code that needs the room, its token or the code afterwards must copy them first.
    _room.reset();
    _currentRoomCode.clear();
    _awaitingOpponent = false;
}

// The room is kept until its close: dropped before, its socket is cut and the server sees a lost
// connection (a seat it holds for a return) instead of a leave.
void NetManager::LeaveQuietly(const MatchRoomPtr& room) {
    // The callback owns a reference to the room, which therefore lives until the close has run it.
    // A null room is ignored.
    if (room) room->Leave([keep = room](int) {});
}

// What leaving means depends on the phase, checked in this order: during a reconnect it stops the
// retry loop, with a room it leaves it, and during a join it asks the join to stop at its next
// check.
void NetManager::LeaveRoom() {
    if (_reconnecting) {
        _reconnectCancelled = true;
        return;
    }
    if (_room) {
        _joinInProgress = false;
        // Set before the leave so that OnRoomClosed takes the close as wanted and goes to the menu
        // instead of reconnecting.
        _intentionalLeave = true;
        // This copy keeps the room alive, as Forget releases the manager's own reference before
        // Leave is called.
        MatchRoomPtr room = _room;
        Forget();
        room->Leave();
        return;
    }
    if (_joinInProgress) _cancelRequested = true;
}

// Follows the same order as LeaveRoom with two differences: it refuses once a match is committed,
// and it returns only after the room's leave has finished.
Task<> NetManager::LeaveRoomAsync() {
    if (_matchCommitted) {
        Log::Info("[Net] Cancel ignored — match already committed.");
        co_return;
    }
    if (_reconnecting) {
        _reconnectCancelled = true;
        co_return;
    }
    if (_room) {
        _joinInProgress = false;
        _intentionalLeave = true;
        MatchRoomPtr room = _room;
        Forget();
        co_await room->LeaveAsync();
        co_return;
    }
    if (_joinInProgress) _cancelRequested = true;
}

// ---------------------------------------------------------------------------------------------
// Board start

Task<> NetManager::ProceedToGame() {
    // Both a state change and a join can ask for the board, so a second call while one is running
    // does nothing.
    if (_boardStarting) co_return;
    _boardStarting = true;
    _awaitingOpponent = false;
    Ref<NetManager> self = this;
    // Clears _boardStarting on each way out of the coroutine, early returns included. The Ref test
    // covers a manager destroyed in the meantime.
    struct Done {
        Ref<NetManager> self;
        ~Done() {
            if (self) self->_boardStarting = false;
        }
    } done{self};
    if (!SceneExists(gameSceneName)) {
        Log::Error("{}", "[Net] no board screen \"" + gameSceneName + "\" is registered.");
        co_return;
    }
    co_await LoadAndSettle(gameSceneName);
    if (!self) co_return;
    GameStateManager* gsm = GameStateManager::Instance;
    if (!gsm) {
        Log::Error("[Net] GSM not found!");
        co_return;
    }
    // Sums game time from deltaTime, unlike the network waits, which use the wall clock.
    // _latestState is read anew each frame because a new state can replace it during the wait.
    double waited = 0;
    while ((!_latestState || static_cast<int>(_latestState->pieces.size()) < ExpectedPieceCount) &&
           waited < MaxPieceSyncWait) {
        co_await NextFrame();
        if (!self) co_return;
        waited += Time::deltaTime;
    }
    int count = _latestState ? static_cast<int>(_latestState->pieces.size()) : 0;
    if (count < ExpectedPieceCount)
        Log::Warning(
            "{}",
            fmt::format("[Net] Proceeding to Init with only {}/{} ", count, ExpectedPieceCount) +
                fmt::format("pieces synced after {:.2f}s — GSM's retry will remap once the rest arrive.",
                            waited));
    // A drop while the board opens: the board starts on the room it gets back.
    while (_reconnecting) {
        co_await NextFrame();
        if (!self) co_return;
    }
    // The instance is fetched again since the board may have gone during the waits above. HasRoom
    // fails when the player left or the reconnect gave up, and then there is nothing to start.
    gsm = GameStateManager::Instance;
    if (!gsm || !HasRoom()) co_return;
    std::string me = MySessionId();
    if (UIManager::Instance) UIManager::Instance->SetMySessionId(me);
    static const CarromState empty;
    // If shots were kept, the board must open on the state from before the first of them. With
    // state S0, a shot and then state S1, Init gets S0 and PlayEarly then plays the shot and
    // applies S1; opening on S1 would play the shot from where it had already ended.
    const CarromState* first = _stateBeforeEarly ? &*_stateBeforeEarly : _latestState;
    gsm->Init(me, first ? *first : empty);
    if (UIManager::Instance && _latestState) UIManager::Instance->RefreshPlayers(*_latestState);
    PlayEarly();
}

// Keeps a shot for PlayEarly. The limit is twice MaxEarlyMessages because each shot can be
// followed by one state entry; beyond it new shots are dropped. The first shot kept also takes a
// copy of the current state, which is where the board will open.
void NetManager::KeepEarly(const std::string& type, const MsgPackValue& payload) {
    if (_early.size() >= 2 * MaxEarlyMessages) return;
    if (_early.empty() && _latestState) _stateBeforeEarly = *_latestState;
    _early.push_back({type, payload, std::nullopt});
}

// Only the last state before each shot message matters to the board.
void NetManager::KeepEarlyState(const CarromState& state) {
    // An empty type marks a state entry. For states and shots S1, A, S2, S3, B, S4 the queue
    // becomes A, S3, B, S4: S3 overwrites S2, and S1 is not queued because KeepEarly copied it.
    // Overwriting needs no room, so it works on a full queue too.
    if (!_early.empty() && _early.back().type.empty())
        _early.back().state = state;
    else if (!_early.empty() && _early.size() < 2 * MaxEarlyMessages)
        _early.push_back({"", {}, state});
}

// The shots and states that came while the board opened, in their order; the live state last.
void NetManager::PlayEarly() {
    // The queue is moved out and emptied before playback, so a shot that Dispatch decides to keep
    // again lands in a fresh queue and not in the one being walked.
    auto early = std::move(_early);
    std::optional<CarromState> before = std::move(_stateBeforeEarly);
    _early.clear();
    _stateBeforeEarly.reset();
    if (early.empty()) return;
    const CarromState* live = _latestState;
    // During playback _latestState points into this function's locals, so code that reads it sees
    // the state belonging to each shot. It must be set back to the live state before they go out
    // of scope.
    if (before) _latestState = &*before;
    for (EarlyEvent& e : early) {
        // A played message may make the player leave, so the room is checked before each entry.
        if (!HasRoom()) break;
        if (!e.state) {
            Dispatch(e.type, e.payload);
        } else if (GameStateManager* gsm = GameStateManager::Instance) {
            _latestState = &*e.state;
            gsm->Apply(*e.state);
        }
    }
    _latestState = live;
    if (GameStateManager* gsm = GameStateManager::Instance; gsm && live && HasRoom()) gsm->Apply(*live);
}

// ---------------------------------------------------------------------------------------------
// Sending

void NetManager::Send(std::string_view type, const MsgPackMap& payload) {
    // With no room the message is dropped silently, so the senders below may be called at any
    // time.
    if (_room) _room->Send(type, payload);
}

void NetManager::Send(std::string_view type) {
    if (_room) _room->Send(type);
}

void NetManager::SendStrikerPosition(float x, float y) {
    Send(MatchMessage::StrikerPos, StrikerPosMsg{x, y}.ToPayload());
}

void NetManager::SendStrikerAim(float x, float y, float dx, float dy, bool aiming) {
    Send(MatchMessage::StrikerAim, StrikerAimMsg{x, y, dx, dy, aiming}.ToPayload());
}

void NetManager::SendStrike(float forceX, float forceY, float posX, float posY) {
    if (!_room) return;
    // A new shot makes the previous record stale; ResendLastShotReplay must not send it as if it
    // belonged to this strike.
    _lastShotReplay.reset();
    Log::Info("{}", fmt::format("[Net] SendStrike force=({:.1f},{:.1f}) pos=({:.1f},{:.1f})", forceX, forceY,
                                posX, posY));
    Send(MatchMessage::Strike, StrikeMsg{forceX, forceY, posX, posY}.ToPayload());
}

// The record is stored before the room is checked, so a shot that ends while the connection is
// down can still go out later through ResendLastShotReplay. It is encoded once, and the same bytes
// are measured for the log and sent raw.
void NetManager::SendShotReplay(const ShotReplayData* record) {
    if (!record) return;
    _lastShotReplay = *record;
    if (!_room) return;
    std::string bytes = record->ToPayload().Encode();
    Log::Info("[Net] SendShotReplay bytes={} pieces={} duration={:.2f}s", bytes.size(),
              record->pieceIds.size(), record->duration);
    _room->SendRaw(MatchMessage::ShotReplay, bytes);
}

void NetManager::ResendLastShotReplay() {
    if (!_lastShotReplay) return;
    // SendShotReplay assigns to _lastShotReplay, so it gets a copy and not a pointer to the very
    // object it overwrites.
    ShotReplayData record = *_lastShotReplay;
    SendShotReplay(&record);
}

void NetManager::SendSimDone(const SimDoneMsg& report) {
    if (!_room) return;
    Log::Info("{}", fmt::format("[Net] SendSimDone events={} strikerFoul={}", report.pocketEvents.size(),
                                report.strikerFoul ? "True" : "False"));
    Send(MatchMessage::SimDone, report.ToPayload());
}

void NetManager::SendInitPositions(const InitPositionsMsg& positions) {
    Send(MatchMessage::InitPositions, positions.ToPayload());
}

void NetManager::SendStrikerBaseline(float magnitude, float sliderMax) {
    Send(MatchMessage::StrikerBaseline, StrikerBaselineMsg{magnitude, sliderMax}.ToPayload());
}

void NetManager::SendBoardGeometry(const BoardGeometryMsg& geometry) {
    Send(MatchMessage::BoardGeometry, geometry.ToPayload());
}

void NetManager::SendChatMessage(const std::string& id) {
    Send(MatchMessage::ChatSend, ChatSendMsg{id}.ToPayload());
}

void NetManager::SendQuitRequest() {
    Send(MatchMessage::QuitMatch);
}
void NetManager::SendRematchRequest() {
    Send(MatchMessage::RematchRequest);
}
void NetManager::SendRematchAccept() {
    Send(MatchMessage::RematchAccept);
}
void NetManager::SendRematchDecline() {
    Send(MatchMessage::RematchDecline);
}

// ---------------------------------------------------------------------------------------------
// Binding and dispatch

void NetManager::Bind(MatchRoomPtr room) {
    _room = room;
    _latestState = &room->State();
    // A raw pointer used only to tell rooms apart. If the handlers captured the shared pointer,
    // the room would own itself through them and never be freed.
    MatchRoom* bound = room.get();
    Ref<NetManager> self = this;
    // The room keeps its handlers; each checks that it is still the bound room.
    room->onStateChange.Listen([self, bound](const CarromState& s, bool) {
        if (self && self->IsBound(bound)) self->OnStateChange(s);
    });
    room->OnAnyMessage([self, bound](const std::string& type, const MsgPackValue& p) {
        if (!self) return;
        // Handled before the bound check, so a balance sent by a room that was just left still
        // reaches the account.
        if (type == MatchMessage::Wallet) {
            WalletMsg w = WalletMsg::FromPayload(p);
            Log::Info("{}", fmt::format("[Net] wallet coins={} gems={}", w.coins, w.gems));
            if (AuthManager::Instance) AuthManager::Instance->SetWallet(w.coins, w.gems);
            return;
        }
        if (!self->IsBound(bound)) {
            Log::Warning("{}", "[Net] " + type + " for a room no longer joined — dropped.");
            return;
        }
        self->Dispatch(type, p);
    });
    // Passed on even if the room is no longer bound, because OnRoomClosed also has to react to
    // rooms the player left.
    room->onLeave.Listen([self, bound](int code) {
        if (self) self->OnRoomClosed(bound, code);
    });
    // Keeps the decoded state alive for LatestState after the room is forgotten.
    _stateHolder = room;
}

// Records the state and routes it by the active scene: to the matchmaking screen, to a board whose
// pieces are ready, or otherwise to the early queue, which keeps it only if a shot is already
// waiting there.
void NetManager::OnStateChange(const CarromState& state) {
    _latestState = &state;
    std::string me = MySessionId();
    std::string active = SceneManager::ActiveSceneName();
    if (active == matchmakingScene && MatchmakingScreenLink::Instance) {
        MatchmakingScreenLink::Instance->OnStateChanged(state, me);
    } else if (active == gameSceneName && GameStateManager::Instance &&
               GameStateManager::Instance->PiecesReady()) {
        GameStateManager::Instance->Apply(state);
        if (UIManager::Instance) UIManager::Instance->RefreshPlayers(state);
    } else {
        KeepEarlyState(state);
    }
    if (_awaitingOpponent && state.players.size() >= 2) {
        // Lowered before the spawn, so further states with two players do not start the board
        // again.
        _awaitingOpponent = false;
        Spawn(ProceedToGame());
    }
}

// Handles one server message. The board, UI and physics objects may be absent, so each is tested
// before use, and a message for an absent one has no effect. Unknown types fall through all
// branches and are ignored.
void NetManager::Dispatch(const std::string& type, const MsgPackValue& p) {
    namespace M = MatchMessage;
    GameStateManager* gsm = GameStateManager::Instance;
    // A shot that comes while the board screen is still opening is played once it is ready.
    if ((type == M::StrikeVisual || type == M::OpponentShotReplay) && (!gsm || !gsm->PiecesReady()) &&
        (_boardStarting || _awaitingOpponent)) {
        // Only these two shot messages are kept, and only while a board start is on its way.
        // PlayEarly sends them back through this method once the board has been set up.
        KeepEarly(type, p);
        return;
    }
    if (type == M::StrikeVisual) {
        StrikeVisualMsg m = StrikeVisualMsg::FromPayload(p);
        Log::Info("{}", fmt::format("[Net] strike_visual force=({:.1f},{:.1f}) pos=({:.1f},{:.1f})", m.forceX,
                                    m.forceY, m.posX, m.posY));
        if (gsm) gsm->OnStrikeVisual(m.forceX, m.forceY, m.posX, m.posY);
    } else if (type == M::SimResult) {
        SimResultMsg m = SimResultMsg::FromPayload(p);
        Log::Info("{}", fmt::format("[Net] sim_result simDuration={:.2f}s", m.simDuration));
        if (PhysicsManager::Instance) PhysicsManager::Instance->StopAfter(m.simDuration);
    } else if (type == M::OpponentShotReplay) {
        // A payload that is not a map is dropped here, so it is not played back as an empty shot.
        if (p.IsNil() || !p.IsMap()) return;
        ShotReplayData record = OpponentShotReplayMsg::FromPayload(p);
        if (gsm) gsm->OnOpponentShotReplay(&record);
    } else if (type == M::OpponentStrikerPos) {
        OpponentPosMsg m = OpponentPosMsg::FromPayload(p);
        if (StrikerController* s = gsm ? gsm->Striker() : nullptr) s->UpdateOpponentVisualPosition(m.x, m.y);
    } else if (type == M::OpponentStrikerAim) {
        OpponentAimMsg m = OpponentAimMsg::FromPayload(p);
        if (StrikerController* s = gsm ? gsm->Striker() : nullptr)
            s->UpdateOpponentAim(m.x, m.y, m.dx, m.dy, m.aiming);
    } else if (type == M::InvalidStrike) {
        Log::Warning("{}", "[Net] invalidStrike: " + InvalidStrikeReason(p));
        // The server refused the strike, so the turn goes back to this player, who can shoot
        // again.
        if (gsm) gsm->SetMyTurn(true);
    } else if (type == M::ChatMessage) {
        ChatMessageMsg m = ChatMessageMsg::FromPayload(p);
        if (MatchChatUI::Instance) MatchChatUI::Instance->OnChatMessageReceived(m.bySessionId, m.id);
    } else if (type == M::Foul) {
        FoulMsg m = FoulMsg::FromPayload(p);
        Log::Info("{}", "[Net] foul by=" + m.by);
        if (gsm) gsm->OnFoul(m.by);
    } else if (type == M::TurnTimeout) {
        TurnTimeoutMsg m = TurnTimeoutMsg::FromPayload(p);
        Log::Info("{}", "[Net] turn_timeout sessionId=" + m.sessionId);
        if (gsm) gsm->OnTurnTimeout(m.sessionId);
    } else if (type == M::TiebreakStarted) {
        Log::Info("[Net] tiebreak_started");
        if (gsm) gsm->OnTiebreakStarted();
    } else if (type == M::OpponentDisconnected) {
        int seconds = OpponentDisconnectedMsg::FromPayload(p).CountdownSeconds();
        Log::Info("{}", fmt::format("[Net] opponent_disconnected — holding {}s for reconnect", seconds));
        if (gsm) gsm->OnOpponentDisconnected(seconds);
    } else if (type == M::OpponentReconnected) {
        Log::Info("[Net] opponent_reconnected");
        if (gsm) gsm->OnOpponentReconnected();
    } else if (type == M::MatchAborted) {
        MatchAbortedMsg m = MatchAbortedMsg::FromPayload(p);
        Log::Warning("{}", "[Net] match_aborted reason=" + m.reason);
        // Keeps the close of this room from starting a reconnect or loading the menu over the
        // abort notice.
        _gameOverHandled = true;
        TellAborted(m.reason, std::nullopt);
    } else if (type == M::Maintenance) {
        Log::Info("[Net] maintenance — match over, heading to Loading.");
        // Both flags are raised before the room is left, so its close does not replace the loading
        // screen with the main menu.
        _gameOverHandled = _intentionalLeave = true;
        MatchRoomPtr old = _room;
        Forget();
        if (SceneExists(loadingScene)) SceneManager::LoadScene(loadingScene);
        LeaveQuietly(old);
    } else if (type == M::RematchOffered) {
        RematchOfferedMsg m = RematchOfferedMsg::FromPayload(p);
        Log::Info("{}", fmt::format("[Net] rematch_offered fee={} timeout={}", m.entryFee, m.timeoutMs));
        OnRematchOffered.Raise(m);
    } else if (type == M::RematchWaiting) {
        OnRematchWaiting.Raise(RematchWaitingMsg::FromPayload(p));
    } else if (type == M::RematchGo) {
        RematchGoMsg m = RematchGoMsg::FromPayload(p);
        Log::Info("{}", "[Net] rematch_go → joining new room " + m.roomId);
        // Without an id there is nothing to join, so listeners are not told that a rematch
        // started.
        if (m.roomId.empty()) return;
        OnRematchStarted.Raise();
        Spawn(SwitchToRematch(m.roomId));
    } else if (type == M::RematchDeclined) {
        OnRematchEnded.Raise(RematchInfoMsg::FromPayload(p, "declined"));
    } else if (type == M::RematchUnavailable) {
        OnRematchEnded.Raise(RematchInfoMsg::FromPayload(p, "unavailable"));
    } else if (type == M::RematchExpired) {
        RematchInfoMsg m;
        m.reason = "expired";
        OnRematchEnded.Raise(m);
    }
}

Task<> NetManager::SwitchToRematch(std::string roomId) {
    // Copied first because Forget clears the code, and the new room is joined under the same one.
    std::string code = _currentRoomCode;
    // While this is up, OnRoomClosed ignores the close of the old room, which would otherwise send
    // the player to the menu in the middle of the switch.
    _switchingRooms = true;
    Ref<NetManager> self = this;
    if (_room) {
        _intentionalLeave = true;
        MatchRoomPtr old = _room;
        // JoinById refuses to run while a room is held, so the old one has to be forgotten before
        // the call below.
        Forget();
        LeaveQuietly(old);
    }
    co_await NextFrame();
    co_await NextFrame();
    if (!self) co_return;
    co_await JoinById(roomId, code);
    // Lowered only after the join has ended, whether it succeeded or not, so a slow close of the
    // old room is still covered.
    if (self) _switchingRooms = false;
}

// ---------------------------------------------------------------------------------------------
// Room close

void NetManager::OnRoomClosed(MatchRoom* room, int code) {
    // Decides what a closed room leads to: nothing, a reconnect or the main menu. A room left
    // through LeaveRoom was already forgotten, so it arrives unbound with no token and ends at the
    // menu.
    Log::Warning(
        "{}",
        fmt::format("[Net] OnLeave code={} intentional={} ", code, _intentionalLeave ? "True" : "False") +
            fmt::format("gameOverHandled={} switching={} scene={}", _gameOverHandled ? "True" : "False",
                        _switchingRooms ? "True" : "False", SceneManager::ActiveSceneName()));
    if (_switchingRooms && !IsBound(room)) {
        Log::Info("[Net] OnLeave from old room ignored during rematch switch");
        return;
    }
    // A room this client left is no longer held: no token, nothing to reconnect to. The close of an
    // old room while a newer one is held is no news.
    bool bound = IsBound(room);
    if (!bound && _room) return;
    _joinInProgress = false;
    // Read before Forget, which drops the room that holds the token.
    std::string token = bound ? _room->ReconnectionToken() : std::string();
    bool intentional = _intentionalLeave;
    bool handled = _gameOverHandled;
    // One wanted leave excuses one close; the next drop must be able to reconnect again.
    _intentionalLeave = false;
    std::string roomCode = _currentRoomCode;
    if (bound) Forget();
    // Reconnecting needs an unplanned close, an unfinished match, a token and the board on screen.
    // The same drop on the matchmaking screen goes to the main menu instead.
    if (!intentional && !handled && !token.empty() && SceneManager::ActiveSceneName() == gameSceneName) {
        Spawn(Reconnect(token, roomCode));
        return;
    }
    // Whoever handled the end of the match has already chosen what the player sees.
    if (handled) return;
    if (SceneManager::ActiveSceneName() != mainMenuScene && SceneExists(mainMenuScene))
        SceneManager::LoadScene(mainMenuScene);
}

// ---------------------------------------------------------------------------------------------
// Reconnection

namespace {

// Network waits run on the wall clock, as the server's hold of the seat does, also when the game
// runs on virtual time.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The optional stop test is asked once a frame and ends the wait early. With zero or negative
// seconds it returns without waiting a frame.
Task<> WaitWallClock(double seconds, std::function<bool()> stop = {}) {
    auto start = std::chrono::steady_clock::now();
    while (SecondsSince(start) < seconds && !(stop && stop())) co_await NextFrame();
}

// Lets the attempt hook return a Task even when there is no manager to run ReconnectOnce on.
Task<ReconnectAttempt> NoAttempt() {
    co_return ReconnectAttempt{false, "the net manager is gone"};
}

void SetBannerText(const std::string& text) {
    if (EventBannerUI::Instance) EventBannerUI::Instance->UpdatePersistentText(text);
}

}  // namespace

// Freezes the board, retries until the room is back, the window has run out or the player gives
// up, then either resumes play or goes to the menu. Input, sound and banner stay frozen
// throughout, and Resume lifts this on success.
Task<> NetManager::Reconnect(std::string token, std::string roomCode) {
    if (_reconnecting) co_return;
    _reconnecting = true;
    _reconnectCancelled = false;
    Ref<NetManager> self = this;
    if (GameStateManager::Instance) GameStateManager::Instance->LockInputForReconnect();
    if (GameAudio::Instance) GameAudio::Instance->MuteForFreeze();
    if (EventBannerUI::Instance) EventBannerUI::Instance->ShowPersistent(ReconnectingText);

    auto start = std::chrono::steady_clock::now();
    // ReconnectOnce puts the recovered room here, since the loop itself reports only an outcome.
    auto back = std::make_shared<MatchRoomPtr>();
    ReconnectSchedule schedule{ReconnectBudgetSeconds, ReconnectRetryDelaySeconds};
    ReconnectHooks hooks;
    hooks.elapsed = [start] { return SecondsSince(start); };
    // Each try gets what remains of the window: with a budget of 60 seconds, say, and 45 gone, it
    // gets 15. The lambda is not a coroutine itself; it passes its captures by value, so the
    // running attempt does not depend on the hook object.
    hooks.attempt = [self, token, back, start, budget = schedule.budgetSeconds] {
        if (!self) return NoAttempt();
        return self->ReconnectOnce(token, budget - SecondsSince(start), back);
    };
    hooks.cancelled = [self] { return !self || self->_reconnectCancelled; };
    // A player who gives up is not kept waiting out a pause.
    hooks.wait = [cancelled = hooks.cancelled](double seconds) { return WaitWallClock(seconds, cancelled); };
    hooks.bannerText = SetBannerText;
    ReconnectOutcome outcome = co_await RunReconnectLoop(schedule, std::move(hooks));
    if (!self) co_return;
    // ProceedToGame may be waiting for this flag and then checks for a room. There is no wait
    // between here and Bind in ResumeAfterReconnect, so it cannot run in between and find none.
    _reconnecting = _reconnectCancelled = false;

    if (outcome == ReconnectOutcome::Reconnected && *back) {
        // OnRoomClosed cleared the code when it forgot the room, so it is put back for a later
        // rematch.
        _currentRoomCode = roomCode;
        ResumeAfterReconnect(*back);
        co_return;
    }
    float shownFor = 0;
    if (outcome == ReconnectOutcome::Cancelled) {
        Log::Info("[Net] Reconnect attempt cancelled — leaving.");
        // Runs on its own for the rest of the window, so the player reaches the menu without
        // waiting for the server.
        Spawn(GiveBackHeldSeat(token, ReconnectBudgetSeconds - SecondsSince(start)));
        if (EventBannerUI::Instance) EventBannerUI::Instance->EndPersistent("", 0);
    } else {
        Log::Warning("[Net] Reconnect failed — match ended / window expired.");
        shownFor = 2.5f;
        if (GameStateManager::Instance) GameStateManager::Instance->ShowMatchOver();
        if (EventBannerUI::Instance)
            EventBannerUI::Instance->EndPersistent("Match ended — you were disconnected too long", shownFor);
    }
    // The board screen holds the banner: it stays up for its time before the menu replaces it.
    if (shownFor > 0 && EventBannerUI::Instance) co_await WaitWallClock(shownFor);
    if (!self) co_return;
    // Raised only when the window ran out, not when the player chose to give up.
    if (outcome == ReconnectOutcome::Expired) roomLost.Raise();
    if (SceneManager::ActiveSceneName() != mainMenuScene && SceneExists(mainMenuScene))
        SceneManager::LoadScene(mainMenuScene);
}

// One try with the token, bounded by what is left of the window (a late success is given back
// at once). The whole state follows the join; the attempt counts once it is here.
Task<ReconnectAttempt> NetManager::ReconnectOnce(std::string token, double secondsLeft,
                                                 std::shared_ptr<MatchRoomPtr> back) {
    Ref<NetManager> self = this;
    std::string access = co_await Token();
    if (!self) co_return ReconnectAttempt{false, "the net manager is gone"};
    // An empty token is not set, so one the client already has stays in use.
    if (!access.empty()) Client().SetAuthToken(access);
    struct Race {
        std::optional<RoomJoinResult<CarromState>> result;
        bool timedOut = false;
    };
    auto race = std::make_shared<Race>();
    Client().Reconnect<CarromState>(token, [race](RoomJoinResult<CarromState> r) {
        if (race->timedOut) {
            if (r.room) LeaveQuietly(r.room);
            return;
        }
        race->result = std::move(r);
    });
    auto start = std::chrono::steady_clock::now();
    // Even with almost nothing left, a try gets half a second: 0.2 seconds left becomes 0.5, while
    // 8 stays 8.
    double limit = std::max(secondsLeft, 0.5);
    // Nor out an attempt: a room that comes back after the player gave up is left, which the
    // server counts as leaving the match.
    while (!race->result && SecondsSince(start) < limit && self && !self->_reconnectCancelled)
        co_await NextFrame();
    if (!self) co_return ReconnectAttempt{false, "the net manager is gone"};
    // Giving up wins over a result that has already arrived. From here each room is left in one
    // place: one already delivered is left below, and a later one is left by the callback, which
    // sees timedOut.
    if (!race->result || self->_reconnectCancelled) {
        race->timedOut = true;
        if (race->result && race->result->room) LeaveQuietly(race->result->room);
        co_return ReconnectAttempt{false, self->_reconnectCancelled ? "cancelled" : "reconnect_timeout"};
    }
    if (!race->result->ok()) co_return ReconnectAttempt{false, race->result->error};
    // Waiting for the state uses the same start and limit as the join, so both together stay
    // within one allowance.
    MatchRoomPtr room = race->result->room;
    while (!room->HasState() && room->IsConnected() && SecondsSince(start) < limit) co_await NextFrame();
    if (!self || self->_reconnectCancelled) {
        LeaveQuietly(room);
        co_return ReconnectAttempt{false, "cancelled"};
    }
    // A closed room needs no leave, unlike one that is connected but never sent its state.
    if (!room->IsConnected()) co_return ReconnectAttempt{false, "the room closed again after reconnecting"};
    if (!room->HasState()) {
        LeaveQuietly(room);
        co_return ReconnectAttempt{false, "no state after reconnecting"};
    }
    *back = room;
    co_return ReconnectAttempt{true, {}};
}

// The player gave up while away, but the server holds his seat for its window and refuses him a
// new match meanwhile: once the line is back the seat is taken back and left, which the server
// counts as leaving the match (the opponent wins at once). It ends when the server answers that
// there is no seat any more, or with the window.
Task<> NetManager::GiveBackHeldSeat(std::string token, double secondsLeft) {
    // One run at a time is enough, and the flag is also what AwaitSeatGivenBack watches.
    if (_givingBackSeat) co_return;
    _givingBackSeat = true;
    Ref<NetManager> self = this;
    auto start = std::chrono::steady_clock::now();
    while (SecondsSince(start) < secondsLeft) {
        std::string access = co_await Token();
        if (!self) co_return;
        if (!access.empty()) Client().SetAuthToken(access);
        RoomJoinResult<CarromState> r = co_await Client().Reconnect<CarromState>(token);
        if (!self) co_return;
        if (r.ok()) {
            // The seat is free once the server has taken the leave, which its close answers.
            auto closed = std::make_shared<bool>(false);
            r.room->Leave([closed, keep = r.room](int) { *closed = true; });
            auto leftAt = std::chrono::steady_clock::now();
            // Waits at most 5 seconds for the close, so a missing answer cannot hold up the next
            // join for long.
            while (!*closed && SecondsSince(leftAt) < 5) {
                co_await NextFrame();
                if (!self) co_return;
            }
            Log::Info("[Net] The seat of the match given up is left.");
            break;
        }
        if (r.code > 0) {  // the server answered: nothing held any more
            Log::Info("{}", "[Net] The match given up holds no seat any more: " + r.error);
            break;
        }
        // The pause is cut to what is left of the window: with 1 second left and a longer retry
        // delay it lasts 1 second, and the loop then ends.
        double left = secondsLeft - SecondsSince(start);
        if (left <= 0) break;
        co_await WaitWallClock(std::min(left, ReconnectRetryDelaySeconds));
        if (!self) co_return;
    }
    // Releases a join that is waiting in AwaitSeatGivenBack.
    _givingBackSeat = false;
}

// A join waits for the seat of a match given up to be left, which the server would refuse it for.
Task<> NetManager::AwaitSeatGivenBack() {
    // Returns at once when no seat is being given back. A cancel also ends the wait, and the
    // calling join acts on it at its own check; self comes first in the loop condition because the
    // other two are its members.
    if (!_givingBackSeat) co_return;
    Log::Info("[Net] Waiting for the seat of the match given up to be left.");
    Ref<NetManager> self = this;
    while (self && _givingBackSeat && !_cancelRequested) co_await NextFrame();
}

void NetManager::ResumeAfterReconnect(MatchRoomPtr room) {
    Log::Info("[Net] Reconnected.");
    Bind(room);
    Resume();
}

// Resumes from a state handed in directly, without a room to bind. The state is copied into the
// manager because _latestState is only a pointer and the caller's object may not last.
void NetManager::DeliverReturn(const CarromState& state) {
    Log::Info("[Net] Reconnected.");
    _driven = true;
    _delivered = state;
    _latestState = &_delivered;
    Resume();
}

// Common end of both ways back. The caller must have set _latestState already, since the board and
// the final OnStateChange work from it.
void NetManager::Resume() {
    // Shots kept while the board opens belong to the room before the drop (their records may be
    // lost in it): the board opens on the state it came back with, which has their outcome.
    if (GameStateManager* gsm = GameStateManager::Instance; !gsm || !gsm->PiecesReady()) {
        // With the queue empty, the OnStateChange below adds nothing to it, and ProceedToGame
        // falls back to _latestState for Init.
        _early.clear();
        _stateBeforeEarly.reset();
    }
    if (UIManager::Instance) UIManager::Instance->SetMySessionId(MySessionId());
    if (GameAudio::Instance) GameAudio::Instance->UnmuteAfterFreeze();
    if (EventBannerUI::Instance) EventBannerUI::Instance->EndPersistent("Reconnected!", 1.5f);
    // A board still opening starts from this room's state instead.
    if (GameStateManager* gsm = GameStateManager::Instance; gsm && gsm->PiecesReady())
        gsm->OnSelfReconnected();
    // The whole state that came with the return was decoded before the room was bound.
    if (_latestState) OnStateChange(*_latestState);
}

}  // namespace carrom
