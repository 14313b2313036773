// AuthManager: avatar images, downloaded once per address and kept for the process.
#include "account/AuthManager.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace carrom {

Task<std::shared_ptr<Sprite>> AuthManager::DownloadSprite(std::string imageUrl) {
    HttpRequest request = HttpRequest::Get(std::move(imageUrl));
    request.timeoutSeconds = 0;
    auto fetch = HttpClient::Shared().FetchImage(std::move(request));
    ImageResponse r = co_await fetch;
    // A failed download yields a null sprite, which callers must expect; GetAvatar uses that to
    // decide whether to cache.
    if (!r.ok()) {
        Log::Warning("[Auth] Avatar download failed: {}", r.response.status);
        co_return nullptr;
    }
    auto texture = Texture::FromPixels(r.image->width, r.image->height, std::move(r.image->pixels), "avatar");
    co_return Sprite::Create(std::move(texture), 100.0f, Vector2{0.5f, 0.5f});
}

// Walks the query parameter by parameter and keeps only the first version marker.
// "a.png?t=5&v=3&w=9" gives "a.png?v=3", while "a.png?t=5" gives "a.png". A new version therefore
// gets a new cache entry, whereas a changing "t" does not.
std::string AuthManager::CacheKeyFor(std::string_view imageUrl) {
    const size_t q = imageUrl.find('?');
    if (imageUrl.empty() || q == std::string_view::npos) return std::string(imageUrl);
    std::string_view base = imageUrl.substr(0, q);
    std::string_view query = imageUrl.substr(q + 1);
    while (true) {
        const size_t amp = query.find('&');
        std::string_view param = query.substr(0, amp);
        // rfind with position 0 matches only at the start of the parameter, so "rev=2" is not
        // mistaken for a version.
        if (param.rfind("v=", 0) == 0) return std::string(base) + "?" + std::string(param);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::string(base);
}

Task<std::shared_ptr<Sprite>> AuthManager::GetAvatar(std::string imageUrl) {
    if (imageUrl.empty()) co_return nullptr;
    // The key must be built before imageUrl is moved into the download below.
    std::string key = CacheKeyFor(imageUrl);
    if (auto it = _avatarCache.find(key); it != _avatarCache.end()) co_return it->second;
    auto download = DownloadSprite(std::move(imageUrl));
    auto sprite = co_await download;
    // Failures are not cached, so the next call tries again.
    if (sprite) _avatarCache[key] = sprite;
    co_return sprite;
}

}  // namespace carrom
