#pragma once
// RoomTheme: the look of one stake room (matchmaking background and logo, board picture, board
// background, game-over background, board music). SelectedRoomTheme remembers, for the whole
// run, the theme of the room card played last; RoomThemeApplier puts it on a screen's slots.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"

namespace carrom {

class Image;
class SpriteRenderer;

struct RoomTheme {
    std::string roomCode = "ROOM_550";  // identification only
    std::shared_ptr<Sprite> matchmakingBackground;
    std::shared_ptr<Sprite> matchmakingLogo;
    std::shared_ptr<Sprite> gameBoard;
    std::shared_ptr<Sprite> gameBackground;
    AudioClipPtr gameMusic;
    std::shared_ptr<Sprite> gameOverBackground;
};

using RoomThemePtr = std::shared_ptr<const RoomTheme>;

class SelectedRoomTheme {
public:
    static void Set(RoomThemePtr theme) { _current = std::move(theme); }
    static const RoomThemePtr& Current() { return _current; }

private:
    static inline RoomThemePtr _current;
};

class RoomThemeApplier : public Component {
public:
    bool applyOnStart = true;
    Ref<Image> matchmakingBackgroundImage, matchmakingLogoImage, gameBoardImage, gameBackgroundImage,
        gameOverBackgroundImage;
    Ref<SpriteRenderer> matchmakingBackgroundRenderer, matchmakingLogoRenderer, gameBoardRenderer,
        gameBackgroundRenderer, gameOverBackgroundRenderer;

    // Puts the selected theme's pictures on the slots; a picture the theme lacks leaves its slots.
    void Apply();

    void Start() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
