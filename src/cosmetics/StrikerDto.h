#pragma once
// Records of the game server's striker catalogue; JSON keys are the field names.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Json.h"

namespace carrom {

// One catalogue entry, as the signed-in player sees it.
struct StrikerDto {
    std::string code;  // skin code: the key in the catalogue, the room state and the image catalogue
    std::string name;
    std::string description;
    std::int32_t price = 0;  // coins
    std::int32_t requiredLevel = 0;
    std::int32_t sortOrder = 0;
    bool owned = false;
    bool equipped = false;  // at most one entry
    bool locked = false;    // not yet available at the player's level
};

struct StrikersResponse {
    std::vector<StrikerDto> strikers;
};

// A refusal of the strikers API; `needed` and `have` come with "insufficient_funds".
struct StrikerErrorResponse {
    std::string error;
    std::int32_t needed = 0;
    std::int32_t have = 0;
};

CARROM_JSON_RECORD(StrikerDto, code, name, description, price, requiredLevel, sortOrder, owned, equipped,
                   locked)
CARROM_JSON_RECORD(StrikersResponse, strikers)
CARROM_JSON_RECORD(StrikerErrorResponse, error, needed, have)

}  // namespace carrom
