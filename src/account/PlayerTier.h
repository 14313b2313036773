#pragma once
// PlayerTier: a rating shown as a named, coloured tier.
#include <cstdint>
#include <string>

#include "platform/render/Color.h"

namespace carrom {

struct PlayerTierInfo {
    std::string Name;
    carrom::Color Color;
};

class PlayerTier {
public:
    static PlayerTierInfo For(std::int32_t elo);
};

}  // namespace carrom
