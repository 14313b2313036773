#pragma once
// NetManager: the process-wide owner of the room connection. It runs every join (opponent
// search, join by id, bot room), every leave, the rematch switch and the start of the board
// screen; it sends every match message and dispatches every incoming one to its handler.
//
// Index: read-only views · joins · leaving · board start · sending · binding and dispatch ·
// room close · reconnection.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/MatchLinks.h"
#include "match/CarromState.h"
#include "match/MatchMessages.h"
#include "match/MatchmakingState.h"
#include "match/ReconnectLoop.h"
#include "match/ShotReplayData.h"
#include "platform/core/Event.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Task.h"
#include "platform/net/RoomClient.h"

namespace carrom {

class NetManager : public SingleInstance<NetManager>, public BoardNetLink {
public:
    using SingleInstance<NetManager>::Instance;
    std::string matchmakingScene = "MatchmakingScene";
    std::string gameSceneName = "MainScene";
    std::string mainMenuScene = "MainMenu";
    std::string loadingScene = "Loading";

    static constexpr double ReconnectBudgetSeconds = 28;
    static constexpr double ReconnectRetryDelaySeconds = 2;
    static constexpr double MaxPieceSyncWait = 3;  // seconds
    static constexpr double SearchTimeoutSeconds = 90;

    Event<const RematchOfferedMsg&> OnRematchOffered;
    Event<const RematchWaitingMsg&> OnRematchWaiting;
    Event<> OnRematchStarted;
    Event<const RematchInfoMsg&> OnRematchEnded;
    // The match is lost to this client: its connection dropped on the board and did not come back
    // within the reconnection window.
    Event<> roomLost;

    // The one net manager, created on first use and kept for the whole run.
    static NetManager& Ensure();

    // --- Read-only views -------------------------------------------------------------------------
    const std::string& CurrentRoomCode() const { return _currentRoomCode; }
    bool MatchCommitted() const { return _matchCommitted; }
    std::string MySessionId() const { return _room ? _room->SessionId() : std::string(); }
    const CarromState* LatestState() const { return _latestState; }
    const PlayerState* MyPlayer() const;
    const PlayerState* OpponentPlayer() const;
    std::string MyAvatarUrl() const;
    std::string OpponentAvatarUrl() const;
    bool InMatchRoom() const { return _room != nullptr; }
    bool JoinInProgress() const { return _joinInProgress; }
    bool GameOverHandled() const { return _gameOverHandled; }
    bool Reconnecting() const { return _reconnecting; }

    // --- Joins -----------------------------------------------------------------------------------
    Task<> JoinPvP(std::string matchType, std::string roomCode);
    Task<> JoinById(std::string roomId, std::string roomCode);
    Task<> JoinBot();

    // --- Leaving ---------------------------------------------------------------------------------
    void LeaveRoom();
    Task<> LeaveRoomAsync();
    void MarkGameOverHandled() { _gameOverHandled = true; }

    // --- Board start -----------------------------------------------------------------------------
    Task<> ProceedToGame();

    // --- Sending (each does nothing without a match room) ----------------------------------------
    void SendStrikerPosition(float x, float y) override;
    void SendStrikerAim(float x, float y, float dx, float dy, bool aiming) override;
    void SendStrike(float forceX, float forceY, float posX, float posY) override;
    void SendShotReplay(const ShotReplayData* record);
    void SendSimDone(const SimDoneMsg& report);
    void SendInitPositions(const InitPositionsMsg& positions);
    void SendStrikerBaseline(float magnitude, float sliderMax);
    void SendBoardGeometry(const BoardGeometryMsg& geometry);
    void SendChatMessage(const std::string& id);
    void SendQuitRequest();
    void SendRematchRequest();
    void SendRematchAccept();
    void SendRematchDecline();
    // The last own shot's record once more, for a report the server never saw (after a
    // reconnection); nothing when the last strike's record is gone or was never made.
    void ResendLastShotReplay();

    // Replaces the room server address (before the first join creates the client).
    void SetEndpoint(std::string wsUrl) { _endpoint = std::move(wsUrl); }
    // What the bound room delivers, for a room driven from elsewhere (tests, tools): a state
    // change and a message, dispatched as the room's own are.
    void DeliverState(const CarromState& state) {
        _driven = true;
        _delivered = state;
        OnStateChange(_delivered);
    }
    void DeliverMessage(const std::string& type, const MsgPackValue& payload) { Dispatch(type, payload); }
    // The driven room's return after a drop, with the whole state it came back with.
    void DeliverReturn(const CarromState& state);

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    using MatchRoom = Room<CarromState>;
    using MatchRoomPtr = std::shared_ptr<MatchRoom>;

    RoomClient& Client();
    Task<std::string> Token();
    Task<> LoadAndSettle(const std::string& scene);
    Task<RoomJoinResult<CarromState>> JoinByIdWithTimeout(std::string roomId, RoomOptions options);
    void Forget();
    static void LeaveQuietly(const MatchRoomPtr& room);
    void Bind(MatchRoomPtr room);
    bool IsBound(const MatchRoom* room) const { return room && _room.get() == room; }
    void OnStateChange(const CarromState& state);
    void Dispatch(const std::string& type, const MsgPackValue& payload);
    void OnRoomClosed(MatchRoom* room, int code);
    Task<> SwitchToRematch(std::string roomId);
    Task<> Reconnect(std::string token, std::string roomCode);
    Task<ReconnectAttempt> ReconnectOnce(std::string token, double secondsLeft,
                                         std::shared_ptr<MatchRoomPtr> back);
    Task<> GiveBackHeldSeat(std::string token, double secondsLeft);
    Task<> AwaitSeatGivenBack();
    void ResumeAfterReconnect(MatchRoomPtr room);
    void Resume();
    void Send(std::string_view type, const MsgPackMap& payload);
    void Send(std::string_view type);
    static bool SceneExists(const std::string& name);
    void TellAborted(const std::string& reason, const std::optional<std::string>& message);
    void TellJoined();

    std::string _endpoint;
    std::unique_ptr<RoomClient> _client;
    MatchRoomPtr _room;
    MatchRoomPtr _stateHolder;
    CarromState
        _delivered;  // the last DeliverState  // keeps LatestState readable after the room is forgotten
    std::shared_ptr<Room<MatchmakingState>> _search;
    const CarromState* _latestState = nullptr;
    std::string _currentRoomCode;
    bool _gameOverHandled = false;
    bool _joinInProgress = false;
    bool _cancelRequested = false;
    bool _matchCommitted = false;
    bool _intentionalLeave = false;
    bool _switchingRooms = false;
    bool _reconnecting = false;
    bool _reconnectCancelled = false;
    bool _givingBackSeat = false;    // the seat of a match given up while away is being left
    bool _awaitingOpponent = false;  // joined without a matchmaking screen: start the board at two seats
    bool _boardStarting = false;
    std::optional<ShotReplayData> _lastShotReplay;  // of the last own strike, kept for a resend
    // Shots that came before the board, with the states between them in their order: the board
    // starts from the state the first shot was struck on and catches up through them.
    struct EarlyEvent {
        std::string type;  // empty: a state
        MsgPackValue payload;
        std::optional<CarromState> state;
    };
    static constexpr size_t MaxEarlyMessages = 8;
    std::vector<EarlyEvent> _early;
    std::optional<CarromState> _stateBeforeEarly;
    bool _driven = false;  // states come through DeliverState, not from a room
    bool HasRoom() const { return _room || _driven; }
    void KeepEarly(const std::string& type, const MsgPackValue& payload);
    void KeepEarlyState(const CarromState& state);
    void PlayEarly();
};

}  // namespace carrom
