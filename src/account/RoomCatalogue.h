#pragma once
// RoomCatalogue: the stake rooms the game server publishes, with the player's wallet.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Json.h"

namespace carrom {

struct WalletDto {
    std::int32_t coins = 0;  // all coins
    std::int32_t gems = 0;
    std::optional<std::int32_t> lockedCoins;  // none when the server does not say
};

struct RoomDto {
    std::string code;  // room-type code the cards and matchmaking look rooms up by
    std::string name;
    std::int32_t entryFee = 0;  // coins, or gems when currency is "GEMS"
    float houseCutPercent = 0;
    std::int32_t pot = 0;
    std::int32_t houseCut = 0;
    std::int32_t reward = 0;  // coins paid to the winner
    std::string currency;
    std::int32_t minElo = 0;  // 0 or less: no rating gate
    bool paid = false;
    bool botEnabled = false;
    bool botPaid = false;
    std::int32_t sortOrder = 0;
    std::string gameMode;  // "POINTS", or the standard game
    std::int32_t targetScore = 0;
};

struct RoomCatalogue {
    std::optional<WalletDto> wallet;
    std::vector<RoomDto> rooms;

    // The room type with this code, or null.
    const RoomDto* Find(std::string_view code) const {
        for (const auto& r : rooms)
            if (r.code == code) return &r;
        return nullptr;
    }
};

CARROM_JSON_RECORD(WalletDto, coins, gems, lockedCoins)
CARROM_JSON_RECORD(RoomDto, code, name, entryFee, houseCutPercent, pot, houseCut, reward, currency, minElo,
                   paid, botEnabled, botPaid, sortOrder, gameMode, targetScore)
CARROM_JSON_RECORD(RoomCatalogue, wallet, rooms)

}  // namespace carrom
