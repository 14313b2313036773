#include "platform/ui/ArtSprites.h"

#include <map>
#include <string>

#include "art/ArtLibrary.h"

namespace carrom {

std::shared_ptr<Sprite> ArtSprites::Get(std::string_view name) {
    static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const SpriteArt* art = ArtLibrary::Get().Find(name);
    if (!art || art->image.empty()) return nullptr;
    auto texture =
        Texture::FromPixels(art->image.width, art->image.height, art->image.rgba.data(), art->name);
    // The library lists borders as left, top, right, bottom.
    SpriteBorder border{static_cast<float>(art->border[0]), static_cast<float>(art->border[3]),
                        static_cast<float>(art->border[2]), static_cast<float>(art->border[1])};
    Rect whole{0, 0, static_cast<float>(art->image.width), static_cast<float>(art->image.height)};
    auto sprite = Sprite::Create(texture, whole, {0.5f, 0.5f}, art->pixelsPerUnit, border);
    sprite->name = art->name;
    cache.emplace(std::string(name), sprite);
    return sprite;
}

}  // namespace carrom
