/*
 * Checks circle queries against one fixed scene. The fixture builds colliders around the origin,
 * runs a frame and then moves one of them, so queries meet a world that has changed since its last
 * step. Parameterised cases compare the names of the colliders found with an expected set, and two
 * further tests cover a buffer too small for the result and the flag for triggers.
 */
#include "platform/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "PhysicsTestScene.h"

namespace carrom::test {
namespace {

constexpr int kOddLayer = 7;

// Around the origin: shapes that overlap a unit circle there, shapes whose bounding
// boxes do but whose outlines do not, and colliders that are out of the simulation.
class OverlapScene : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        Disc("near", {1, 0}, 0.3f);
        Disc("diagonal", {1, 1}, 0.3f);  // box overlaps, circle 0.11 short
        // Half a side is 0.2, so unturned its top would be at -1.05, outside the unit circle;
        // turned by 45 degrees the corner reaches 0.2 * 1.414 = 0.28 up, to about -0.97.
        GameObject* diamond = GameObject::Create("diamond");
        diamond->transform().SetPosition({0, -1.25f});
        diamond->transform().SetEulerZ(45);  // only the turned corner reaches in
        diamond->AddComponent<BoxCollider2D>()->SetSize({0.4f, 0.4f});
        Disc("pocket", {-0.5f, 0}, 0.2f)->SetTrigger(true);
        Disc("odd layer", {0, 0.5f}, 0.2f)->gameObject()->layer = kOddLayer;
        Disc("disabled", {0.2f, 0.2f}, 0.2f)->SetEnabled(false);
        Disc("inactive", {-0.2f, -0.2f}, 0.2f)->gameObject()->SetActive(false);
        MakeCoin("coin", {0.5f, -0.5f});
        Disc("moved", {5, 5}, 0.3f);
        // Steps the world while "moved" is still at (5, 5), so its later place, 0.94 from the
        // origin, comes from the transform alone.
        Frames(1);
        // Written after the last step: a query must still see it here.
        GameObject::Find("moved")->transform().SetPosition({-0.8f, 0.5f});
    }
    static CircleCollider2D* Disc(const std::string& name, Vector2 at, float radius) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(at);
        auto* c = g->AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        return c;
    }
    static std::set<std::string> Names(std::span<Collider2D*> found) {
        std::set<std::string> names;
        for (Collider2D* c : found) names.insert(c->gameObject()->name());
        return names;
    }
};

struct QueryCase {
    const char* name;
    Vector2 point;
    float radius;
    std::uint32_t mask;
    std::set<std::string> expected;
};
void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

const std::set<std::string> kAroundOrigin = {"near", "diamond", "pocket", "odd layer", "coin", "moved"};

class OverlapCircleQuery : public OverlapScene, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(OverlapCircleQuery, ReturnsExactlyTheOverlappingColliders) {
    const QueryCase& k = GetParam();
    std::array<Collider2D*, 16> found{};
    size_t n = Physics2D::OverlapCircle(k.point, k.radius, found, k.mask);
    ASSERT_LE(n, found.size());
    EXPECT_EQ(Names({found.data(), n}), k.expected);
    // Names form a set, which would hide a collider returned twice; the raw count does not.
    EXPECT_EQ(n, k.expected.size()) << "no collider twice";
}

std::set<std::string> Without(std::set<std::string> s, const std::string& name) {
    s.erase(name);
    return s;
}

// Built at start-up from kAroundOrigin, so it must stay below it: within a file such objects are
// initialised in order of definition.
const QueryCase kQueries[] = {
    {"everything around the origin", {0, 0}, 1, ~0u, kAroundOrigin},
    {"layer left out of the mask", {0, 0}, 1, ~(1u << kOddLayer), Without(kAroundOrigin, "odd layer")},
    {"only the odd layer", {0, 0}, 1, 1u << kOddLayer, {"odd layer"}},
    {"small circle on one disc", {1, 1}, 0.05f, ~0u, {"diagonal"}},
    {"point inside a disc", {1.2f, 0}, 0, ~0u, {"near"}},
    {"empty space", {10, 10}, 1, ~0u, {}},
};
INSTANTIATE_TEST_SUITE_P(Queries, OverlapCircleQuery, ::testing::ValuesIn(kQueries));

TEST_F(OverlapScene, StopsAtTheEndOfTheCallersBuffer) {
    std::array<Collider2D*, 5> storage{};
    // The array's own address serves as a non-null marker that no collider can have; it is only
    // compared, never dereferenced.
    Collider2D* sentinel = reinterpret_cast<Collider2D*>(&storage);
    storage.fill(sentinel);
    // Six colliders overlap but the span covers three of the five slots, so slots 3 and 4 would
    // show a write past its end.
    size_t n = Physics2D::OverlapCircle({0, 0}, 1, std::span<Collider2D*>(storage.data(), 3));
    ASSERT_EQ(n, 3u);
    std::set<std::string> names = Names({storage.data(), 3});
    EXPECT_EQ(names.size(), 3u);
    for (const std::string& name : names) EXPECT_TRUE(kAroundOrigin.count(name)) << name;
    EXPECT_EQ(storage[3], sentinel);
    EXPECT_EQ(storage[4], sentinel);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 1, std::span<Collider2D*>()), 0u);
}

TEST_F(OverlapScene, TriggersCanBeLeftOutOfQueries) {
    Physics2D::queriesHitTriggers = false;
    std::array<Collider2D*, 16> found{};
    size_t n = Physics2D::OverlapCircle({0, 0}, 1, found);
    // The flag is shared by all queries, so it is set back before the check and later tests find
    // it on.
    Physics2D::queriesHitTriggers = true;
    EXPECT_EQ(Names({found.data(), n}), Without(kAroundOrigin, "pocket"));
}

}  // namespace
}  // namespace carrom::test
