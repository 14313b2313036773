/*
 * Pairs each known skin code with its picture and answers lookups by a linear search, giving the
 * fallback wherever no picture is found.
 */
#include "cosmetics/StrikerSkinCatalog.h"

#include "art/ArtNames.h"
#include "platform/ui/ArtSprites.h"

namespace carrom {

StrikerSkinCatalog StrikerSkinCatalog::FromArt() {
    StrikerSkinCatalog catalog;
    for (const char* code : art::StrikerCodes)
        catalog.entries.push_back({code, ArtSprites::Get(art::StrikerSprite(code))});
    catalog.fallbackSprite = ArtSprites::Get(art::StrikerFallback);
    return catalog;
}

bool StrikerSkinCatalog::TryGetSprite(std::string_view code, std::shared_ptr<Sprite>& sprite) const {
    // Set before any test, so SpriteFor can ignore the result and still return the fallback.
    sprite = fallbackSprite;
    if (code.empty()) return false;
    for (const Entry& e : entries) {
        if (e.code != code) continue;
        // The first match decides; a later entry with the same code is not tried.
        if (!e.sprite) return false;
        sprite = e.sprite;
        return true;
    }
    return false;
}

std::shared_ptr<Sprite> StrikerSkinCatalog::SpriteFor(std::string_view code) const {
    std::shared_ptr<Sprite> sprite;
    TryGetSprite(code, sprite);
    return sprite;
}

}  // namespace carrom
