#pragma once
// PlayerAvatarView: a player's picture by address, loaded through the avatar cache, with
// a placeholder while it loads or when the player has none.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace carrom {

class Image;
class Sprite;

class PlayerAvatarView : public Component {
public:
    Ref<Image> image;                     // the picture element
    std::shared_ptr<Sprite> placeholder;  // shown while loading and when there is no avatar

    // Shows the placeholder now, then the picture at `avatarUrl` once it has loaded.
    void Show(std::string avatarUrl);
    // Shows `sprite`, or the placeholder when it is none.
    void ShowSprite(std::shared_ptr<Sprite> sprite);

    bool WantsUpdate() const override { return false; }

private:
    static Task<> LoadAndShow(Ref<PlayerAvatarView> view, std::string avatarUrl);
    void Apply(const std::shared_ptr<Sprite>& sprite);
};

}  // namespace carrom
