#include "art/ArtLibrary.h"

#include <chrono>

#include "art/ArtNames.h"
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
    Draw(std::move(next));
    return true;
}

bool ArtLibrary::DrawFamily(Family family) const {
    for (auto it = _pending.begin(); it != _pending.end(); ++it) {
        if (it->family != family) continue;
        Pending next = std::move(*it);
        _pending.erase(it);
        Draw(std::move(next));
        return true;
    }
    return false;
}

void ArtLibrary::Draw(Pending next) const {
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
}

ArtLibrary::Family ArtLibrary::FamilyOf(std::string_view name) {
    auto starts = [name](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
    if (name == art::Board) return art::AddBoard;
    if (starts("theme_")) return art::AddRoomThemes;
    if (name == art::StrikerRing || starts("coin_") || starts("queen") || starts("piece_"))
        return art::AddPieces;
    if (starts("striker_")) return art::AddStrikers;
    if (starts("icon_") || starts("avatar_")) return art::AddIcons;
    if (starts("ui_")) return art::AddUi;
    return nullptr;
}

void ArtLibrary::DrawAhead() {
    const ArtLibrary& lib = Get();
    // The boot screen shows the board, its background and rings, the queen and (on its notices) icons.
    for (Family family : {art::AddBoard, art::AddUi, art::AddPieces, art::AddIcons}) {
        for (Pending& p : lib._pending) {
            if (p.family != family || p.ahead) continue;
            // Pure pixel work on its own library: nothing is shared with the main thread until get().
            p.ahead = std::make_shared<std::future<ArtLibrary>>(std::async(std::launch::async, [family] {
                ArtLibrary part;
                family(part);
                return part;
            }));
        }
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

SpriteArt* ArtLibrary::Indexed(std::string_view name) const {
    const auto it = _index.find(std::string(name));
    return it == _index.end() ? nullptr : &_sprites[it->second];
}

const SpriteArt* ArtLibrary::Find(std::string_view name) const {
    SpriteArt* s = Indexed(name);
    if (!s) {
        if (Family family = FamilyOf(name); family && DrawFamily(family)) s = Indexed(name);
        while (!s && DrawNext()) s = Indexed(name);
        if (!s) return nullptr;
    }
    if (s->image.rgba.empty() && !s->image.empty()) s->image = Redraw(name);
    return s;
}

PixelImage ArtLibrary::TakeImage(std::string_view name) const {
    if (!Find(name)) return {};
    SpriteArt& s = *Indexed(name);
    PixelImage taken = std::move(s.image);
    s.image.width = taken.width;
    s.image.height = taken.height;
    s.image.rgba = {};
    return taken;
}

PixelImage ArtLibrary::Redraw(std::string_view name) {
    ArtLibrary part;
    if (Family family = FamilyOf(name)) {
        family(part);
    } else {
        part = Build();
    }
    SpriteArt* s = part.Indexed(name);
    return s ? std::move(s->image) : PixelImage{};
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
