/*
 * Copies the selected theme's pictures onto the images and sprite renderers a screen has assigned,
 * from Start when applyOnStart is set or whenever Apply is called.
 */
#include "cosmetics/RoomTheme.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace carrom {

namespace {

// A screen may fill either slot, both or neither. The early return keeps a missing picture from
// blanking the default art.
void Put(const std::shared_ptr<Sprite>& picture, Ref<Image>& image, Ref<SpriteRenderer>& renderer) {
    if (!picture) return;
    if (image) image->sprite = picture;
    if (renderer) renderer->sprite = picture;
}

}  // namespace

void RoomThemeApplier::Apply() {
    const RoomThemePtr& theme = SelectedRoomTheme::Current();
    // With no room theme selected, the screen keeps its own pictures.
    if (!theme) return;
    Put(theme->matchmakingBackground, matchmakingBackgroundImage, matchmakingBackgroundRenderer);
    Put(theme->matchmakingLogo, matchmakingLogoImage, matchmakingLogoRenderer);
    Put(theme->gameBoard, gameBoardImage, gameBoardRenderer);
    Put(theme->gameBackground, gameBackgroundImage, gameBackgroundRenderer);
    Put(theme->gameOverBackground, gameOverBackgroundImage, gameOverBackgroundRenderer);
}

void RoomThemeApplier::Start() {
    if (applyOnStart) Apply();
}

}  // namespace carrom
