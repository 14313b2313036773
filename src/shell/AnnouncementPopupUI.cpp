/*
 * Drives two home-screen views that each start a coroutine to fetch a record, download its picture
 * and only then show it. The popup stays hidden if a stage yields nothing, while the banner shows
 * its default look from the start and falls back to it. Both depend on a manager instance that may
 * disappear during a wait, so they look it up again after the fetch.
 */
#include "shell/AnnouncementPopupUI.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIKit.h"
#include "shell/AnnouncementManager.h"

namespace carrom {

// ---- Announcement popup ----

void AnnouncementPopupUI::Start() {
    UIKit::OnClick(closeButton, this, &AnnouncementPopupUI::OnCloseClicked);
    // Hidden before Run starts, so the popup stays away during the delay and both requests.
    if (root) root->SetActive(false);
    StartCoroutine(Run());
}

void AnnouncementPopupUI::OnCloseClicked() {
    if (root) root->SetActive(false);
}

Task<> AnnouncementPopupUI::Run() {
    // Rounds to whole milliseconds, which removes float noise: 0.3f widens to about 0.30000001,
    // becomes 300 and then 0.3.
    if (delaySeconds > 0) co_await WaitForSecondsRealtime(std::round(delaySeconds * 1000.0) / 1000.0);
    AnnouncementManager* client = AnnouncementManager::Instance;
    if (!client) {
        Log::Warning("[AnnouncementPopup] No AnnouncementManager in scene.");
        co_return;
    }
    auto fetch = client->FetchActive();
    ContentFetch<AnnouncementDto> found = co_await fetch;
    // Instance is read afresh because the manager may have been destroyed while the fetch was
    // awaited; the earlier pointer is not used again.
    if (!found.ok || !found.record || !AnnouncementManager::Instance) co_return;
    auto download = AnnouncementManager::Instance->DownloadImage(found.record->imageUrl);
    std::shared_ptr<Sprite> picture = co_await download;
    if (!picture) co_return;
    // Set only once a picture has arrived, so shownId stays empty when nothing could be shown.
    _shownId = found.record->id;
    if (image) {
        image->sprite = std::move(picture);
        image->preserveAspect = true;
    }
    if (root) root->SetActive(true);
}

// ---- Welcome banner ----

void WelcomeBannerUI::Start() {
    UIKit::OnClick(bannerButton, this, &WelcomeBannerUI::OnBannerClicked);
    if (image) {
        // The look must be saved before ShowDefault runs, since that writes these fields back to
        // the image. Otherwise the header's plain white, without gradient or gloss, would replace
        // the look set up in the view.
        _defaultColor = image->color;
        _defaultGradient = image->gradient;
        _defaultGloss = image->gloss;
    }
    ShowDefault();  // until the server's banner is in
    StartCoroutine(Run());
}

// Clears the link too, so pressing the default banner does nothing. It may be called repeatedly,
// as Start and each early exit of Run do.
void WelcomeBannerUI::ShowDefault() {
    _link.clear();
    _default = true;
    if (image) {
        image->sprite = defaultSprite;
        image->preserveAspect = false;
        image->color = _defaultColor;
        image->gradient = _defaultGradient;
        image->gloss = _defaultGloss;
    }
    if (defaultContent) defaultContent->SetActive(true);
    if (root) root->SetActive(true);
}

Task<> WelcomeBannerUI::Run() {
    WelcomeBannerManager* client = WelcomeBannerManager::Instance;
    if (!client) {
        Log::Warning("[WelcomeBanner] No WelcomeBannerManager in scene.");
        co_return ShowDefault();
    }
    auto fetch = client->FetchActive();
    ContentFetch<WelcomeBannerDto> found = co_await fetch;
    if (!found.ok || !found.record || !WelcomeBannerManager::Instance) co_return ShowDefault();
    auto download = WelcomeBannerManager::Instance->DownloadImage(found.record->imageUrl);
    std::shared_ptr<Sprite> picture = co_await download;
    if (!picture) co_return ShowDefault();
    // Stored only when the picture is ready, so a press never opens the server's link while the
    // default banner is still showing.
    _link = found.record->linkUrl;
    ShowPicture(std::move(picture));
}

// Undoes each thing ShowDefault sets up: tint, gradient and gloss would alter the picture, and the
// default texts would lie on top of it.
void WelcomeBannerUI::ShowPicture(std::shared_ptr<Sprite> picture) {
    _default = false;
    if (image) {
        image->sprite = std::move(picture);
        image->preserveAspect = true;
        image->color = Color::White();  // the picture as it is, untinted
        image->gradient = false;
        image->gloss = 0;
    }
    if (defaultContent) defaultContent->SetActive(false);
    if (root) root->SetActive(true);
}

void WelcomeBannerUI::OnBannerClicked() {
    // Empty for the default banner and for a server banner that carries no link.
    if (_link.empty()) return;
    OpResult opened = UrlOpener::Open(_link);
    if (!opened.ok) Log::Warning("[WelcomeBanner] Could not open the banner's link: {}", opened.message);
}

}  // namespace carrom
