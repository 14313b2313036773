#pragma once
// RoomClient: the Colyseus 0.18 room protocol. Matchmaking over HTTP reserves a seat,
// the room WebSocket carries the join handshake, messages both ways and the state,
// which is decoded into a compiled-in record. Everything runs from the network pump.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "platform/net/MsgPack.h"
#include "platform/net/RoomFrame.h"
#include "platform/net/SchemaDecoder.h"
#include "platform/net/SchemaTypes.h"
#include "platform/net/WebSocket.h"

namespace carrom {

// Join options: a JSON object (the rooms of this game use string values only).
using RoomOptions = nlohmann::json;

// Close codes of the framework.
namespace RoomCloseCode {
inline constexpr int Consented = 4000;
inline constexpr int ServerShutdown = 4001;
inline constexpr int WithError = 4002;
inline constexpr int FailedToReconnect = 4003;
inline constexpr int MayReconnect = 4010;
}  // namespace RoomCloseCode

// Codes of the errors the client finds itself; the server's own are positive.
namespace RoomErrorCode {
inline constexpr int Undecodable = -1;  // a frame, payload or state the client could not read
}  // namespace RoomErrorCode

// The untyped part of a joined room.
class RoomBase : public std::enable_shared_from_this<RoomBase> {
public:
    using MessageHandler = std::function<void(const MsgPackValue& payload)>;

    virtual ~RoomBase();

    const std::string& Name() const { return _name; }
    const std::string& RoomId() const { return _roomId; }
    const std::string& SessionId() const { return _sessionId; }
    // "roomId:token": the only input of a reconnection. Renewed by every join and reconnect.
    const std::string& ReconnectionToken() const { return _reconnectionToken; }
    bool IsConnected() const { return _joined && !_left; }
    bool HasState() const { return _hasState; }

    // One handler per message type; a later registration replaces the earlier one.
    void OnMessage(const std::string& type, MessageHandler handler);
    // Sees every message, after the type's own handler (tools and logs).
    void OnAnyMessage(std::function<void(const std::string& type, const MsgPackValue& payload)> handler);
    void OnMessageBytes(const std::string& type, std::function<void(std::string_view bytes)> handler);

    // The room connection ended, for any reason, with this close code.
    Event<int> onLeave;
    // The server reported an error (ERROR frame, its code), or something it sent could not be
    // read (RoomErrorCode::Undecodable). A message that cannot be read is skipped; a state that
    // cannot be decoded ends the connection, since what was applied of it cannot be trusted.
    Event<int, const std::string&> onError;

    // False when the room is not connected.
    bool Send(std::string_view type, const MsgPackMap& payload);
    bool Send(std::string_view type);
    // A payload already encoded as MessagePack (any value, not only a map).
    bool SendRaw(std::string_view type, std::string_view msgpackPayload);

    // Consented leave; `done` receives the close code once the connection has ended.
    void Leave(std::function<void(int code)> done = {});
    Task<int> LeaveAsync();
    // Cuts the connection without the leave or closing handshake, as a lost network would.
    void Drop();

protected:
    RoomBase(const SchemaType& stateType, void* state);
    virtual void RaiseStateChange(bool first) = 0;

private:
    friend class RoomClient;
    using JoinDone = std::function<void(std::string error, int code)>;
    void Connect(const std::string& url, JoinDone joined);
    void OnFrame(std::string_view frame);
    void OnClosed(int code, const std::string& reason);
    void ApplyState(std::string_view bytes, bool full);
    void Dispatch(std::string_view frame);
    void ReportUndecodable(const std::string& what);

    const SchemaType& _stateType;
    SchemaDecoder _decoder;
    std::unique_ptr<WebSocket> _socket;
    std::string _name, _roomId, _sessionId, _reconnectionToken;
    JoinDone _joinDone;
    std::string _joinError;
    int _joinErrorCode = 0;
    bool _joined = false;
    bool _left = false;
    bool _hasState = false;
    int _closeCode = 0;
    std::vector<std::function<void(int)>> _leaveWaiters;
    std::unordered_map<std::string, MessageHandler> _handlers;
    std::unordered_map<std::string, std::function<void(std::string_view)>> _byteHandlers;
    std::function<void(const std::string&, const MsgPackValue&)> _anyHandler;
};

// A joined room whose state is the record S (declared with CARROM_SCHEMA).
template <typename S>
class Room final : public RoomBase {
public:
    Room() : RoomBase(SchemaOf<S>(), &_state) {}
    const S& State() const { return _state; }
    // The whole current state after each full state and patch; `first` for the first one.
    Event<const S&, bool> onStateChange;

private:
    void RaiseStateChange(bool first) override { onStateChange.Raise(_state, first); }
    S _state;
};

template <typename S>
struct RoomJoinResult {
    std::shared_ptr<Room<S>> room;  // null on failure
    std::string error;              // the server's message text on failure
    int code = 0;                   // the server's error code, when it gave one
    bool ok() const { return room != nullptr; }
};

class RoomClient {
public:
    // `endpoint`: the room server's WebSocket base, ws://host:port or wss://host.
    explicit RoomClient(std::string endpoint);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    const std::string& Endpoint() const { return _endpoint; }

    // The player's access token, carried the framework's way: as the bearer of every matchmaking
    // call and as "_authToken" on a reconnection's connection, where it proves the seat's account.
    // A join whose options carry a "token" uses that one and makes it the current token.
    void SetAuthToken(std::string token) { _authToken = std::move(token); }

    template <typename S>
    using Callback = std::function<void(RoomJoinResult<S>)>;

    template <typename S>
    void JoinOrCreate(const std::string& name, const RoomOptions& options, Callback<S> done) {
        Matchmake<S>("joinOrCreate", name, options, std::move(done));
    }
    template <typename S>
    void Create(const std::string& name, const RoomOptions& options, Callback<S> done) {
        Matchmake<S>("create", name, options, std::move(done));
    }
    template <typename S>
    void Join(const std::string& name, const RoomOptions& options, Callback<S> done) {
        Matchmake<S>("join", name, options, std::move(done));
    }
    template <typename S>
    void JoinById(const std::string& roomId, const RoomOptions& options, Callback<S> done) {
        Matchmake<S>("joinById", roomId, options, std::move(done));
    }
    // Rejoins the room of a reconnection token ("roomId:token") with the same session.
    template <typename S>
    void Reconnect(const std::string& reconnectionToken, Callback<S> done) {
        size_t colon = reconnectionToken.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == reconnectionToken.size()) {
            Fail<S>(std::move(done), "invalid reconnection token", 0);
            return;
        }
        RoomOptions body = {{"reconnectionToken", reconnectionToken.substr(colon + 1)}};
        Matchmake<S>("reconnect", reconnectionToken.substr(0, colon), body, std::move(done),
                     reconnectionToken.substr(colon + 1));
    }

    // Awaitable forms, completed from the network pump.
    template <typename S>
    Task<RoomJoinResult<S>> JoinOrCreate(std::string name, RoomOptions options) {
        co_return co_await Await<S>([&](Callback<S> cb) { JoinOrCreate<S>(name, options, std::move(cb)); });
    }
    template <typename S>
    Task<RoomJoinResult<S>> Create(std::string name, RoomOptions options) {
        co_return co_await Await<S>([&](Callback<S> cb) { Create<S>(name, options, std::move(cb)); });
    }
    template <typename S>
    Task<RoomJoinResult<S>> Join(std::string name, RoomOptions options) {
        co_return co_await Await<S>([&](Callback<S> cb) { Join<S>(name, options, std::move(cb)); });
    }
    template <typename S>
    Task<RoomJoinResult<S>> JoinById(std::string roomId, RoomOptions options) {
        co_return co_await Await<S>([&](Callback<S> cb) { JoinById<S>(roomId, options, std::move(cb)); });
    }
    template <typename S>
    Task<RoomJoinResult<S>> Reconnect(std::string reconnectionToken) {
        co_return co_await Await<S>([&](Callback<S> cb) { Reconnect<S>(reconnectionToken, std::move(cb)); });
    }

    // Runs the network I/O once; the scheduler's pump does this every frame.
    static void Poll() { NetIo::Poll(); }

private:
    struct Seat {
        std::string name, roomId, sessionId, processId, publicAddress;
    };
    using SeatDone = std::function<void(const Seat* seat, std::string error, int code)>;
    void RequestSeat(const std::string& method, const std::string& target, const RoomOptions& options,
                     const std::string& bearer, SeatDone done);
    static std::string RoomUrl(const std::string& endpoint, const Seat& seat,
                               const std::string& reconnectToken, const std::string& authToken);
    static void Connect(std::shared_ptr<RoomBase> room, const std::string& url,
                        std::function<void(std::string error, int code)> joined);

    template <typename S>
    static void Fail(Callback<S> done, std::string error, int code) {
        RoomJoinResult<S> r;
        r.error = std::move(error);
        r.code = code;
        done(std::move(r));
    }

    template <typename S>
    void Matchmake(const std::string& method, const std::string& target, const RoomOptions& options,
                   Callback<S> done, std::string reconnectToken = {}) {
        if (options.is_object() && options.contains("token") && options["token"].is_string())
            _authToken = options["token"].get<std::string>();
        RequestSeat(method, target, options, _authToken,
                    [endpoint = _endpoint, done = std::move(done), reconnectToken, auth = _authToken](
                        const Seat* seat, std::string error, int code) {
                        if (!seat) return Fail<S>(done, std::move(error), code);
                        auto room = std::make_shared<Room<S>>();
                        SetSeat(*room, *seat);
                        Connect(room, RoomUrl(endpoint, *seat, reconnectToken, auth),
                                [room, done](std::string err, int c) {
                                    if (!err.empty()) return Fail<S>(done, std::move(err), c);
                                    RoomJoinResult<S> r;
                                    r.room = room;
                                    done(std::move(r));
                                });
                    });
    }

    template <typename S, typename Start>
    static Task<RoomJoinResult<S>> Await(Start start) {
        auto [future, promise] = MakeFuture<RoomJoinResult<S>>();
        start([promise = promise](RoomJoinResult<S> r) { promise.Set(std::move(r)); });
        co_return co_await future;
    }

    static void SetSeat(RoomBase& room, const Seat& seat);

    std::string _endpoint;  // without a trailing slash
    std::string _httpBase;
    std::string _authToken;
};

}  // namespace carrom
