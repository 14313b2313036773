#pragma once
// The themes of the stake rooms: each paid room of the seed catalogue has one drawn by the art
// (board, backgrounds, logo, music); other rooms have none and keep the screens' defaults.
#include <string>

#include "cosmetics/RoomTheme.h"

namespace carrom {

// The room's theme (made on first use and kept), or none.
RoomThemePtr RoomThemeFor(const std::string& roomCode);

}  // namespace carrom
