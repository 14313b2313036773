#include "art/ArtSpriteSource.h"

#include "art/ArtLibrary.h"
#include "platform/render/Texture.h"
#include "platform/ui/ArtSprites.h"

namespace carrom {

void InstallArtSprites() {
    ArtSprites::SetSource([](std::string_view name) -> std::shared_ptr<Sprite> {
        const SpriteArt* art = ArtLibrary::Get().Find(name);
        if (!art || art->image.empty()) return nullptr;
        // The texture keeps the only copy of the pixels (and lets it go once uploaded); a new
        // device gets them drawn again.
        PixelImage image = ArtLibrary::Get().TakeImage(name);
        auto texture = Texture::FromPixels(image.width, image.height, std::move(image.rgba), art->name,
                                           [key = art->name] { return ArtLibrary::Redraw(key).rgba; });
        // The library lists borders as left, top, right, bottom; sprites take left, bottom, right, top.
        SpriteBorder border{static_cast<float>(art->border[0]), static_cast<float>(art->border[3]),
                            static_cast<float>(art->border[2]), static_cast<float>(art->border[1])};
        Rect whole{0, 0, static_cast<float>(art->image.width), static_cast<float>(art->image.height)};
        auto sprite = Sprite::Create(texture, whole, {0.5f, 0.5f}, art->pixelsPerUnit, border);
        sprite->name = art->name;
        return sprite;
    });
}

}  // namespace carrom
