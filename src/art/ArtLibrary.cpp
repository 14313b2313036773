/*
 * Keeps named sprites and puts off drawing them until they are needed. Work waits at two levels:
 * _pending holds whole families not yet run, and _undrawn holds single sprites that a family
 * registered with a draw function. Find runs the family a name belongs to, and Indexed then draws
 * the one sprite, or collects it from a worker started by DrawAhead. The caches are mutable and
 * have no lock, so lookups in one library belong on one thread; workers draw in separate libraries
 * through Redraw.
 */
#include "art/ArtLibrary.h"

#include <chrono>

#include "art/ArtNames.h"
#include "art/ArtParts.h"
#include "platform/core/Log.h"

namespace carrom {

const ArtLibrary& ArtLibrary::Get() {
    static const ArtLibrary library = [] {
        ArtLibrary lib = Lazy();
        lib._logs = true;  // the others may be drawn off the main thread
        return lib;
    }();
    return library;
}

// Only queues the families; nothing is drawn yet.
ArtLibrary ArtLibrary::Lazy() {
    ArtLibrary lib;
    // The screens' own pieces first; the board, the costliest, when a board is shown.
    for (Family f :
         {art::AddUi, art::AddIcons, art::AddPieces, art::AddStrikers, art::AddBoard, art::AddRoomThemes})
        lib._pending.push_back({f});
    return lib;
}

ArtLibrary ArtLibrary::Build() {
    ArtLibrary lib = Lazy();
    lib.sprites();
    return lib;
}

bool ArtLibrary::DrawNext() const {
    if (_pending.empty()) return false;
    Pending next = std::move(_pending.front());
    // Taken off the queue before drawing, so a lookup made while the family draws cannot start it
    // again.
    _pending.pop_front();
    DrawPending(std::move(next));
    return true;
}

bool ArtLibrary::DrawFamily(Family family) const {
    for (auto it = _pending.begin(); it != _pending.end(); ++it) {
        if (it->family != family) continue;
        Pending next = std::move(*it);
        // The erase invalidates the iterator, which is why the loop is left right after drawing.
        _pending.erase(it);
        DrawPending(std::move(next));
        return true;
    }
    return false;
}

void ArtLibrary::DrawPending(Pending next) const {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t before = _sprites.size();
    // Drawing fills the library's caches; the sprites already there do not change.
    auto& self = const_cast<ArtLibrary&>(*this);
    next.family(self);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    _buildMs += ms;
    if (_logs) Log::Info("[Art] {} sprites of a family ready in {:.1f} ms", _sprites.size() - before, ms);
}

ArtLibrary::Family ArtLibrary::FamilyOf(std::string_view name) {
    auto starts = [name](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
    // Exact names come before prefixes: "striker_ring" belongs to the pieces and would otherwise
    // match "striker_" further down.
    if (name == art::Board || name == art::BoardSmall) return art::AddBoard;
    if (starts("theme_")) return art::AddRoomThemes;
    if (name == art::StrikerRing || starts("coin_") || starts("queen") || starts("piece_"))
        return art::AddPieces;
    if (starts("striker_")) return art::AddStrikers;
    if (starts("icon_") || starts("avatar_")) return art::AddIcons;
    if (starts("ui_")) return art::AddUi;
    return nullptr;
}

void ArtLibrary::DrawAhead(std::initializer_list<const char*> names) {
    const ArtLibrary& lib = Get();
    // Each drawn again in a library of its own: pure pixel work, nothing shared with the main
    // thread until the sprite is first asked for.
    for (const char* name : names) {
        // Skips names already on a worker and those whose pixels exist. A name not indexed yet
        // still starts, as its family may not have run.
        if (lib._drawingAhead.count(name) || (lib._index.count(name) && !lib._undrawn.count(name))) continue;
        lib._drawingAhead[name] = std::make_shared<std::future<PixelImage>>(
            std::async(std::launch::async, [key = std::string(name)] { return Redraw(key); }));
    }
}

const std::deque<SpriteArt>& ArtLibrary::sprites() const {
    while (DrawNext()) {
    }
    while (!_undrawn.empty()) Indexed(_undrawn.begin()->first);
    return _sprites;
}

void ArtLibrary::AddDrawn(std::string name, float pixelsPerUnit, std::array<int, 4> border, Draw draw) {
    // Add must come first: it erases any _undrawn entry of that name and would drop the draw
    // function if called afterwards.
    Add({name, PixelImage{}, pixelsPerUnit, border});
    _undrawn[std::move(name)] = std::move(draw);
}

void ArtLibrary::Add(SpriteArt sprite) {
    _undrawn.erase(sprite.name);
    // A new name gets the index its sprite is about to take. A known name is replaced in its old
    // slot, and appending to a deque moves no elements, so pointers from Find stay valid.
    auto [it, inserted] = _index.emplace(sprite.name, _sprites.size());
    if (!inserted) {
        _sprites[it->second] = std::move(sprite);
        return;
    }
    _sprites.push_back(std::move(sprite));
}

SpriteArt* ArtLibrary::Indexed(std::string_view name) const {
    // Copied because the view may point into the _undrawn key erased below.
    const std::string key(name);
    const auto it = _index.find(key);
    if (it == _index.end()) return nullptr;
    SpriteArt& s = _sprites[it->second];
    if (auto undrawn = _undrawn.find(key); undrawn != _undrawn.end()) {
        const auto start = std::chrono::steady_clock::now();
        const Draw draw = std::move(undrawn->second);
        _undrawn.erase(undrawn);
        if (auto ahead = _drawingAhead.find(key); ahead != _drawingAhead.end()) {
            // Waits if the worker has not finished, and that wait counts as drawing time.
            s.image = ahead->second->get();
            _drawingAhead.erase(ahead);
        } else {
            s.image = draw();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        _buildMs += ms;
        if (_logs) Log::Info("[Art] {} drawn in {:.1f} ms", key, ms);
    }
    return &s;
}

const SpriteArt* ArtLibrary::Find(std::string_view name) const {
    SpriteArt* s = Indexed(name);
    if (!s) {
        // Tries the name's own family first, then the remaining ones in order until the name turns
        // up.
        if (Family family = FamilyOf(name); family && DrawFamily(family)) s = Indexed(name);
        while (!s && DrawNext()) s = Indexed(name);
        if (!s) return nullptr;
    }
    // A size without pixels is what TakeImage leaves behind, so the picture is drawn anew.
    if (s->image.rgba.empty() && !s->image.empty()) s->image = Redraw(name);
    return s;
}

PixelImage ArtLibrary::TakeImage(std::string_view name) const {
    // Find restores pixels taken earlier, so a second take also gets a full image.
    if (!Find(name)) return {};
    SpriteArt& s = *Indexed(name);
    PixelImage taken = std::move(s.image);
    s.image.width = taken.width;
    s.image.height = taken.height;
    s.image.rgba = {};
    return taken;
}

PixelImage ArtLibrary::Redraw(std::string_view name) {
    // Starts with nothing queued, so a known family is the only one run, and Indexed then draws
    // just the requested sprite if it was deferred. A name outside the scheme costs a whole
    // library.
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
    // Listing the names draws everything still waiting, because sprites() does.
    for (auto& s : sprites()) names.push_back(s.name);
    return names;
}

}  // namespace carrom
