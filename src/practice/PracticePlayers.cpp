/*
 * Supplies what each side's panel shows: defaults overlaid with the signed-in player's details,
 * and for Black either the bot or a second copy of the local player.
 */
#include "practice/PracticePlayers.h"

namespace carrom {

PracticePlayerInfo PracticePlayers::Local() {
    PracticePlayerInfo info;
    info.name = "Player";
    info.level = "1";
    if (localPlayer)
        if (auto signedIn = localPlayer()) {
            // An empty name or level keeps its default, while the avatar is taken as it comes.
            if (!signedIn->name.empty()) info.name = signedIn->name;
            if (!signedIn->level.empty()) info.level = signedIn->level;
            info.avatar = signedIn->avatar;
        }
    return info;
}

PracticePlayerInfo PracticePlayers::Opponent(bool vsBot, const std::string& botName,
                                             const std::shared_ptr<Sprite>& botAvatar, Difficulty level) {
    if (!vsBot) return Local();
    PracticePlayerInfo bot;
    bot.name = botName;
    bot.levelLabel = PracticeBotSettings::NameOf(level);
    bot.avatar = botAvatar;
    return bot;
}

}  // namespace carrom
