#pragma once
// Names and options of the rooms a match goes through.

namespace carrom {

namespace MatchRooms {
inline constexpr const char* Matchmaking = "matchmaking_room";
inline constexpr const char* Bot = "bot_room";
inline constexpr const char* Presence = "lobby_presence";

inline constexpr const char* OptionMatchType = "matchType";
inline constexpr const char* OptionRoomCode = "roomCode";
inline constexpr const char* OptionToken = "token";
inline constexpr const char* OptionDeviceId = "deviceId";
}  // namespace MatchRooms

// A join by id that has not finished by then counts as failed with "join_timeout".
inline constexpr int JoinByIdTimeoutMs = 15000;

}  // namespace carrom
