#pragma once
// Synchronised state of a match room: the seats, the pieces in server order, the turn,
// the queen and the outcome. Field indices and wire types are the room server's.
#include <string>

#include "platform/net/SchemaTypes.h"

namespace carrom {

struct PlayerState {
    std::string id;      // session id
    std::string userId;  // account id
    std::string username;
    std::string avatarUrl;
    double team = 0;  // 0 or 1: baseline and camera side
    double score = 0;
    bool isBot = false;
    bool connected = true;
    double elo = 1000;
    std::string assignedColor;  // "white" or "black", valid once colorAssigned
    bool colorAssigned = false;
    std::string strikerCode;
    double level = 1;
};

struct PieceState {
    std::string id;  // "piece_0" (the queen) to "piece_18"
    double x = 0;    // board frame
    double y = 0;
    std::string color = "white";
    bool pocketed = false;
};

struct StrikerState {
    double x = 0;
    double y = 0;
    bool inMotion = false;
};

struct CarromState {
    SchemaMap<PlayerState> players;  // keyed by session id
    SchemaArray<PieceState> pieces;
    StrikerState striker;
    std::string currentTurn;
    std::string phase = "waiting";  // "waiting", "playing", "finished"
    std::string matchType;
    double turnTimeLimit = 30;      // seconds
    double turnTimeRemaining = 30;  // seconds
    std::string winnerId;           // empty when the match was voided
    double reward = 0;
    bool colorsAssigned = false;
    std::string openingPlayer;
    bool queenPocketed = false;
    bool queenPendingCover = false;
    std::string queenPocketedBy;
    std::string leftBySessionId;
    std::string gameMode = "CLASSIC";  // or "POINTS"
    double targetScore = 120;
    bool tiebreak = false;
    bool paused = false;
};

// A state with fewer pieces than this is not fully synchronised yet.
inline constexpr int ExpectedPieceCount = 19;

CARROM_SCHEMA(PlayerState, MakeField(0, "id", &PlayerState::id), MakeField(1, "userId", &PlayerState::userId),
              MakeField(2, "username", &PlayerState::username),
              MakeField(3, "avatarUrl", &PlayerState::avatarUrl), MakeField(4, "team", &PlayerState::team),
              MakeField(5, "score", &PlayerState::score), MakeField(6, "isBot", &PlayerState::isBot),
              MakeField(7, "connected", &PlayerState::connected), MakeField(8, "elo", &PlayerState::elo),
              MakeField(9, "assignedColor", &PlayerState::assignedColor),
              MakeField(10, "colorAssigned", &PlayerState::colorAssigned),
              MakeField(11, "strikerCode", &PlayerState::strikerCode),
              MakeField(12, "level", &PlayerState::level))

CARROM_SCHEMA(PieceState, MakeField(0, "id", &PieceState::id), MakeField(1, "x", &PieceState::x),
              MakeField(2, "y", &PieceState::y), MakeField(3, "color", &PieceState::color),
              MakeField(4, "pocketed", &PieceState::pocketed))

CARROM_SCHEMA(StrikerState, MakeField(0, "x", &StrikerState::x), MakeField(1, "y", &StrikerState::y),
              MakeField(2, "inMotion", &StrikerState::inMotion))

CARROM_SCHEMA(CarromState, MakeField(0, "players", &CarromState::players),
              MakeField(1, "pieces", &CarromState::pieces), MakeField(2, "striker", &CarromState::striker),
              MakeField(3, "currentTurn", &CarromState::currentTurn),
              MakeField(4, "phase", &CarromState::phase), MakeField(5, "matchType", &CarromState::matchType),
              MakeField(6, "turnTimeLimit", &CarromState::turnTimeLimit),
              MakeField(7, "turnTimeRemaining", &CarromState::turnTimeRemaining),
              MakeField(8, "winnerId", &CarromState::winnerId), MakeField(9, "reward", &CarromState::reward),
              MakeField(10, "colorsAssigned", &CarromState::colorsAssigned),
              MakeField(11, "openingPlayer", &CarromState::openingPlayer),
              MakeField(12, "queenPocketed", &CarromState::queenPocketed),
              MakeField(13, "queenPendingCover", &CarromState::queenPendingCover),
              MakeField(14, "queenPocketedBy", &CarromState::queenPocketedBy),
              MakeField(15, "leftBySessionId", &CarromState::leftBySessionId),
              MakeField(16, "gameMode", &CarromState::gameMode),
              MakeField(17, "targetScore", &CarromState::targetScore),
              MakeField(18, "tiebreak", &CarromState::tiebreak),
              MakeField(19, "paused", &CarromState::paused))

}  // namespace carrom
