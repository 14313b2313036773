/*
 * Turns a matchmaking request into a live room connection. An HTTP POST reserves a seat, the
 * seat's ids become a WebSocket address, and the room completes a join handshake on that socket
 * before it takes state or messages. OnFrame handles the handshake itself until _joined is set and
 * passes later frames to Dispatch, which feeds state bytes to the schema decoder and messages to
 * the registered handlers. OnClosed ends both lives of a room: it fails a join still in progress,
 * or raises onLeave and answers the leave waiters. The clients share one scheduler pump.
 */
#include "platform/net/RoomClient.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/net/SchemaReflection.h"
#include "platform/net/SchemaWire.h"

namespace carrom {

// ---- the network pump, shared by every client ----

namespace {
// Number of live RoomClient objects. It is a plain int, so clients have to be created and
// destroyed on one thread.
int g_pumpUsers = 0;
PumpId g_pump = 0;

std::string TrimSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

RoomClient::RoomClient(std::string endpoint) : _endpoint(TrimSlash(std::move(endpoint))) {
    if (_endpoint.rfind("wss://", 0) == 0)
        _httpBase = "https://" + _endpoint.substr(6);
    else if (_endpoint.rfind("ws://", 0) == 0)
        _httpBase = "http://" + _endpoint.substr(5);
    else
        _httpBase = _endpoint;
    // The post-increment lets just the client that finds zero add the pump, so a second client
    // does not cause a second Poll per frame.
    if (g_pumpUsers++ == 0) g_pump = Scheduler::Get().AddPump([] { NetIo::Poll(); });
}

// Rooms are not counted here, so a client has to stay alive for as long as its rooms rely on this
// pump.
RoomClient::~RoomClient() {
    if (--g_pumpUsers == 0) Scheduler::Get().RemovePump(g_pump);
}

// ---- matchmaking ----

void RoomClient::RequestSeat(const std::string& method, const std::string& target, const RoomOptions& options,
                             const std::string& bearer, SeatDone done) {
    std::string url = _httpBase + "/matchmake/" + method + "/" + PercentEncode(target);
    // Options that are not an object, such as a default-constructed null value, are sent as an
    // empty object.
    std::string body = options.is_object() ? options.dump() : "{}";
    auto answered = [done = std::move(done)](NetHttpResponse r) {
        if (!r.completed) return done(nullptr, "matchmaking failed: " + r.error, 0);
        // With exceptions turned off, a body that is not JSON gives a discarded value whose
        // is_object() is false, so the checks below fall back to their defaults.
        auto json = nlohmann::json::parse(r.body, nullptr, false);
        // The HTTP status serves as the code unless the body has an integer one: status 400 with
        // {"code": 7} reports code 7 and the text "matchmaking failed with HTTP 400".
        if (r.status != 200) {
            std::string error;
            int code = r.status;
            if (json.is_object()) {
                if (json.contains("error") && json["error"].is_string())
                    error = json["error"].get<std::string>();
                if (json.contains("code") && json["code"].is_number_integer()) code = json["code"].get<int>();
            }
            if (error.empty()) error = "matchmaking failed with HTTP " + std::to_string(r.status);
            return done(nullptr, error, code);
        }
        // A missing or non-string field reads as empty; the check after the seat is built decides
        // which fields are required. Name and public address may stay empty.
        auto text = [&](const char* key) {
            return json.is_object() && json.contains(key) && json[key].is_string()
                       ? json[key].get<std::string>()
                       : std::string();
        };
        Seat seat{text("name"), text("roomId"), text("sessionId"), text("processId"), text("publicAddress")};
        if (seat.roomId.empty() || seat.sessionId.empty() || seat.processId.empty())
            return done(nullptr, "matchmaking answer without a seat", 0);
        // The seat lives on this stack frame, so the callback must copy what it wants to keep.
        done(&seat, {}, 0);
    };
    HttpPostJson(url, std::move(body), std::move(answered), 15, bearer);
}

std::string RoomClient::RoomUrl(const std::string& endpoint, const Seat& seat,
                                const std::string& reconnectToken, const std::string& authToken) {
    std::string base = endpoint;
    if (!seat.publicAddress.empty()) {
        bool tls = endpoint.rfind("wss://", 0) == 0;
        base = (tls ? "wss://" : "ws://") + TrimSlash(seat.publicAddress);
    }
    std::string url = base + "/" + PercentEncode(seat.processId) + "/" + PercentEncode(seat.roomId) +
                      "?sessionId=" + PercentEncode(seat.sessionId);
    // Only a reconnection needs the proof on the connection itself; ordinary joins were authenticated
    // by their matchmaking call, so the token stays out of their addresses.
    if (!reconnectToken.empty()) {
        url += "&reconnectionToken=" + PercentEncode(reconnectToken);
        if (!authToken.empty()) url += "&_authToken=" + PercentEncode(authToken);
    }
    return url;
}

// Has to run before Connect, because the join answer is combined with _roomId to form the
// reconnection token.
void RoomClient::SetSeat(RoomBase& room, const Seat& seat) {
    room._name = seat.name;
    room._roomId = seat.roomId;
    room._sessionId = seat.sessionId;
}

void RoomClient::Connect(std::shared_ptr<RoomBase> room, const std::string& url,
                         std::function<void(std::string, int)> joined) {
    room->Connect(url, std::move(joined));
}

// ---- the room ----

RoomBase::RoomBase(const SchemaType& stateType, void* state)
    : _stateType(stateType), _decoder(stateType, state) {}

RoomBase::~RoomBase() = default;

void RoomBase::Connect(const std::string& url, JoinDone joined) {
    // The callback from Matchmake captures the room, so storing it here makes a cycle that keeps
    // the room alive during the handshake. Moving it out when the join ends breaks the cycle.
    _joinDone = std::move(joined);
    _socket = WebSocket::Create();
    // The room owns the socket, so a strong pointer in its handlers would keep both alive for
    // good. The room must already be held by a shared_ptr, or this pointer is empty and the
    // handlers do nothing.
    std::weak_ptr<RoomBase> weak = weak_from_this();
    WebSocket::Handlers h;
    h.onMessage = [weak](std::string_view frame) {
        if (auto self = weak.lock()) self->OnFrame(frame);
    };
    h.onClose = [weak](int code, const std::string& reason) {
        if (auto self = weak.lock()) self->OnClosed(code, reason);
    };
    _socket->Connect(url, std::move(h));
}

void RoomBase::OnFrame(std::string_view frame) {
    if (frame.empty()) return;
    auto keepAlive = shared_from_this();
    std::uint8_t first = static_cast<std::uint8_t>(frame[0]);
    if (first & 0xc0) return;  // timed or unreliable frames: features our rooms do not use
    // The low five bits are the frame code; bit 0x20 is ignored, so 0x2d still reads as RoomData
    // (0x0d).
    std::uint8_t code = first & 0x1f;
    if (_joined) return Dispatch(frame);

    if (code == RoomFrame::Error) {
        // The error is just stored here; the caller hears of it when the socket closes and
        // OnClosed passes it on.
        RoomFrame::ParseError(frame, _joinErrorCode, _joinError);
        return;
    }
    if (code != RoomFrame::JoinRoom) return;
    RoomFrame::JoinRoomInfo info;
    std::string problem;
    if (!RoomFrame::ParseJoinRoom(frame, info))
        problem = "malformed join answer";
    else if (info.serializer != "schema")
        problem = "unsupported state serializer \"" + info.serializer + "\"";
    else if (!info.reflection.empty()) {
        // Compares the server's description of the state with the compiled-in type before any
        // state is decoded. An answer without a description skips this check.
        OpResult check = CheckReflection(info.reflection, _stateType);
        if (!check.ok) problem = check.message;
    }
    if (!problem.empty()) {
        // Leaves the report to OnClosed, so that a failed join calls its callback from one place.
        _joinError = problem;
        _socket->Abort();
        return;
    }
    // Reconnect splits this at the first colon: "abc:xyz" becomes the room id "abc" and the token
    // "xyz".
    _reconnectionToken = _roomId + ":" + info.reconnectionToken;
    // Set before the callback runs, so that the callback can already Send. The join
    // acknowledgement goes out first and thus precedes anything the callback sends.
    _joined = true;
    _socket->Send(std::string(1, static_cast<char>(RoomFrame::JoinRoom)));
    if (auto done = std::move(_joinDone)) done({}, 0);
}

void RoomBase::Dispatch(std::string_view frame) {
    std::uint8_t code = static_cast<std::uint8_t>(frame[0]) & 0x1f;
    switch (code) {
        case RoomFrame::RoomState:
            return ApplyState(frame.substr(1), true);
        case RoomFrame::RoomStatePatch:
            return ApplyState(frame.substr(1), false);
        case RoomFrame::RoomData: {
            std::string type;
            std::string_view bytes;
            if (!RoomFrame::ParseRoomData(frame, type, bytes))
                return ReportUndecodable("malformed message frame");
            // A message without payload bytes reaches its handlers as a default-constructed value.
            MsgPackValue payload;
            if (!bytes.empty()) {
                std::string error;
                auto parsed = MsgPackValue::Parse(bytes, &error);
                if (!parsed) return ReportUndecodable("bad payload of \"" + type + "\": " + error);
                payload = *parsed;
            }
            auto it = _handlers.find(type);
            if (it != _handlers.end()) {
                auto handler = it->second;  // the handler may replace itself
                handler(payload);
            }
            if (_anyHandler) _anyHandler(type, payload);
            return;
        }
        case RoomFrame::RoomDataBytes: {
            std::string type;
            std::string_view bytes;
            if (!RoomFrame::ParseRoomData(frame, type, bytes))
                return ReportUndecodable("malformed message frame");
            auto it = _byteHandlers.find(type);
            if (it != _byteHandlers.end()) {
                auto handler = it->second;
                // The handler gets a view into the frame, so it must copy the bytes it wants to
                // keep.
                handler(bytes);
            }
            return;
        }
        case RoomFrame::Error: {
            int errorCode = 0;
            std::string message;
            RoomFrame::ParseError(frame, errorCode, message);
            Log::Warning("[Room] {}: server error {}: {}", _roomId, errorCode, message);
            onError.Raise(errorCode, message);
            return;
        }
        default:
            return;  // pings and frames we do not need
    }
}

void RoomBase::ReportUndecodable(const std::string& what) {
    Log::Warning("[Room] {}: {}", _roomId, what);
    onError.Raise(RoomErrorCode::Undecodable, what);
}

void RoomBase::ApplyState(std::string_view bytes, bool full) {
    // A full state is decoded onto a cleared record and an empty reference table; a patch builds
    // on what the earlier frames left.
    if (full) _decoder.Reset();
    OpResult r = _decoder.Apply(bytes);
    if (!r.ok) {
        // Part of it may be applied and later patches build on it: reconnecting brings a whole state.
        ReportUndecodable("state decode failed: " + r.message);
        Drop();
        return;
    }
    // Read before the flag changes, while the flag is set before the event, so a listener that
    // asks HasState() gets true.
    bool first = !_hasState;
    _hasState = true;
    RaiseStateChange(first);
}

void RoomBase::OnClosed(int code, const std::string& reason) {
    auto keepAlive = shared_from_this();
    if (_left) return;
    // Set before any callback, which makes a second close a no-op and lets a nested Leave answer
    // at once.
    _left = true;
    _closeCode = code;
    if (!_joined) {
        // An error stored during the handshake says more than the close itself and wins. Without
        // one, code 1006 and no reason give "room connection closed (code 1006)".
        std::string error = _joinError;
        if (error.empty()) {
            error = "room connection closed (code " + std::to_string(code) + ")";
            if (!reason.empty()) error += ": " + reason;
        }
        if (auto done = std::move(_joinDone)) done(error, _joinErrorCode ? _joinErrorCode : code);
        return;
    }
    onLeave.Raise(code);
    // Moved out first, so that a waiter calling back into the room cannot change the vector being
    // walked.
    auto waiters = std::move(_leaveWaiters);
    for (auto& w : waiters) w(code);
}

// Numeric message types arrive as decimal text, so type 7 is registered as "7".
void RoomBase::OnMessage(const std::string& type, MessageHandler handler) {
    _handlers[type] = std::move(handler);
}

void RoomBase::OnAnyMessage(std::function<void(const std::string&, const MsgPackValue&)> handler) {
    _anyHandler = std::move(handler);
}

void RoomBase::OnMessageBytes(const std::string& type, std::function<void(std::string_view)> handler) {
    _byteHandlers[type] = std::move(handler);
}

bool RoomBase::Send(std::string_view type, const MsgPackMap& payload) {
    if (!IsConnected()) return false;
    _socket->Send(RoomFrame::BuildRoomData(type, payload.Encode()));
    return true;
}

bool RoomBase::SendRaw(std::string_view type, std::string_view msgpackPayload) {
    if (!IsConnected()) return false;
    _socket->Send(RoomFrame::BuildRoomData(type, msgpackPayload));
    return true;
}

bool RoomBase::Send(std::string_view type) {
    if (!IsConnected()) return false;
    // The frame ends right after the type; no empty map is encoded.
    _socket->Send(RoomFrame::BuildRoomData(type, {}));
    return true;
}

// A room that has closed answers at once with its recorded close code, and one that never had a
// socket with Consented. Otherwise `done` waits for OnClosed.
void RoomBase::Leave(std::function<void(int)> done) {
    if (_left || !_socket) {
        if (done) done(_left ? _closeCode : RoomCloseCode::Consented);
        return;
    }
    if (done) _leaveWaiters.push_back(std::move(done));
    // An open socket tells the server and stays up until the connection closes; one that is not
    // open has nobody to tell and is cut.
    if (_socket->IsOpen())
        _socket->Send(std::string(1, static_cast<char>(RoomFrame::LeaveRoom)));
    else
        _socket->Abort();
}

Task<int> RoomBase::LeaveAsync() {
    auto [future, promise] = MakeFuture<int>();
    Leave([promise = promise](int code) { promise.Set(code); });
    co_return co_await future;
}

// Does nothing before Connect or after the close.
void RoomBase::Drop() {
    if (_socket && !_left) _socket->Abort();
}

}  // namespace carrom
