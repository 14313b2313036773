// The dotted aim line, the camera's fit and turn, and the opponent's ghost striker.
#include <gtest/gtest.h>

#include <cmath>

#include "art/ArtSpriteSource.h"
#include "board/AimLineDots.h"
#include "board/BoardTestScene.h"
#include "board/OpponentStrikerView.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/ArtSprites.h"

namespace carrom::test {
namespace {

TEST(AimLine, DotCountsFollowThePullAndTheCap) {
    // The engine is shared by the whole test program, so it is reset before the objects are made
    // and again at the end.
    Engine::Get().Reset();
    InstallArtSprites();
    auto* line = GameObject::Create("AimLine")->AddComponent<AimLineDots>();
    line->dotSprite = ArtSprites::Get("ui_aim_dot");
    struct Case {
        const char* name;
        Vector2 dir;
        float back;
        int maxDots;
        int shown;
    } cases[] = {
        // Length 1 + 4 x 1.5 / 3 = 3: four back dots and floor((3 - 0.3) / 0.4) + 1 = 7 ahead.
        {"pull 1.5 with back dots", {0, 1.5f}, 0.75f, 40, 11},
        {"no back length", {0, 1.5f}, 0, 40, 7},
        {"full pull: length 5", {3, 0}, 0, 40, 12},
        {"capped", {0, 1.5f}, 0.75f, 6, 6},
        {"no direction", {0, 0.00005f}, 0.75f, 40, 0},
    };
    // The full pull of 3 has length 1 + 4 x 3 / 3 = 5, so floor(4.7 / 0.4) + 1 = 12 dots. The cap
    // counts back dots too, cutting 11 to 6. A pull of 0.00005 shows nothing, not even the back
    // dots.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line->maxDots = c.maxDots;
        line->Show({1, 2}, c.dir, c.back);
        EXPECT_EQ(line->VisibleDots(), c.shown);
    }
    // The first back dot sits on the power circle's edge, the first forward one 0.3 ahead.
    line->maxDots = 40;
    // The pool is filled with the back dots first: entries 0 to 3 lie behind the start, and entry
    // 4 is the first one ahead.
    line->Show({1, 2}, {0, 1.5f}, 0.75f);
    EXPECT_NEAR(line->pool()[0]->transform().position().y, 2 - 0.75f, 1e-5f);
    EXPECT_NEAR(line->pool()[4]->transform().position().y, 2 + 0.3f, 1e-5f);
    // Forward dots shrink with their share of the length: 0.3 of 3 gives 1 - 0.6 x 0.1 = 0.94.
    EXPECT_NEAR(line->pool()[4]->transform().localScale().x, 1 - 0.6f * (0.3f / 3), 1e-5f);

    // Near a cushion the line stops at the playing surface, ahead and behind alike.
    line->clipHalfSize = 4.15f;
    struct Clip {
        const char* name;
        Vector2 start, dir;
        int shown;
    } clips[] = {
        {"ahead: one dot before the cushion", {3.5f, -3}, {1.5f, 0}, 4 + 1},
        {"behind: the pull-back dots past the top cushion", {0, 3.7f}, {0, -1.5f}, 2 + 7},
    };
    // Ahead from x 3.5 the dots fall at 3.8 and 4.2, and 4.2 is past 4.15, so one stays beside the
    // four back dots. In the second case the pull points down, so the back dots run up from y 3.7
    // and two of the four are cut.
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        line->Show(c.start, c.dir, 0.75f);
        EXPECT_EQ(line->VisibleDots(), c.shown);
        // Pooled dots that are not in use stay in the list, so only the active ones have to lie on
        // the surface.
        for (const auto& dot : line->pool())
            if (dot->activeSelf()) {
                EXPECT_LE(std::fabs(dot->transform().position().x), 4.15f);
                EXPECT_LE(std::fabs(dot->transform().position().y), 4.15f);
            }
    }
    line->gameObject()->SetActive(false);
    EXPECT_EQ(line->VisibleDots(), 0);
    Engine::Get().Reset();
}

TEST(Camera, FitsTheBoardWidthAndTurnsForTeamOne) {
    Engine::Get().Reset();
    InstallArtSprites();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    GameObject* board = GameObject::Create("Board");
    auto* sprite = board->AddComponent<SpriteRenderer>();
    sprite->sprite = ArtSprites::Get("board");
    auto* script = cam->AddComponent<CameraScript>();
    script->boardSprite = sprite;
    script->turn = GameObject::Create("Turn")->AddComponent<BoardTurnState>();
    Screen::Set(1080, 2400);
    Engine::Get().Frame(1.0 / 60);
    EXPECT_FALSE(script->IsFlipped());
    // The size is half the visible height: 1080 / 2400 is an aspect of 0.45, and 9.14 / 0.9 =
    // 10.16 makes the visible width 9.14.
    EXPECT_NEAR(camera->orthographicSize, 9.14f / (2 * 0.45f), 0.01f);
    EXPECT_NEAR(cam->transform().position().y, 1.22f, 1e-5f);

    Screen::Set(2400, 1080);  // the device turned: refit on the next frame
    Engine::Get().Frame(1.0 / 60);
    // Landscape still fits the width: the aspect is 2.22 and the size about 2.06.
    EXPECT_NEAR(camera->orthographicSize, 9.14f / (2 * 2400.0f / 1080), 0.01f);

    struct Case {
        bool contentFlip;
        bool mirrored;
    } cases[] = {{true, true}, {false, false}};
    // SetTeam acts at once, without a frame in between. Mirroring the sprite on both axes equals a
    // half turn, so with the content flip on, the board picture looks the same to team one as to
    // team zero.
    for (const Case& c : cases) {
        script->contentFlipEnabled = c.contentFlip;
        script->SetTeam(1);
        // The half turn may be reported as 180 or -180.
        EXPECT_NEAR(std::fabs(cam->transform().eulerZ()), 180, 1e-3f);
        EXPECT_NEAR(cam->transform().position().y, -1.22f, 1e-5f);
        EXPECT_EQ(sprite->flipX && sprite->flipY, c.mirrored);
        script->SetTeam(0);
    }
    // Leaves a portrait screen behind, so that later tests do not start with this one's landscape
    // size.
    Screen::Set(540, 960);
    Engine::Get().Reset();
}

// Starts with the ghost shown and at rest at (0, 3.05), so each case measures motion from a known
// place.
class Ghost : public BoardScene {
protected:
    void SetUp() override {
        BoardScene::SetUp();
        parts.ghost->SetActive(true);
        view = parts.ghost->GetComponent<OpponentStrikerView>();
        parts.ghost->transform().SetPosition({0, 3.05f, 0});
        app->Step();
    }
    bool DragLoopPlays() const { return audio.FindVoice("striker_drag_loop") != nullptr; }
    OpponentStrikerView* view = nullptr;
};

TEST_F(Ghost, FollowsItsTargetSmoothlyWithTheDragSound) {
    view->BeginPositioning({1, 3.05f});
    app->Step();
    float covered = parts.ghost->transform().position().x;   // of 1 unit
    EXPECT_NEAR(covered, 1 - std::exp(-10.0f / 60), 1e-3f);  // about 15.4 %
    EXPECT_TRUE(DragLoopPlays());
    EXPECT_TRUE(parts.ghost->GetComponentInChildren<SpriteRenderer>()->enabled());
    EXPECT_FALSE(parts.striker->gameObject()->activeSelf()) << "the real striker hides while the ghost shows";

    // At a rate of 10 per second, 1.5 s leaves e^-15 of the unit, about 0.0000003.
    app->StepSeconds(1.5);  // arrived: no more motion
    EXPECT_FALSE(DragLoopPlays());
    view->SetAim({1, 3.05f}, {0, -0.005f}, true);
    app->Step();
    EXPECT_TRUE(view->powerCircle->activeSelf());
    EXPECT_FALSE(view->aimArrow->activeSelf()) << "too short for an arrow";
    EXPECT_EQ(view->aimLine->VisibleDots(), 0);
}

TEST_F(Ghost, ACoinUnderTheGhostTurnsItsRingRed) {
    // The ghost already stands on its target, so only the coin 0.5 to its side can block it.
    parts.pieces[8]->transform().SetPosition({0.5f, 3.05f, 0});
    view->BeginPositioning({0, 3.05f});
    app->Step(2);
    EXPECT_TRUE(view->blocked());
    auto* ring = view->positionRing->GetComponent<SpriteRenderer>();
    // Red is read here as a ring with no green left.
    EXPECT_EQ(ring->color.g, 0);
    EXPECT_NEAR(parts.ghost->GetComponent<SpriteRenderer>()->color.a, 0.4f, 1e-6f);
}

}  // namespace
}  // namespace carrom::test
