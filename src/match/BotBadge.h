#pragma once
// BotBadge: the "BOT" ribbon across the bottom of an avatar, shown wherever the opponent is the
// server's bot (the matchmaking screen, the board's player card, the game-over panel), so that
// no stake room passes a bot off under a human name.
#include "platform/core/Math.h"

namespace carrom {

class GameObject;

struct BotBadge {
    static constexpr const char* Name = "BotBadge";  // its label is the child "Label"
    static constexpr const char* Caption = "BOT";

    // Hidden until its screen learns the seat is the bot's. `height` in canvas units.
    static GameObject* Create(GameObject* parent, Vector2 at, float height);
};

}  // namespace carrom
