#include "practice/PracticePlayers.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace carrom {

void PlayerDisplay::Fill(const PracticePlayerInfo& info) const {
    if (Text* t = name.get()) t->text = info.name;
    if (Text* t = level.get()) t->text = info.level.empty() ? std::string() : "Lv " + info.level;
    if (Image* i = avatar.get(); i && info.avatar) i->sprite = info.avatar;
}

PracticePlayerInfo PracticePlayers::Local() {
    PracticePlayerInfo info{"Player", "1", nullptr};
    if (localPlayer)
        if (auto signedIn = localPlayer()) {
            if (!signedIn->name.empty()) info.name = signedIn->name;
            if (!signedIn->level.empty()) info.level = signedIn->level;
            info.avatar = signedIn->avatar;
        }
    return info;
}

PracticePlayerInfo PracticePlayers::Opponent(bool vsBot, const std::string& botName,
                                             const std::shared_ptr<Sprite>& botAvatar) {
    if (!vsBot) return Local();
    return {botName, "", botAvatar};
}

}  // namespace carrom
