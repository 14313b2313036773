#pragma once
// ArtLibrary: every sprite of the game, drawn procedurally. Consumers look sprites up by name
// (ArtNames.h) and turn the pixels into textures; the pixels per world unit give the size on
// the board (the board sprite spans its 9.14 units exactly). The process-wide library draws a
// family of sprites the first time one of them is asked for (only that family: the names tell
// which), so the boot screen's first frame does not wait for pictures it does not show.
#include <array>
#include <deque>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "art/PixelImage.h"

namespace carrom {

struct SpriteArt {
    std::string name;
    PixelImage image;
    float pixelsPerUnit = 100;  // world size = pixels / pixelsPerUnit; the pivot is the centre
    // Nine-slice borders in pixels: left, top, right, bottom (all 0 for sprites that do not stretch).
    std::array<int, 4> border{0, 0, 0, 0};

    float worldWidth() const { return image.width / pixelsPerUnit; }
};

class ArtLibrary {
public:
    // The process-wide library; each family is drawn on first use.
    static const ArtLibrary& Get();
    // Draws a new library whole (the same pixels every time).
    static ArtLibrary Build();
    // Starts drawing these sprites of the process-wide library on worker threads, so they are
    // ready when a frame first asks for them.
    static void DrawAhead(std::initializer_list<const char*> names);

    // Draws the family that holds `name` if it is still pending (every pending family for a
    // name outside the naming scheme). Pointers stay valid; pixels taken are drawn again.
    const SpriteArt* Find(std::string_view name) const;
    // Moves a sprite's pixels out (to become a texture that keeps the only copy); the sprite
    // keeps its size and settings. Empty for an unknown name.
    PixelImage TakeImage(std::string_view name) const;
    // The pixels of `name` drawn again in a library of their own: the same as the first time.
    static PixelImage Redraw(std::string_view name);
    const PixelImage* Image(std::string_view name) const;
    // Every sprite (draws whatever is still pending; pixels taken stay away).
    const std::deque<SpriteArt>& sprites() const;
    std::vector<std::string> Names() const;
    // Time spent drawing so far, milliseconds.
    double buildMilliseconds() const { return _buildMs; }

    void Add(SpriteArt sprite);
    // A sprite whose pixels are drawn the first time it is asked for (families that show one
    // sprite at a time register theirs this way, so a screen pays only for what it shows).
    using Draw = std::function<PixelImage()>;
    void AddDrawn(std::string name, float pixelsPerUnit, Draw draw) {
        AddDrawn(std::move(name), pixelsPerUnit, {0, 0, 0, 0}, std::move(draw));
    }
    void AddDrawn(std::string name, float pixelsPerUnit, std::array<int, 4> border, Draw draw);

    using Family = void (*)(ArtLibrary&);
    // The family that draws `name`, by the names of ArtNames.h; null outside that scheme.
    static Family FamilyOf(std::string_view name);

private:
    struct Pending {
        Family family;
    };
    static ArtLibrary Lazy();
    // Draws the next pending family; false when none is left.
    bool DrawNext() const;
    // Draws `family` if it is pending; false when it is not.
    bool DrawFamily(Family family) const;
    void DrawPending(Pending next) const;
    // Looks `name` up, drawing its pixels if they were registered undrawn.
    SpriteArt* Indexed(std::string_view name) const;

    mutable std::deque<SpriteArt> _sprites;
    mutable std::unordered_map<std::string, std::size_t> _index;
    mutable std::deque<Pending> _pending;
    mutable std::unordered_map<std::string, Draw> _undrawn;
    // Undrawn sprites already being drawn on a worker.
    mutable std::unordered_map<std::string, std::shared_ptr<std::future<PixelImage>>> _drawingAhead;
    mutable double _buildMs = 0;
    bool _logs = false;  // the process-wide library logs what it draws
};

}  // namespace carrom
