// AuthManager: the player's names and avatar picture.
#include "account/AuthManager.h"
#include "account/Base64.h"
#include "account/GameServerCall.h"
#include "platform/media/DecodedImage.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace carrom {

// The reply is the whole profile and replaces _profile, so nothing is changed locally when the
// call fails.
Task<OpResult> AuthManager::UpdateNames(std::string firstName, std::string lastName) {
    GameServerRequest request =
        GameServerRequest::Post("/users/me", ToJson(NamesPayload{firstName, lastName}));
    // Post is used to attach the JSON body; the method is then switched to PATCH before sending.
    request.method = HttpMethod::Patch;
    auto call = CallGameServerAsPlayer(std::move(request));
    auto profile = ReadAnswer<PlayerProfile>(co_await call);
    if (!profile) co_return profile.ToOpResult();
    _profile = std::move(*profile);
    OnProfileChanged.Raise();
    RaiseWalletChanged();
    co_return OpResult::Ok();
}

Task<OpResult> AuthManager::UploadAvatar(std::string imageBytes, std::string contentType) {
    if (imageBytes.empty()) co_return OpResult::Fail("No image");
    // The content type is moved but the image bytes are not, because they are decoded again below.
    std::string payload = ToJson(AvatarPayload{std::move(contentType), Base64Encode(imageBytes)});
    auto call = CallGameServerAsPlayer(GameServerRequest::Post("/users/me/avatar", std::move(payload)));
    auto profile = ReadAnswer<PlayerProfile>(co_await call);
    if (!profile) co_return profile.ToOpResult();
    _profile = std::move(*profile);
    // The sprite is made from the local bytes, without a download. If they cannot be decoded, the
    // previous sprite stays and the upload still counts as done.
    if (auto picture = DecodedImage::Decode(imageBytes))
        _avatarSprite = Sprite::Create(
            Texture::FromPixels(picture->width, picture->height, std::move(picture->pixels), "avatar"),
            100.0f, Vector2{0.5f, 0.5f});
    OnProfileChanged.Raise();
    RaiseWalletChanged();
    co_return OpResult::Ok();
}

}  // namespace carrom
