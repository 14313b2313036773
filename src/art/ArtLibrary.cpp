#include "art/ArtLibrary.h"

#include <chrono>

#include "art/ArtParts.h"
#include "platform/core/Log.h"

namespace carrom {

const ArtLibrary& ArtLibrary::Get() {
    static const ArtLibrary library = Lazy();
    return library;
}

ArtLibrary ArtLibrary::Lazy() {
    ArtLibrary lib;
    // The screens' own pieces first; the board, the costliest, when a board is shown.
    for (Family f :
         {art::AddUi, art::AddIcons, art::AddPieces, art::AddStrikers, art::AddBoard, art::AddRoomThemes})
        lib._pending.push_back({f, nullptr});
    return lib;
}

ArtLibrary ArtLibrary::Build() {
    ArtLibrary lib = Lazy();
    while (lib.DrawNext()) {
    }
    return lib;
}

bool ArtLibrary::DrawNext() const {
    if (_pending.empty()) return false;
    Pending next = std::move(_pending.front());
    _pending.pop_front();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t before = _sprites.size();
    // Drawing fills the library's caches; the sprites already there do not change.
    auto& self = const_cast<ArtLibrary&>(*this);
    if (next.ahead) {
        for (SpriteArt& sprite : next.ahead->get()._sprites) self.Add(std::move(sprite));
    } else {
        next.family(self);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    _buildMs += ms;
    Log::Info("[Art] {} sprites drawn in {:.1f} ms", _sprites.size() - before, ms);
    return true;
}

void ArtLibrary::DrawBoardAhead() {
    const ArtLibrary& lib = Get();
    for (Pending& p : lib._pending) {
        if (p.family != art::AddBoard || p.ahead) continue;
        // Pure pixel work on its own library: nothing is shared with the main thread until get().
        p.ahead = std::make_shared<std::future<ArtLibrary>>(std::async(std::launch::async, [] {
            ArtLibrary part;
            art::AddBoard(part);
            return part;
        }));
    }
}

const std::deque<SpriteArt>& ArtLibrary::sprites() const {
    while (DrawNext()) {
    }
    return _sprites;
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
    const std::string key(name);
    do {
        if (auto it = _index.find(key); it != _index.end()) return &_sprites[it->second];
    } while (DrawNext());
    return nullptr;
}

const PixelImage* ArtLibrary::Image(std::string_view name) const {
    const SpriteArt* s = Find(name);
    return s ? &s->image : nullptr;
}

std::vector<std::string> ArtLibrary::Names() const {
    std::vector<std::string> names;
    for (auto& s : sprites()) names.push_back(s.name);
    return names;
}

}  // namespace carrom
