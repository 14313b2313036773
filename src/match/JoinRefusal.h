#pragma once
// The reason word of a refused join, searched in the server's error text.
#include <string>
#include <string_view>

namespace carrom {

enum class JoinKind {
    MatchmakingRoom,  // join-or-create of "matchmaking_room"
    MatchRoom,        // join by id of the match room found by matchmaking
};

// The first reason word of the join's list that the message contains, else "join_failed".
std::string JoinRefusalReason(JoinKind kind, std::string_view errorMessage);

}  // namespace carrom
