#pragma once
// StrikerSkinCatalog: which picture each of the server's skin codes shows, with the picture
// for codes we have not drawn. Shared by the shop and the board.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"

namespace carrom {

class StrikerSkinCatalog {
public:
    struct Entry {
        std::string code;
        std::shared_ptr<Sprite> sprite;
    };
    std::vector<Entry> entries;
    std::shared_ptr<Sprite> fallbackSprite;

    // The catalogue of the skins src/art draws, "classic" as the fallback.
    static StrikerSkinCatalog FromArt();

    // True when the first entry with exactly this code (letter case counts) has a picture;
    // `sprite` is that picture, else the fallback.
    bool TryGetSprite(std::string_view code, std::shared_ptr<Sprite>& sprite) const;
    std::shared_ptr<Sprite> SpriteFor(std::string_view code) const;
};

}  // namespace carrom
