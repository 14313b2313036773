#pragma once
// PlayerProfile: the game server's view of the signed-in player, with the wallet.
#include <cstdint>
#include <string>

#include "platform/net/Json.h"

namespace carrom {

struct PlayerProfile {
    std::string id;  // the game server's account id
    std::string username;
    std::string firstName;
    std::string lastName;
    std::string avatarUrl;  // empty when the player has no picture
    std::int32_t elo = 0;
    std::int32_t level = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t coins = 0;  // all coins, locked ones included
    std::int32_t gems = 0;
    std::int32_t lockedCoins = 0;  // held back by the server; not spendable
};

CARROM_JSON_RECORD(PlayerProfile, id, username, firstName, lastName, avatarUrl, elo, level, wins, losses,
                   coins, gems, lockedCoins)

}  // namespace carrom
