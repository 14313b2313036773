#pragma once
// Synchronised state of "matchmaking_room"; mirrored, not read.
#include "platform/net/SchemaTypes.h"

namespace carrom {

struct MatchmakingState {
    double searching = 0;
};

CARROM_SCHEMA(MatchmakingState, MakeField(0, "searching", &MatchmakingState::searching))

}  // namespace carrom
