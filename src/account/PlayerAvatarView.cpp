#include "account/PlayerAvatarView.h"

#include "account/AuthManager.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace carrom {

void PlayerAvatarView::Show(std::string avatarUrl) {
    Apply(placeholder);
    if (avatarUrl.empty() || !AuthManager::Instance) return;
    // Not bound to this object: a hidden widget still takes its picture when it arrives.
    Spawn(LoadAndShow(this, std::move(avatarUrl)));
}

void PlayerAvatarView::ShowSprite(std::shared_ptr<Sprite> sprite) {
    Apply(sprite ? sprite : placeholder);
}

Task<> PlayerAvatarView::LoadAndShow(Ref<PlayerAvatarView> view, std::string avatarUrl) {
    auto load = AuthManager::Instance->GetAvatar(std::move(avatarUrl));
    std::shared_ptr<Sprite> sprite = co_await load;
    if (view && sprite) view->Apply(sprite);
}

void PlayerAvatarView::Apply(const std::shared_ptr<Sprite>& sprite) {
    Image* target = image.get();
    if (!target) return;
    target->sprite = sprite;
    target->type = ImageType::Simple;
    target->preserveAspect = false;  // stretched to the element
    // A square photo is cut round for the frames players' pictures sit in. Our own avatars are
    // drawn round already and keep the plain copy, which scales smoothly (the disc is sampled
    // by the nearest pixel in the software renderer).
    target->circular = sprite && sprite != placeholder;
    target->SetEnabled(sprite != nullptr);
}

}  // namespace carrom
