/*
 * Checks conversion between local and world coordinates under a parent, and the version number
 * that changes with it. Each test starts and ends with an engine reset, and the raw pointers from
 * Create are never deleted here.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace carrom;

TEST(TransformTest, WorldAndLocalAgreeThroughRotatedScaledParents) {
    Engine::Get().Reset();
    auto* board = GameObject::Create("board");
    board->transform().SetLocalPosition({1, 2, 0});
    board->transform().SetLocalEulerZ(180);
    board->transform().SetLocalScale({2, 2});
    auto* piece = GameObject::Create("piece", board);
    piece->transform().SetLocalPosition({1, 0, 0});
    // Scale 2 turns local (1, 0) into (2, 0), the 180 degree turn makes that (-2, 0), and adding
    // the board's (1, 2) gives (-1, 2).
    Vector3 w = piece->transform().position();
    EXPECT_NEAR(w.x, -1, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    piece->transform().SetPosition({3, 4, 0});
    Vector3 back = piece->transform().position();
    EXPECT_NEAR(back.x, 3, 1e-5);
    EXPECT_NEAR(back.y, 4, 1e-5);
    EXPECT_NEAR(piece->transform().lossyScale().x, 2, 1e-6);

    // Reparenting keeps the world position and changes the version seen by physics.
    auto before = piece->transform().version();
    piece->transform().SetParent(nullptr);
    EXPECT_NEAR(piece->transform().position().x, 3, 1e-5);
    EXPECT_NE(piece->transform().version(), before);
    Engine::Get().Reset();
}

TEST(TransformTest, ParentMoveChangesChildVersion) {
    Engine::Get().Reset();
    auto* p = GameObject::Create("p");
    auto* c = GameObject::Create("c", p);
    // The child's own local values stay untouched below, so a version that counted only local
    // writes would miss the move.
    auto v = c->transform().version();
    p->transform().SetLocalPosition({0, 1, 0});
    EXPECT_NE(c->transform().version(), v);
    Engine::Get().Reset();
}
