#pragma once
// ShapeCache: rounded rectangles (fills with a vertical gradient and a soft edge, outlines)
// rasterised once into textures and then drawn as plain copies. The software renderer pays
// per triangle, and a panel's rim is hundreds of them; a copy of a cached picture is a blit.
// Only shapes asked for in two frames running are rasterised, so animated sizes stay on the
// triangle path instead of filling the cache with pictures seen once.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace carrom {

class ShapeCache {
public:
    struct Shape {
        float width = 0, height = 0;  // pixels
        float radius = 0;             // corner radius, pixels
        float feather = 1;            // fills: pixels over which the edge fades
        float stroke = 0;             // > 0: an outline this wide instead of a fill
        Color32 top, bottom;
        bool operator==(const Shape&) const = default;
    };
    struct Hit {
        const Texture* texture = nullptr;
        float offset = 0;  // the picture's top-left lies this far up and left of the shape's
    };

    // Call once per frame; forgets pictures not drawn for a while.
    void BeginFrame();
    // The cached picture of `shape`, or none yet (draw it another way this frame).
    Hit Find(const Shape& shape);

    // Rasterises `shape` as the triangle path draws it; exposed for tests.
    static std::shared_ptr<Texture> Rasterize(const Shape& shape, float& offset);

    std::size_t cachedPixels() const { return _pixels; }
    std::size_t rasterised() const { return _rasterised; }  // pictures drawn into the cache so far

    static constexpr std::size_t kPixelBudget = 1u << 20;      // all pictures together
    static constexpr std::size_t kLargestShape = 600u * 600u;  // bigger shapes are never cached
    static constexpr std::uint64_t kKeepFrames = 120;

private:
    struct Entry {
        Shape shape;
        std::shared_ptr<Texture> texture;  // null while seen only once
        float offset = 0;
        std::uint64_t lastFrame = 0;
    };
    bool Evict(std::size_t need);             // makes room for `need` pixels; false when it cannot
    static float Margin(const Shape& shape);  // the picture's border around the shape, pixels
    static std::size_t PicturePixels(const Shape& shape);

    std::vector<Entry> _entries;
    std::uint64_t _frame = 1;
    std::size_t _pixels = 0;
    std::size_t _rasterised = 0;
};

}  // namespace carrom
