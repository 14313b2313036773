// Pocket detection, the fall into a pocket and impact sounds, on the real board.
#include <gtest/gtest.h>

#include "art/SoundLibrary.h"
#include "board/BoardFriction.h"
#include "board/BoardTestScene.h"
#include "board/PocketAnimator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom::test {
namespace {

class Pockets : public BoardScene {
protected:
    void SetUp() override {
        BoardScene::SetUp();
        tokens[0] = BoardScript::OnColorPocketedLocal().Subscribe(
            [this](const PocketEvent& e) { events.push_back(e.color + ":" + e.id); });
        tokens[1] = BoardScript::OnQueenPocketedLocal().Subscribe(
            [this](const PocketEvent& e) { events.push_back(e.color + ":" + e.id); });
        tokens[2] = BoardScript::OnStrikerPocketedLocal().Subscribe([this] { events.push_back("Striker"); });
    }
    void TearDown() override {
        for (Subscription& s : tokens) s.Reset();
        BoardScene::TearDown();
    }
    GameObject* Piece(int i) const { return parts.pieces[i]; }
    // Back on the board as a match controller returns a piece: active, dynamic, still.
    void Return(GameObject* g, Vector2 at) {
        g->SetActive(true);
        g->transform().SetPosition(at);
        auto* rb = g->GetComponent<Rigidbody2D>();
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        rb->SetVelocity({});
    }
    // Sends a body from `from` towards `to` at `speed`.
    void Send(GameObject* g, Vector2 from, Vector2 to, float speed) {
        g->transform().SetPosition(from);
        g->GetComponent<Rigidbody2D>()->SetVelocity((to - from).normalized() * speed);
    }
    size_t HitSounds() const {
        return audio.CountPlays(sound::CoinHitCoin) + audio.CountPlays(sound::CoinHitEdge) +
               audio.CountPlays(sound::StrikerHitEdge);
    }

    Subscription tokens[3];
    std::vector<std::string> events;
};

TEST_F(Pockets, APieceIsCountedOncePerShot) {
    struct Case {
        int piece;
        std::string event;
    } cases[] = {{7, "white:piece_7"}, {8, "black:piece_8"}, {0, "red:piece_0"}};
    auto pockets = BoardLayout::PocketCentres();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        events.clear();
        parts.turn->ClearPocketOrder();
        audio.ClearPlays();
        GameObject* g = Piece(c.piece);
        Send(g, pockets[3] - Vector2{0.9f, 0.9f}, pockets[3], 4);
        ASSERT_TRUE(app->StepUntil([&] { return !g->activeSelf(); }, 2));
        EXPECT_EQ(events, (std::vector<std::string>{c.event}));
        EXPECT_EQ(parts.turn->pocketOrder, (std::vector<std::string>{g->name()}));
        EXPECT_EQ(audio.CountPlays(sound::Pot), 1u);
        EXPECT_EQ(HitSounds(), 0u) << "a pocket's trigger makes no impact sound";

        // Back on the board in the same shot and into another pocket: still counted once.
        Return(g, {});
        Send(g, pockets[0] + Vector2{0.9f, 0.9f}, pockets[0], 4);
        app->StepSeconds(1);
        EXPECT_EQ(events.size(), 1u);
        EXPECT_EQ(parts.turn->pocketOrder.size(), 1u);
        Return(g, BoardLayout::OpeningFormation()[c.piece]);
        app->Step();
    }
}

TEST_F(Pockets, TheStrikerIsAFoulOnlyWhenNotBeingPlaced) {
    StrikerController* striker = parts.striker;
    auto pockets = BoardLayout::PocketCentres();
    parts.turn->playerTurn = true;
    app->Step(2);
    ASSERT_TRUE(parts.turn->isPositioning);
    // Slid over a pocket while placing: no foul.
    striker->transform().SetPosition(pockets[1]);
    app->Step(3);
    EXPECT_FALSE(parts.turn->strikerPocketedThisTurn);
    EXPECT_TRUE(events.empty());

    // A shot into the pocket: one foul and the fall.
    striker->transform().SetPosition({0, -3.05f, 0});
    app->Step(2);
    parts.turn->playerTurn = false;
    striker->GetComponent<Collider2D>()->SetTrigger(false);
    Send(striker->gameObject(), {2.7f, -3.05f}, pockets[1], 5);
    ASSERT_TRUE(app->StepUntil([&] { return parts.turn->strikerPocketedThisTurn; }, 2));
    app->StepSeconds(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"Striker"}));
    EXPECT_TRUE(striker->HiddenAfterPocket());
    EXPECT_EQ(striker->body()->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FALSE(striker->IsPocketing()) << "the fall is over";
    EXPECT_FALSE(striker->GetComponent<SpriteRenderer>()->enabled());
    EXPECT_EQ(audio.CountPlays(sound::Pot), 0u);
}

// As a coin, the striker falls only when its centre passes over the hole; its rim crossing
// the pocket's trigger is not enough.
TEST_F(Pockets, TheStrikerFallsOnlyWhenItsCentrePassesOverTheHole) {
    struct Case {
        float offset;  // of the striker's path from the pocket's centre
        bool falls;
    } cases[] = {{0.5f, false}, {0.3f, true}, {0, true}};
    StrikerController* striker = parts.striker;
    const Vector2 pocket = BoardLayout::PocketCentres()[1];  // bottom right
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        events.clear();
        parts.turn->strikerPocketedThisTurn = false;
        striker->EnterFromKnob();
        app->StepSeconds(0.6);
        parts.turn->playerTurn = false;
        striker->GetComponent<Collider2D>()->SetTrigger(false);
        Vector2 from{2.4f, pocket.y + c.offset};
        Send(striker->gameObject(), from, from + Vector2{1, 0}, 4);
        app->StepSeconds(1.5);
        EXPECT_EQ(parts.turn->strikerPocketedThisTurn, c.falls);
        EXPECT_EQ(striker->HiddenAfterPocket(), c.falls);
        EXPECT_EQ(events, c.falls ? std::vector<std::string>{"Striker"} : std::vector<std::string>{});
    }
}

TEST_F(Pockets, RestoredPieceIsWholeAndStill) {
    GameObject* g = Piece(9);
    auto* anim = g->GetComponent<PocketAnimator>();
    auto* sprite = g->GetComponent<SpriteRenderer>();
    const Color normal = sprite->color;
    auto pockets = BoardLayout::PocketCentres();

    // A second pocketing while the first fall runs hides the piece at once.
    g->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
    anim->Pocket(pockets[2]);
    app->Step(3);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_LT(g->transform().localScale().x, 1.0f);
    anim->Pocket(pockets[2]);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_TRUE(anim->IsPocketing());

    g->SetActive(true);
    EXPECT_FALSE(anim->IsPocketing());
    EXPECT_EQ(g->transform().localScale(), (Vector2{1, 1}));
    EXPECT_EQ(sprite->color, normal);
    for (Collider2D* c : g->GetComponentsInChildren<Collider2D>(true)) EXPECT_TRUE(c->enabled());
    EXPECT_EQ(g->GetComponent<Rigidbody2D>()->velocity(), (Vector2{0, 0}));
}

TEST_F(Pockets, CushionHitsSoundAboveTheMinimumSpeedOnce) {
    struct Case {
        float speed;
        size_t plays;
    } cases[] = {{0.1f, 0}, {0.2f, 1}, {3.0f, 1}};
    GameObject* g = Piece(10);
    auto* rb = g->GetComponent<Rigidbody2D>();
    rb->SetLinearDamping(0);
    parts.friction->deceleration = 0;  // it reaches the cushion at the speed it was given
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        audio.ClearPlays();
        // Just off the left cushion, away from the other pieces.
        Send(g, {-3.80f, 1.5f}, {-5, 1.5f}, c.speed);
        app->StepSeconds(0.6);
        EXPECT_EQ(audio.CountPlays(sound::CoinHitEdge), c.plays);
        EXPECT_EQ(audio.CountPlays(sound::CoinHitCoin), 0u);
        rb->SetVelocity({});
    }
}

TEST_F(Pockets, CoinOnCoinPlaysOnceForBothBodies) {
    GameObject* a = Piece(10);
    GameObject* b = Piece(11);
    b->transform().SetPosition({-1, 2.5f, 0});
    Send(a, {-2.5f, 2.5f}, {-1, 2.5f}, 3);
    app->StepSeconds(0.8);
    EXPECT_EQ(audio.CountPlays(sound::CoinHitCoin), 1u);
}

}  // namespace
}  // namespace carrom::test
