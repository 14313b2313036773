#pragma once
// ArtSprites: the art library's pictures as render sprites (pivot at the centre), made
// on first use and shared.
#include <memory>
#include <string_view>

#include "platform/render/Sprite.h"

namespace carrom {

class ArtSprites {
public:
    // Null for a name the art library does not have.
    static std::shared_ptr<Sprite> Get(std::string_view name);
};

}  // namespace carrom
