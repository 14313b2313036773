#pragma once
// AnnouncementManager and WelcomeBannerManager: the two readers of the game server's public
// content — the one active announcement (a popup picture) and the one active welcome banner
// (a picture that may link to a page) — with their picture downloads. One of each per
// process; nothing is stored.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/SingleInstance.h"
#include "platform/core/Task.h"
#include "platform/net/Json.h"

namespace carrom {

class Sprite;

struct AnnouncementDto {
    std::string id;
    std::string imageUrl;
};

struct WelcomeBannerDto {
    std::string imageUrl;
    std::string linkUrl;
};

CARROM_JSON_RECORD(AnnouncementDto, id, imageUrl)
CARROM_JSON_RECORD(WelcomeBannerDto, imageUrl, linkUrl)

// What a fetch found: `ok` false when the server could not be asked or answered badly.
template <typename T>
struct ContentFetch {
    bool ok = false;
    std::optional<T> record;  // none: nothing active
};

// Limits of a content picture from outside: its download and the texture made of it.
struct ContentImageLimits {
    std::int64_t maxBytes = 4LL * 1024 * 1024;  // a longer body fails the download
    double timeoutSeconds = 20;                 // the whole download
    int maxSide = 2048;                         // pixels; larger pictures are scaled down
};

class AnnouncementManager : public SingleInstance<AnnouncementManager> {
public:
    ContentImageLimits imageLimits;

    Task<ContentFetch<AnnouncementDto>> FetchActive();
    Task<std::shared_ptr<Sprite>> DownloadImage(std::string imageUrl);

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};

class WelcomeBannerManager : public SingleInstance<WelcomeBannerManager> {
public:
    ContentImageLimits imageLimits;

    Task<ContentFetch<WelcomeBannerDto>> FetchActive();
    Task<std::shared_ptr<Sprite>> DownloadImage(std::string imageUrl);

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};

// Both clients' shared steps, by log tag ("[Announcement]", "[WelcomeBanner]").
namespace content_client {
template <typename T>
Task<ContentFetch<T>> FetchActive(std::string path, std::string tag);
Task<std::shared_ptr<Sprite>> DownloadImage(std::string imageUrl, ContentImageLimits limits, std::string tag);
}  // namespace content_client

}  // namespace carrom
