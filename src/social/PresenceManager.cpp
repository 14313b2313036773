/*
 * Holds at most one presence room and turns its state into a map from user id to status. Connect
 * obtains a token, joins and passes the room to Hold, which subscribes to its state, its
 * maintenance message and its end; each state then goes through Rebuild and out as
 * OnPresenceChanged. When the held room ends, OnLeave clears the map and may start ReconnectLoop,
 * which calls Connect again with growing waits. Because these steps suspend, flags record a join
 * under way, a refusal not worth retrying and a leave that must not reconnect.
 */
#include "social/PresenceManager.h"

#include <algorithm>

#include "account/AuthManager.h"
#include "match/MatchRooms.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/device/DeviceId.h"
#include "shell/ServerConfig.h"
#include "social/SocialPrompt.h"

namespace carrom {

namespace {
constexpr const char* MaintenanceMessage = "maintenance";
}  // namespace

PresenceManager& PresenceManager::Ensure() {
    if (Instance) return *Instance;
    return *GameObject::Create("PresenceManager")->AddComponent<PresenceManager>();
}

void PresenceManager::Awake() {
    ClaimInstance();
}

void PresenceManager::OnDestroy() {
    // The subscriptions are dropped before the room is left, so that the leave cannot reach
    // OnLeave and start a reconnect on an object being destroyed.
    _stateChanged.Reset();
    _left.Reset();
    if (_room) _room->Leave();
    _room.reset();
    ReleaseInstance();
}

RoomClient& PresenceManager::Client() {
    if (!_client) {
        // The configured address is only a fallback for when SetEndpoint gave none, and it is read
        // once, as the client is built.
        if (_endpoint.empty()) _endpoint = ServerConfig::WsUrl();
        _client = std::make_unique<RoomClient>(_endpoint);
    }
    return *_client;
}

bool PresenceManager::SignedIn() {
    return AuthManager::Instance && AuthManager::Instance->IsLoggedIn();
}

// ---- Reading the snapshot ----

bool PresenceManager::IsOnline(std::string_view userId) const {
    return !userId.empty() && _status.find(std::string(userId)) != _status.end();
}

std::string PresenceManager::StatusFor(std::string_view userId) const {
    if (userId.empty()) return "offline";
    auto it = _status.find(std::string(userId));
    return it == _status.end() ? "offline" : it->second;
}

void PresenceManager::Rebuild(const PresenceRoomState& state) {
    _status.clear();
    for (size_t i = 0; i < state.users.size(); ++i) {
        const std::string& id = state.users.KeyAt(i);
        const PresenceEntry* entry = state.users.Find(id);
        // A key without an entry is still recorded, because being in the map is what IsOnline
        // tests.
        _status[id] = entry ? entry->status : "online";
    }
    OnPresenceChanged.Raise();
}

// ---- Joining ----

Task<> PresenceManager::Connect() {
    if (_room || _connecting) co_return;
    _failedPermanently = false;
    // Set before the first co_await, so that a second Connect arriving during the token fetch sees
    // it and returns.
    _connecting = true;
    std::string token;
    if (AuthManager::Instance) {
        auto get = AuthManager::Instance->GetToken();
        token = co_await get;
    }
    // Having no token is not a permanent failure: _failedPermanently stays false, so ReconnectLoop
    // may try again while the player is signed in.
    if (token.empty()) {
        _connecting = false;
        co_return;
    }
    RoomOptions options = {{MatchRooms::OptionToken, token}, {MatchRooms::OptionDeviceId, DeviceId::Get()}};
    auto join = Client().JoinOrCreate<PresenceRoomState>(MatchRooms::Presence, options);
    RoomJoinResult<PresenceRoomState> joined = co_await join;
    _connecting = false;
    if (!joined.ok()) co_return OnJoinRefused(joined.error);
    if (_room) {
        // Joined twice (a Disconnect and Connect crossed): keep the room already held.
        joined.room->Leave();
        co_return;
    }
    Hold(std::move(joined.room));
    Log::Info("[Presence] Connected.");
    OnConnected.Raise();
}

void PresenceManager::Hold(std::shared_ptr<PresenceRoom> room) {
    _room = std::move(room);
    // Serves only as an identity for OnLeave to compare. A shared_ptr captured in the room's own
    // handler could keep the room alive through itself.
    PresenceRoom* held = _room.get();
    _stateChanged = _room->onStateChange.Subscribe([this](const PresenceRoomState& s, bool) { Rebuild(s); });
    _room->OnMessage(MaintenanceMessage, [this](const MsgPackValue&) { OnMaintenance(); });
    _left = _room->onLeave.Subscribe([this, held](int code) { OnLeave(held, code); });
    // A state that arrived before the subscription above would otherwise stay unseen until the
    // next change.
    if (_room->HasState()) Rebuild(_room->State());
}

void PresenceManager::OnJoinRefused(const std::string& error) {
    Log::Warning("[Presence] Connect failed: {}", error);
    // Refusals are recognised by a substring of the error. The two handled here end ReconnectLoop;
    // any other error is only logged, and the loop goes on.
    if (error.find("maintenance") != std::string::npos) {
        _failedPermanently = true;
        SceneManager::LoadScene(loadingScene);
    } else if (error.find("already_logged_in") != std::string::npos) {
        _failedPermanently = true;
        std::string login = loginScene;
        auto signOut = [login] {
            if (AuthManager::Instance) AuthManager::Instance->SignOut();
            SceneManager::LoadScene(login);
        };
        SocialPrompt::Ask("Signed In Elsewhere", "Your account was signed in on another device.", "OK",
                          signOut, false);
    }
}

Task<> PresenceManager::WaitUntilConnected() {
    if (_room) co_return;
    if (_connecting) {
        while (_connecting) co_await WaitForSecondsRealtime(ConnectPollSeconds);
        co_return;
    }
    auto connect = Connect();
    co_await connect;
}

// ---- Server decisions and the end of the connection ----

void PresenceManager::OnMaintenance() {
    Log::Info("[Presence] Kicked for maintenance — heading to Loading.");
    _suppressReconnect = true;
    SceneManager::LoadScene(loadingScene);
}

void PresenceManager::OnLeave(const PresenceRoom* room, int code) {
    Log::Info("[Presence] Disconnected (code={})", code);
    // After Disconnect _room is already null, so the leave that follows passes this test and
    // SignedIn decides about rejoining.
    if (_room && _room.get() != room) return;  // an older room than the one held
    _room.reset();
    _stateChanged.Reset();
    _status.clear();
    OnPresenceChanged.Raise();
    if (_suppressReconnect) {
        // The flag is used up by one leave, so a later loss of connection reconnects as usual.
        _suppressReconnect = false;
        return;
    }
    if (SignedIn()) StartCoroutine(ReconnectLoop());
}

Task<> PresenceManager::ReconnectLoop() {
    double delay = FirstRejoinDelaySeconds;
    while (SignedIn() && !_room) {
        Log::Info("[Presence] Rejoining in {:.2f}s", delay);
        co_await WaitForSecondsRealtime(delay);
        // The player may have signed out, or another caller may have connected, during the wait.
        if (!SignedIn() || _room) co_return;
        auto connect = Connect();
        co_await connect;
        if (_room || _failedPermanently) co_return;
        // The waits run 2, 3, 4.5, 6.75, about 10.1, 15.2 and 22.8 seconds, then stay at 30, since
        // the next step would be about 34.2.
        delay = std::min(delay * RejoinGrowth, MaxRejoinDelaySeconds);
    }
}

Task<> PresenceManager::Disconnect() {
    // The room is moved out before the wait, so IsConnected is false at once and a new Connect is
    // not turned away by a room that is still leaving.
    std::shared_ptr<PresenceRoom> room = std::move(_room);
    _room.reset();
    _stateChanged.Reset();
    _status.clear();
    if (!room) co_return;
    auto leave = room->LeaveAsync();
    co_await leave;
}

}  // namespace carrom
