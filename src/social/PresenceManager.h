#pragma once
// PresenceManager: keeps the signed-in player in the shared presence room "lobby_presence" for
// as long as they are signed in. The room's state says who is connected and what each is
// doing (an absent user is "offline"); the friend-challenge messages travel over the same
// room. It also carries two decisions of the server that reach the player anywhere: a
// maintenance kick (back to the boot screen) and the refusal of a second sign-in of the same
// account on another device (the "Signed In Elsewhere" dialog, then the login screen). A lost
// connection is joined again after 2 s, then after growing waits capped at 30 s, for as long as
// the player stays signed in.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "match/PresenceRoomState.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Task.h"
#include "platform/net/RoomClient.h"

namespace carrom {

class PresenceManager : public SingleInstance<PresenceManager> {
public:
    using CoroutinesEndWithObject = void;
    using PresenceRoom = Room<PresenceRoomState>;

    static constexpr double FirstRejoinDelaySeconds = 2;
    static constexpr double RejoinGrowth = 1.5;
    static constexpr double MaxRejoinDelaySeconds = 30;
    static constexpr double ConnectPollSeconds = 0.05;

    std::string loadingScene = "Loading";
    std::string loginScene = "Login";

    // The one manager, created on first use and kept for the whole run.
    static PresenceManager& Ensure();

    const std::map<std::string, std::string>& Status() const { return _status; }
    const std::shared_ptr<PresenceRoom>& CurrentRoom() const { return _room; }
    bool IsConnected() const { return _room != nullptr; }
    bool IsConnecting() const { return _connecting; }
    bool LastConnectFailedPermanently() const { return _failedPermanently; }

    // Joins the presence room unless a room is held or a join is under way; completes when the
    // attempt is over, whatever its outcome.
    Task<> Connect();
    // Completes when connected or when an attempt has ended; the caller checks IsConnected.
    Task<> WaitUntilConnected();
    // Leaves the room (the leave that follows does not reconnect once the player is signed out).
    Task<> Disconnect();

    bool IsOnline(std::string_view userId) const;
    std::string StatusFor(std::string_view userId) const;

    Event<> OnPresenceChanged;  // after every rebuild of Status and when the connection ends
    Event<> OnConnected;        // after every successful join, first or again

    // Replaces the room server address (before the first join creates the client).
    void SetEndpoint(std::string wsUrl) { _endpoint = std::move(wsUrl); }

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    RoomClient& Client();
    void Hold(std::shared_ptr<PresenceRoom> room);
    void Rebuild(const PresenceRoomState& state);
    void OnMaintenance();
    void OnLeave(const PresenceRoom* room, int code);
    void OnJoinRefused(const std::string& error);
    static bool SignedIn();
    Task<> ReconnectLoop();

    std::string _endpoint;
    std::unique_ptr<RoomClient> _client;
    std::shared_ptr<PresenceRoom> _room;
    std::map<std::string, std::string> _status;
    bool _connecting = false;
    bool _suppressReconnect = false;
    bool _failedPermanently = false;
    Subscription _stateChanged, _left;
};

}  // namespace carrom
