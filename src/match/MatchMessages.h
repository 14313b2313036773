#pragma once
// Messages of the match and matchmaking rooms: the types, the payloads the client
// builds and the records it decodes (a missing field reads as its zero value).
#include <cstdint>
#include <string>
#include <vector>

#include "match/ShotReplayData.h"
#include "platform/net/MsgPack.h"

namespace carrom {

namespace MatchMessage {
// Sent to the match room.
inline constexpr const char* StrikerPos = "striker_pos";
inline constexpr const char* StrikerAim = "striker_aim";
inline constexpr const char* Strike = "strike";
inline constexpr const char* ShotReplay = "shot_replay";
inline constexpr const char* SimDone = "sim_done";
inline constexpr const char* InitPositions = "init_positions";
inline constexpr const char* StrikerBaseline = "striker_baseline";
inline constexpr const char* BoardGeometry = "board_geometry";
inline constexpr const char* ChatSend = "chat_send";
inline constexpr const char* QuitMatch = "quit_match";
inline constexpr const char* RematchRequest = "rematch_request";
inline constexpr const char* RematchAccept = "rematch_accept";
inline constexpr const char* RematchDecline = "rematch_decline";
// Received from the match room.
inline constexpr const char* StrikeVisual = "strike_visual";
inline constexpr const char* OpponentShotReplay = "opponent_shot_replay";
inline constexpr const char* SimResult = "sim_result";
inline constexpr const char* OpponentStrikerPos = "opponent_striker_pos";
inline constexpr const char* OpponentStrikerAim = "opponent_striker_aim";
inline constexpr const char* InvalidStrike = "invalidStrike";
inline constexpr const char* ChatMessage = "chat_message";
inline constexpr const char* Wallet = "wallet";
inline constexpr const char* Foul = "foul";
inline constexpr const char* TurnTimeout = "turn_timeout";
inline constexpr const char* TiebreakStarted = "tiebreak_started";
inline constexpr const char* OpponentDisconnected = "opponent_disconnected";
inline constexpr const char* OpponentReconnected = "opponent_reconnected";
inline constexpr const char* MatchAborted = "match_aborted";
inline constexpr const char* Maintenance = "maintenance";
inline constexpr const char* RematchOffered = "rematch_offered";
inline constexpr const char* RematchWaiting = "rematch_waiting";
inline constexpr const char* RematchGo = "rematch_go";
inline constexpr const char* RematchDeclined = "rematch_declined";
inline constexpr const char* RematchExpired = "rematch_expired";
inline constexpr const char* RematchUnavailable = "rematch_unavailable";
// Received from the matchmaking room.
inline constexpr const char* MatchFound = "matchFound";
inline constexpr const char* SearchError = "searchError";
}  // namespace MatchMessage

// ---- outgoing ----

struct StrikerPosMsg {
    float x = 0, y = 0;
    MsgPackMap ToPayload() const;
};

struct StrikerAimMsg {
    float x = 0, y = 0;
    float dx = 0, dy = 0;  // pull vector: striker minus pointer
    bool aiming = false;
    MsgPackMap ToPayload() const;
};

struct StrikeMsg {
    float forceX = 0, forceY = 0;  // impulse applied to the striker
    float posX = 0, posY = 0;
    MsgPackMap ToPayload() const;
};

struct SimDonePiece {
    std::string id;
    float x = 0, y = 0;
    bool pocketed = false;
};

struct SimDoneMsg {
    std::vector<SimDonePiece> piecePositions;  // every mapped piece, also those off the board
    float strikerX = 0, strikerY = 0;
    std::vector<std::string> pocketEvents;  // piece ids in pocketing order
    bool strikerFoul = false;
    MsgPackMap ToPayload() const;
};

struct PiecePosition {
    std::string id;
    float x = 0, y = 0;
};

struct InitPositionsMsg {
    std::vector<PiecePosition> positions;
    MsgPackMap ToPayload() const;
};

struct StrikerBaselineMsg {
    float magnitude = 0;  // |y| of the local baseline
    float sliderMax = 3;  // the placement slider's maximum
    MsgPackMap ToPayload() const;
};

struct PocketPosition {
    float x = 0, y = 0;
};

struct BoardGeometryMsg {
    float coinRadius = -1;  // -1 when unknown
    float strikerRadius = -1;
    std::vector<PocketPosition> pockets;
    float maxForce = 30;  // the striker's maximum impulse
    float boardHalf = -1;
    MsgPackMap ToPayload() const;
};

struct ChatSendMsg {
    std::string id;  // quick-chat item
    MsgPackMap ToPayload() const;
};

// ---- incoming ----

struct StrikeVisualMsg {
    float forceX = 0, forceY = 0, posX = 0, posY = 0;
    static StrikeVisualMsg FromPayload(const MsgPackValue& p);
};

struct OpponentShotReplayMsg : ShotReplayData {
    static OpponentShotReplayMsg FromPayload(const MsgPackValue& p);
};

struct SimResultMsg {
    float simDuration = 0;
    static SimResultMsg FromPayload(const MsgPackValue& p);
};

struct OpponentPosMsg {
    float x = 0, y = 0;
    static OpponentPosMsg FromPayload(const MsgPackValue& p);
};

struct OpponentAimMsg {
    float x = 0, y = 0, dx = 0, dy = 0;
    bool aiming = false;
    static OpponentAimMsg FromPayload(const MsgPackValue& p);
};

// "invalidStrike" carries a bare string: the reason.
std::string InvalidStrikeReason(const MsgPackValue& p);

struct ChatMessageMsg {
    std::string bySessionId, id;
    static ChatMessageMsg FromPayload(const MsgPackValue& p);
};

struct WalletMsg {
    std::int32_t coins = 0, gems = 0;
    static WalletMsg FromPayload(const MsgPackValue& p);
};

struct FoulMsg {
    std::string by;  // session id
    static FoulMsg FromPayload(const MsgPackValue& p);
};

struct TurnTimeoutMsg {
    std::string sessionId;
    static TurnTimeoutMsg FromPayload(const MsgPackValue& p);
};

struct OpponentDisconnectedMsg {
    std::int32_t seconds = 0;
    // The countdown to show: 30 s when the server gave none or a non-positive one.
    std::int32_t CountdownSeconds() const { return seconds > 0 ? seconds : 30; }
    static OpponentDisconnectedMsg FromPayload(const MsgPackValue& p);
};

struct MatchAbortedMsg {
    std::string reason;
    static MatchAbortedMsg FromPayload(const MsgPackValue& p);
};

struct MaintenanceMsg {
    static MaintenanceMsg FromPayload(const MsgPackValue&) { return {}; }
};

struct RematchOfferedMsg {
    std::string fromSessionId;
    std::int32_t entryFee = 0;
    std::string currency;
    std::int32_t timeoutMs = 0;
    static RematchOfferedMsg FromPayload(const MsgPackValue& p);
};

struct RematchWaitingMsg {
    std::int32_t timeoutMs = 0;
    static RematchWaitingMsg FromPayload(const MsgPackValue& p);
};

struct RematchGoMsg {
    std::string roomId;  // ignored when empty
    static RematchGoMsg FromPayload(const MsgPackValue& p);
};

struct RematchInfoMsg {
    std::string reason, bySessionId;
    static RematchInfoMsg FromPayload(const MsgPackValue& p);
    // "rematch_declined" and "rematch_unavailable": `fallbackReason` when the payload is missing.
    static RematchInfoMsg FromPayload(const MsgPackValue& p, const std::string& fallbackReason);
};

struct RematchEmptyMsg {
    static RematchEmptyMsg FromPayload(const MsgPackValue&) { return {}; }
};

struct MatchFoundMsg {
    std::string roomId;
    static MatchFoundMsg FromPayload(const MsgPackValue& p);
};

struct SearchErrorMsg {
    std::string reason;   // "join_failed" when the server gave none
    std::string message;  // optional server text
    static SearchErrorMsg FromPayload(const MsgPackValue& p);
};

}  // namespace carrom
