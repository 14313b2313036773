#pragma once
// ArtSprites: the game's pictures by name, as render sprites made on first use and shared.
// The engine only defines the lookup; the art layer fills it (InstallArtSprites in
// art/ArtSpriteSource.h), so the engine never includes the art.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/render/Sprite.h"

namespace carrom {

class ArtSprites {
public:
    // Makes the sprite of a name, or null for a name it does not have.
    using Source = std::function<std::shared_ptr<Sprite>(std::string_view name)>;

    // Replaces the source; sprites already made stay shared.
    static void SetSource(Source source);
    static bool HasSource();
    // Null for a name the source does not have, or before any source is installed.
    static std::shared_ptr<Sprite> Get(std::string_view name);
};

}  // namespace carrom
