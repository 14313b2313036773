#pragma once
// PracticePlayers: who sits on each side of a practice match and how their panels show them.
// The signed-in player comes from `localPlayer` when an account layer provides it; without
// one, White is "Player", level "1".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "match/MatchDisplay.h"
#include "practice/PracticeBotSettings.h"

namespace carrom {

class Sprite;

using PracticePlayerInfo = MatchPlayerInfo;

class PracticePlayers {
public:
    static inline std::function<std::optional<PracticePlayerInfo>()> localPlayer;

    static PracticePlayerInfo Local();
    // Black's side: the bot (its difficulty as its level) against the bot, else the same
    // person as White.
    static PracticePlayerInfo Opponent(bool vsBot, const std::string& botName,
                                       const std::shared_ptr<Sprite>& botAvatar, Difficulty level);
};

}  // namespace carrom
