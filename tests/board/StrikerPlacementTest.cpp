// Placing the striker: the slider's mapping, the block check, the position report and the
// glides between turns.
#include <gtest/gtest.h>

#include "board/BoardTestScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Slider.h"

namespace carrom::test {
namespace {

// Sets up the striker before a shot and checks where it stands, how it looks and what is reported.
// Most tests move the slider or put an object near the baseline, step a frame or two so the block
// check runs, then read the striker's blocked flag, its opacity and the ring's colour. SetUp gives
// the player the turn and installs the recorder whose positions list holds the reports. The last
// tests call the park, enter and pocket methods directly.
class Placement : public BoardScene {
protected:
    void SetUp() override {
        BoardScene::SetUp();
        BoardNetLink::Instance = &net;
        parts.turn->playerTurn = true;
        app->Step(2);
    }
    Slider& slider() { return *parts.slider; }
    SpriteRenderer& ring() { return *parts.striker->positionHighlight->GetComponent<SpriteRenderer>(); }
    float strikerAlpha() { return parts.striker->GetComponent<SpriteRenderer>()->color.a; }
    NetRecorder net;
};

TEST_F(Placement, SliderValueIsWorldXTurnedForTeamOne) {
    struct Case {
        int team;
        float value;
        float x;
    } cases[] = {{0, 1, 1}, {0, -2.5f, -2.5f}, {1, 1, -1}, {1, -2.5f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "team " << c.team << " value " << c.value);
        parts.turn->CurrentTeam = c.team;
        parts.striker->SetupForTeam(c.team);
        app->Step(2);
        // The striker's x is read straight after this, with no frame between, so the slider has to
        // move it at once. For team one the sign flips: -2.5 on the slider is 2.5 on the board.
        slider().SetValue(c.value);
        EXPECT_FLOAT_EQ(StrikerAt().x, c.x);
        EXPECT_FLOAT_EQ(StrikerAt().y, c.team == 1 ? 3.05f : -3.05f);
        slider().SetValue(0);
    }
}

TEST_F(Placement, APieceUnderTheStrikerBlocksUntilTheSliderMovesClear) {
    GameObject* coin = parts.pieces[7];
    coin->transform().SetPosition({0.7f, -3.05f, 0});  // its edge 0.39 from the striker's centre
    app->Step();
    EXPECT_TRUE(parts.striker->blocked());
    EXPECT_EQ(ring().color.r, 1);
    EXPECT_EQ(ring().color.g, 0);
    EXPECT_NEAR(strikerAlpha(), 0.4f, 1e-6f);

    // The striker goes to x -1.5, 2.2 from the coin's centre and well out of reach.
    slider().SetValue(-1.5f);
    app->Step();
    EXPECT_FALSE(parts.striker->blocked());
    EXPECT_EQ(ring().color.g, 1);
    EXPECT_NEAR(strikerAlpha(), 1, 1e-6f);
    EXPECT_FLOAT_EQ(coin->transform().position().x, 0.7f) << "a striker being placed pushes nothing";
}

TEST_F(Placement, APieceBlocksExactlyWhenItWouldOverlapTheStriker) {
    // Two circles overlap when their centres are closer than the sum of their radii. The cases
    // stand 0.01 to either side of that limit, both left and right of the striker.
    const float touching = BoardValues::StrikerRadius + BoardValues::CoinRadius;
    GameObject* coin = parts.pieces[7];
    const struct {
        float offset;  // coin centre from the striker's, along the baseline
        bool blocked;
    } cases[] = {{touching - 0.01f, true},
                 {touching + 0.01f, false},
                 {-(touching - 0.01f), true},
                 {-(touching + 0.01f), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        coin->transform().SetPosition({StrikerAt().x + c.offset, -3.05f, 0});
        app->Step();
        EXPECT_EQ(parts.striker->blocked(), c.blocked);
        EXPECT_NEAR(strikerAlpha(), c.blocked ? 0.4f : 1.0f, 1e-6f);
    }
}

TEST_F(Placement, OnlyPiecesBlockNotEveryObjectUnderTheStriker) {
    const struct {
        std::string_view tag;
        bool blocks;
    } cases[] = {{Tags::White, true},  {Tags::Black, true},   {Tags::Queen, true},
                 {Tags::Board, false}, {Tags::Pocket, false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        GameObject* other = GameObject::Create("Other");
        other->tag = std::string(c.tag);
        other->transform().SetPosition({StrikerAt().x + 0.3f, -3.05f, 0});
        // At 0.3 from the striker's centre with radius 0.2, the object spans 0.1 to 0.5 along the
        // baseline and so always overlaps; only the tag differs between cases.
        other->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
        app->Step(2);
        EXPECT_EQ(parts.striker->blocked(), c.blocks);
        GameObject::Destroy(other);
        app->Step(2);
        // Clear again before the next case, so a block seen there can't be left over from this
        // object.
        EXPECT_FALSE(parts.striker->blocked());
    }
}

TEST_F(Placement, TheStrikersOwnAimPartsNeverBlock) {
    for (GameObject* part : {parts.striker->positionHighlight.get(), parts.striker->powerCircle.get()}) {
        GameObject* probe = GameObject::Create("Probe", part);
        // With this tag the probe would count as a piece anywhere else; only its place below the
        // striker's own parts exempts it.
        probe->tag = "White";
        probe->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    }
    parts.striker->powerCircle->SetActive(true);  // shown, as in a scene that keeps it up
    app->Step(2);
    // An inactive part would hide its probe from the check, and the test would pass without
    // proving anything.
    ASSERT_TRUE(parts.striker->positionHighlight->activeSelf());
    EXPECT_FALSE(parts.striker->blocked());
}

TEST_F(Placement, AMovingStrikerIgnoresTheSlider) {
    parts.striker->body()->SetVelocity({0.5f, 0});
    float x = StrikerAt().x;
    // No frame is stepped after the velocity is set, so a change in x could come only from the
    // slider.
    slider().SetValue(2);
    EXPECT_FLOAT_EQ(StrikerAt().x, x);
}

TEST_F(Placement, PositionIsReportedOnceAfterTheSliderRests) {
    for (int i = 0; i < 60; ++i) {
        // The value goes from -2 to 0.95 in steps of 0.05, one each frame, so the wait for rest
        // starts over every time.
        slider().SetValue(-2 + i * 0.05f);
        app->Step();
    }
    EXPECT_TRUE(net.positions.empty()) << "nothing while the slider keeps moving";
    double stopped = Time::time;
    ASSERT_TRUE(app->StepUntil([&] { return !net.positions.empty(); }, 1));
    // The report is due 0.12 s after the last change. Time advances in whole frames, hence the
    // margin of one and a half frames, 0.025 s.
    EXPECT_NEAR(Time::time - stopped, 0.12, 1.5 / 60);
    // A further second at rest shows that the report isn't repeated.
    app->StepSeconds(1);
    ASSERT_EQ(net.positions.size(), 1u);
    EXPECT_FLOAT_EQ(net.positions[0].x, StrikerAt().x);
    EXPECT_FLOAT_EQ(net.positions[0].y, -3.05f);
}

TEST_F(Placement, EnteringDuringAParkEndsOnTheBaselineAtFullOpacity) {
    parts.turn->playerTurn = false;  // the turn passed
    parts.striker->ParkAtKnob();
    // Five frames leave the park half done, which the lowered opacity confirms; the entry
    // therefore has to take over from a running glide.
    app->Step(5);
    EXPECT_LT(strikerAlpha(), 1);
    parts.turn->playerTurn = true;
    parts.striker->EnterFromKnob();
    EXPECT_TRUE(parts.striker->entering());
    // Long enough for the rest of the park to show if it were still running: it would leave the
    // striker faded, hidden or off the baseline.
    app->StepSeconds(0.5);
    EXPECT_TRUE(parts.striker->gameObject()->activeSelf());
    EXPECT_FALSE(parts.striker->entering());
    EXPECT_EQ(StrikerAt(), (Vector2{0, -3.05f}));
    EXPECT_EQ(strikerAlpha(), 1);
}

TEST_F(Placement, PocketingAnInactiveStrikerOnlyHidesIt) {
    parts.striker->gameObject()->SetActive(false);
    parts.striker->HidePocketed({3.83f, -3.83f});
    // With its object inactive no pocketing animation runs: the striker goes straight to the
    // hidden state with its renderer off.
    EXPECT_FALSE(parts.striker->IsPocketing());
    EXPECT_TRUE(parts.striker->HiddenAfterPocket());
    EXPECT_FALSE(parts.striker->GetComponent<SpriteRenderer>()->enabled());
}

}  // namespace
}  // namespace carrom::test
