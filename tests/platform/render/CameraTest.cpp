/*
 * Checks the camera's mapping between world and window, the choice of the main camera and the
 * world bounds of sprites. The fixture resets the engine and fixes a 540 x 960 window, on which
 * the expected pixels depend, and a helper builds a camera with a given size, position and turn.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

using namespace carrom;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Screen::Set(540, 960);
    }
    void TearDown() override { Engine::Get().Reset(); }
    Camera* MakeCamera(float size, Vector2 at, float turn, const char* tag = "MainCamera") {
        GameObject* g = GameObject::Create("cam");
        g->tag = tag;
        g->transform().SetPosition({at.x, at.y, -10});
        g->transform().SetEulerZ(turn);
        auto* c = g->AddComponent<Camera>();
        c->orthographicSize = size;
        return c;
    }
};

void ExpectNear(Vector2 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(CameraTest, MapsWorldToWindowPixelsForSizePositionAndTurn) {
    struct Case {
        float size;
        Vector2 at;
        float turn;
        Vector2 world, screen;
    } cases[] = {
        // 960 px high over 2 x 5 units: 96 px per unit; y grows downwards on screen.
        {5, {0, 0}, 0, {0, 0}, {270, 480}},
        {5, {0, 0}, 0, {1, 2}, {270 + 96, 480 - 192}},
        {10, {0, 0}, 0, {1, 0}, {270 + 48, 480}},
        {5, {2, -1}, 0, {2, -1}, {270, 480}},
        // A camera turned a quarter counter-clockwise has world +y on its right.
        {5, {0, 0}, 90, {0, 1}, {270 + 96, 480}},
        {5, {0, 0}, 180, {1, 0}, {270 - 96, 480}},
    };
    for (const Case& c : cases) {
        // Drops the previous case's camera. The window size is not set again, so the expected
        // pixels rely on it surviving the reset.
        Engine::Get().Reset();
        Camera* cam = MakeCamera(c.size, c.at, c.turn);
        SCOPED_TRACE(testing::Message() << "size " << c.size << " turn " << c.turn);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        // The same pair is checked both ways, so the two mappings must be inverses.
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
    }
}

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheFirstEnabled) {
    Camera* first = MakeCamera(5, {}, 0, "");
    EXPECT_EQ(Camera::main(), first);
    Camera* tagged = MakeCamera(5, {}, 0, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    // Deactivating the object and disabling the component each take a camera out of the choice;
    // with none left the result is null.
    tagged->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, SpriteBoundsFollowScaleRotationPivotAndFlip) {
    auto tex = Texture::Solid(200, 100, {255, 255, 255, 255});
    GameObject* g = GameObject::Create("s");
    auto* r = g->AddComponent<SpriteRenderer>();
    // 200 x 100 px at 100 px per unit: 2 x 1 units; pivot at the left edge's middle.
    r->sprite = Sprite::Create(tex, Rect{0, 0, 200, 100}, {0, 0.5f}, 100);
    g->transform().SetPosition({1, 1, 0});
    Bounds b = r->bounds();
    ExpectNear(b.min(), {1, 0.5f});
    ExpectNear(b.max(), {3, 1.5f});
    // The 2 units to the right of x = 1 now lie to its left, from -1 to 1.
    r->flipX = true;  // mirrors about the pivot
    ExpectNear(r->bounds().min(), {-1, 0.5f});
    r->flipX = false;
    // Scaling comes before turning: the sprite becomes 4 x 1 units, then its length runs up from
    // the pivot at (1, 1), giving x from 0.5 to 1.5 and y from 1 to 5.
    g->transform().SetLocalScale({2, 1});
    g->transform().SetEulerZ(90);
    b = r->bounds();
    ExpectNear(b.min(), {0.5f, 1});
    ExpectNear(b.max(), {1.5f, 5});
}

}  // namespace
