// The shape cache over frames: pictures kept while they are drawn, the room of those no longer
// drawn given to others, and a screen whose shapes do not all fit rasterising nothing frame
// after frame (the ones that fit stay cached, the rest stay on the triangle path).
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/ShapeCache.h"

using namespace carrom;

namespace {

// Panel-sized fills: two pictures fit in the budget, three do not (a fill's picture has a
// 2-pixel border at a feather of 1).
constexpr float kSide = 590;
constexpr std::size_t kPicture = static_cast<std::size_t>(kSide + 4) * static_cast<std::size_t>(kSide + 4);
static_assert(2 * kPicture <= ShapeCache::kPixelBudget && 3 * kPicture > ShapeCache::kPixelBudget);
static_assert(kSide * kSide <= ShapeCache::kLargestShape);

ShapeCache::Shape Panel(std::uint8_t shade) {
    return {kSide, kSide, 24, 1, 0, {shade, shade, shade, 255}, {shade, shade, shade, 255}};
}

// One frame drawing `shapes` in order; how many of them came from the cache.
int Frame(ShapeCache& cache, const std::vector<ShapeCache::Shape>& shapes) {
    cache.BeginFrame();
    int hits = 0;
    for (const auto& s : shapes)
        if (cache.Find(s).texture) ++hits;
    return hits;
}

TEST(ShapeCache, AScreenWhoseShapesDoNotAllFitRasterisesNothingOnceShown) {
    ShapeCache cache;
    const std::vector<ShapeCache::Shape> screen = {Panel(10), Panel(20), Panel(30)};
    Frame(cache, screen);  // each seen once
    EXPECT_EQ(Frame(cache, screen), 2) << "the two that fit are rasterised on the second frame";
    const std::size_t warm = cache.rasterised();
    EXPECT_EQ(warm, 2u);
    for (int f = 0; f < 30; ++f) {
        EXPECT_EQ(Frame(cache, screen), 2) << "frame " << f;
        EXPECT_LE(cache.cachedPixels(), ShapeCache::kPixelBudget);
    }
    EXPECT_EQ(cache.rasterised(), warm) << "a shape still drawn was evicted and drawn into the cache again";
}

TEST(ShapeCache, APictureNoLongerDrawnGivesItsRoomToOneThatDidNotFit) {
    ShapeCache cache;
    const ShapeCache::Shape a = Panel(10), b = Panel(20), c = Panel(30);
    Frame(cache, {a, b, c});
    EXPECT_EQ(Frame(cache, {a, b, c}), 2);
    const auto* cached = cache.Find(b).texture;
    // `a` goes away; after a frame without it, its room is free for `c`.
    Frame(cache, {b, c});
    EXPECT_EQ(Frame(cache, {b, c}), 2);
    EXPECT_EQ(cache.Find(b).texture, cached) << "the picture still drawn is kept";
    EXPECT_EQ(cache.rasterised(), 3u);
}

TEST(ShapeCache, AShapeThatCannotFitEvenThenTakesNoOtherPictureAway) {
    ShapeCache cache;
    const ShapeCache::Shape a = Panel(10), b = Panel(20), c = Panel(30);
    const ShapeCache::Shape badge{90, 90, 12, 1, 0, {200, 0, 0, 255}, {200, 0, 0, 255}};
    static_assert(3 * kPicture - ShapeCache::kPixelBudget > 94 * 94, "evicting the badge makes no room");
    Frame(cache, {badge});
    EXPECT_EQ(Frame(cache, {badge}), 1);
    Frame(cache, {a, b, c});
    EXPECT_EQ(Frame(cache, {a, b, c}), 2);
    Frame(cache, {a, b, c});
    Frame(cache, {a, b, c});
    EXPECT_EQ(cache.rasterised(), 3u);
    EXPECT_EQ(Frame(cache, {badge}), 1) << "the unused badge was kept";
}

}  // namespace
