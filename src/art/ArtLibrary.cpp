#include "art/ArtLibrary.h"

#include <chrono>

#include "art/ArtParts.h"
#include "platform/core/Log.h"

namespace carrom {

const ArtLibrary& ArtLibrary::Get() {
    static const ArtLibrary library = [] {
        ArtLibrary lib = Build();
        Log::Info("[Art] {} sprites drawn in {:.1f} ms", lib.sprites().size(), lib.buildMilliseconds());
        return lib;
    }();
    return library;
}

ArtLibrary ArtLibrary::Build() {
    const auto start = std::chrono::steady_clock::now();
    ArtLibrary lib;
    art::AddBoard(lib);
    art::AddPieces(lib);
    art::AddStrikers(lib);
    art::AddIcons(lib);
    art::AddUi(lib);
    lib._buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return lib;
}

void ArtLibrary::Add(SpriteArt sprite) {
    auto [it, inserted] = _index.emplace(sprite.name, _sprites.size());
    if (!inserted) {
        _sprites[it->second] = std::move(sprite);
        return;
    }
    _sprites.push_back(std::move(sprite));
}

const SpriteArt* ArtLibrary::Find(std::string_view name) const {
    auto it = _index.find(std::string(name));
    return it == _index.end() ? nullptr : &_sprites[it->second];
}

const PixelImage* ArtLibrary::Image(std::string_view name) const {
    const SpriteArt* s = Find(name);
    return s ? &s->image : nullptr;
}

std::vector<std::string> ArtLibrary::Names() const {
    std::vector<std::string> names;
    for (auto& s : _sprites) names.push_back(s.name);
    return names;
}

}  // namespace carrom
