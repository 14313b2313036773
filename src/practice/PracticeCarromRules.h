#pragma once
// PracticeCarromRules: decides the outcome of one settled shot of an offline practice match.
#include <optional>
#include <string>
#include <vector>

#include "board/BoardVocabulary.h"

namespace carrom {

// Everything the rules need to know about a settled shot and the match before it.
struct ShotContext {
    std::vector<PocketEvent> events;  // this shot's pocketed pieces, in pocket order
    bool strikerFoul = false;         // the striker went into a pocket during this shot
    std::string shooterColor{};       // "white" or "black"
    bool queenPendingCover = false;   // pocketed earlier, still waiting for cover
    std::string queenPocketedBy{};    // holder of the pending or covered queen, "" for nobody
    bool queenAlreadyCovered = false;
    std::string shooterSid{};  // compared with queenPocketedBy, copied to winnerSid (the colour in practice)
    int totalWhite = 0, totalBlack = 0;
    int alreadyPocketedWhite = 0, alreadyPocketedBlack = 0;  // before this shot
};

struct ShotDecision {
    bool turnEnds = true;
    bool queenCoveredNow = false;
    bool queenReturnsToCenter = false;
    bool queenPendingAfter = false;      // starts as the context's queenPendingCover
    std::string queenPocketedByAfter{};  // starts as the context's queenPocketedBy
    bool foul = false;
    bool returnOwnCoin = false;  // one of the shooter's pocketed coins goes back on the board
    std::optional<std::string> winnerSid{};
    bool playerLoses = false;
    std::string reason{};

    bool operator==(const ShotDecision&) const = default;
};

// Reason codes of a decision.
namespace ShotReasons {
inline constexpr std::string_view Win = "win";
inline constexpr std::string_view WinBothClearedOwnFirst = "win_both_cleared_own_first";
inline constexpr std::string_view LoseBothClearedOppFirst = "lose_both_cleared_opp_first";
inline constexpr std::string_view LoseBothClearedQueenUnsatisfied = "lose_both_cleared_queen_unsatisfied";
inline constexpr std::string_view LoseOpponentCleared = "lose_opponent_cleared";
inline constexpr std::string_view LoseClearedWithoutQueen = "lose_cleared_without_queen";
inline constexpr std::string_view StrikerFoul = "striker_foul";
inline constexpr std::string_view ExtraTurn = "extra_turn";
inline constexpr std::string_view TurnEnds = "turn_ends";
}  // namespace ShotReasons

class PracticeCarromRules {
public:
    // Pure: reads the context, returns a fresh decision.
    static ShotDecision ResolveShot(const ShotContext& ctx);
};

}  // namespace carrom
