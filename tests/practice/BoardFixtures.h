#pragma once
// Board snapshots for planner tests and benchmarks: the opening layout and the practice board's geometry.
#include <cmath>
#include <random>
#include <vector>

#include "board/BoardVocabulary.h"
#include "practice/PracticeBotPlanner.h"

namespace carrom::fixtures {

inline constexpr float kCoinR = 0.31f;
inline constexpr float kStrikerR = 0.45f;
inline constexpr float kPocket = 3.83f;
inline constexpr float kBaseline = 3.05f;
inline constexpr float kSliderMax = 2.7f;   // the planner keeps 2.65
inline constexpr float kBoardHalf = 4.15f;  // inner faces of the cushions
inline constexpr float kMaxForce = 30;

inline std::vector<Vector2> BoardPockets() {
    return {{-kPocket, -kPocket}, {kPocket, -kPocket}, {-kPocket, kPocket}, {kPocket, kPocket}};
}

// The practice board as the match measures it: radii, corner pockets, max force, baseline and slider.
inline void ConfigureBoard(PracticeBotPlanner& planner) {
    const auto pockets = BoardPockets();
    planner.SetBoardGeometry(kCoinR, kStrikerR, pockets, kMaxForce, kBoardHalf);
    planner.SetStrikerBaseline(kBaseline);
    planner.SetSliderReach(kSliderMax);
}

inline PieceSnapshot Piece(int n, std::string_view color, Vector2 pos, bool pocketed = false) {
    return {PieceId(n), pos, std::string(color), pocketed};
}

// Queen at the centre, six coins touching it, twelve around them; colours alternate.
inline std::vector<PieceSnapshot> OpeningLayout() {
    std::vector<PieceSnapshot> pieces{Piece(0, PieceColors::Red, {0, 0})};
    const float pi = 3.14159265f;
    int n = 1;
    auto ring = [&](float radius, float offsetDeg) {
        for (int i = 0; i < 6; ++i) {
            const float a = (60.0f * i + offsetDeg) * pi / 180;
            const auto color = n % 2 ? PieceColors::White : PieceColors::Black;
            pieces.push_back(Piece(n, color, {radius * std::cos(a), radius * std::sin(a)}));
            ++n;
        }
    };
    ring(2 * kCoinR, 90);
    ring(4 * kCoinR, 90);
    ring(2 * kCoinR * std::sqrt(3.0f), 120);
    return pieces;
}

// A random legal position: 1..19 pieces apart from each other, inside the cushions, off the pockets.
inline std::vector<PieceSnapshot> RandomBoard(std::mt19937& rng) {
    std::uniform_real_distribution<float> coord(-(kBoardHalf - kCoinR), kBoardHalf - kCoinR);
    std::uniform_int_distribution<int> count(1, 19), colour(0, 2);
    const int target = count(rng);
    std::vector<PieceSnapshot> pieces;
    for (int tries = 0; tries < 2000 && static_cast<int>(pieces.size()) < target; ++tries) {
        const Vector2 p{coord(rng), coord(rng)};
        bool free = true;
        for (const auto& q : pieces) free = free && Vector2::Distance(p, q.pos) >= 2 * kCoinR;
        for (Vector2 pocket : BoardPockets()) free = free && Vector2::Distance(p, pocket) > 0.5f;
        if (!free) continue;
        const int c = colour(rng);
        // Only the first piece may be the queen, so "piece_0" stays the queen's identifier.
        const auto color = c == 0 && pieces.empty() ? PieceColors::Red
                           : c == 1                 ? PieceColors::White
                                                    : PieceColors::Black;
        const int n = color == PieceColors::Red ? 0 : static_cast<int>(pieces.size()) + 1;
        pieces.push_back(Piece(n, color, p));
    }
    return pieces;
}

}  // namespace carrom::fixtures
