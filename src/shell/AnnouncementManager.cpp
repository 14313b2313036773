/*
 * Reads a JSON record and then a picture over HTTP for two managers that differ in path, record
 * type and log tag. A caller awaits FetchActive first and passes the record's imageUrl to
 * DownloadImage. Failed requests and unreadable answers are logged and come back as ok false or a
 * null sprite, so callers test the result. The shared functions keep no state between calls.
 */
#include "shell/AnnouncementManager.h"

#include "account/AccountText.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "shell/ServerConfig.h"

namespace carrom::content_client {

// The strings are taken by value because the coroutine outlives the call, and references could
// dangle once it suspends. The result has three forms: ok false for a failure, ok true without a
// record when nothing is active, and ok true with a record.
template <typename T>
Task<ContentFetch<T>> FetchActive(std::string path, std::string tag) {
    HttpRequest request = HttpRequest::Get(ServerConfig::HttpUrl() + path);
    request.timeoutSeconds = 0;
    auto call = HttpClient::Shared().Send(std::move(request));
    HttpResponse r = co_await call;
    ContentFetch<T> out;
    if (!r.ok()) {
        Log::Warning("{} Fetch failed: {}", tag, r.status);
        co_return out;
    }
    const std::string body = account_text::Trim(r.body);
    out.ok = true;
    if (body.empty() || body == "null") co_return out;
    auto json = ParseJson(body);
    try {
        // Thrown so that text that is not JSON and JSON of the wrong shape end in the same
        // handler, which takes ok back.
        if (!json) throw std::runtime_error("not JSON");
        T record = json->get<T>();
        // A record without a picture has nothing to show, so it counts as nothing active, not as
        // an error.
        if (!record.imageUrl.empty()) out.record = std::move(record);
    } catch (const std::exception& e) {
        Log::Warning("{} Failed to parse response: {}", tag, e.what());
        out.ok = false;
    }
    co_return out;
}

// The template's body is only in this source file, so other files can link only to the types
// instantiated here. A new record type needs its own line.
template Task<ContentFetch<AnnouncementDto>> FetchActive(std::string, std::string);
template Task<ContentFetch<WelcomeBannerDto>> FetchActive(std::string, std::string);

Task<std::shared_ptr<Sprite>> DownloadImage(std::string imageUrl, ContentImageLimits limits,
                                            std::string tag) {
    if (imageUrl.empty()) co_return nullptr;
    // Outside pictures: bounded in bytes and time, and scaled to a sensible texture.
    HttpRequest request = HttpRequest::Get(std::move(imageUrl));
    request.maxBodyBytes = limits.maxBytes;
    request.timeoutSeconds = limits.timeoutSeconds;
    auto fetch = HttpClient::Shared().FetchImage(std::move(request));
    ImageResponse r = co_await fetch;
    // The lines below dereference r.image on the strength of this check.
    if (!r.ok()) {
        Log::Warning("{} Image download failed: {}", tag, r.response.status);
        co_return nullptr;
    }
    // With a maxSide of 2048, a 4096 by 1024 picture is scaled until its longest side is 2048,
    // while one of 2048 by 2048 is moved on unchanged.
    DecodedImage picture = r.image->width > limits.maxSide || r.image->height > limits.maxSide
                               ? r.image->ScaledToLongestSide(limits.maxSide)
                               : std::move(*r.image);
    auto texture = Texture::FromPixels(picture.width, picture.height, std::move(picture.pixels), "content");
    co_return Sprite::Create(std::move(texture), 100.0f, Vector2{0.5f, 0.5f});
}

}  // namespace carrom::content_client

namespace carrom {

void AnnouncementManager::Awake() {
    ClaimInstance();
}
void AnnouncementManager::OnDestroy() {
    ReleaseInstance();
}
Task<ContentFetch<AnnouncementDto>> AnnouncementManager::FetchActive() {
    return content_client::FetchActive<AnnouncementDto>("/announcement/active", "[Announcement]");
}
// The limits are copied into the task when it is created, so changing imageLimits later does not
// affect a download already running.
Task<std::shared_ptr<Sprite>> AnnouncementManager::DownloadImage(std::string imageUrl) {
    return content_client::DownloadImage(std::move(imageUrl), imageLimits, "[Announcement]");
}

void WelcomeBannerManager::Awake() {
    ClaimInstance();
}
void WelcomeBannerManager::OnDestroy() {
    ReleaseInstance();
}
Task<ContentFetch<WelcomeBannerDto>> WelcomeBannerManager::FetchActive() {
    return content_client::FetchActive<WelcomeBannerDto>("/welcome-banner/active", "[WelcomeBanner]");
}
Task<std::shared_ptr<Sprite>> WelcomeBannerManager::DownloadImage(std::string imageUrl) {
    return content_client::DownloadImage(std::move(imageUrl), imageLimits, "[WelcomeBanner]");
}

}  // namespace carrom
