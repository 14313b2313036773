#pragma once
// MainMenuUI: the menu's quick-play buttons — a search in any room, a bot match, quitting.
#include "platform/core/Component.h"

namespace carrom {

class MainMenuUI : public Component {
public:
    void OnPlayVsPlayer();
    void OnPlayVsBot();
    void OnQuit();
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
