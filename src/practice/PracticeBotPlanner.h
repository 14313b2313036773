#pragma once
// PracticeBotPlanner: plans the practice bot's shot (launch point and impulse) from a board snapshot,
// with geometry only, no physics. The bot plays black from the baseline at y = +strikerBaseline.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/BoardVocabulary.h"
#include "platform/core/Math.h"

namespace carrom {

struct PieceSnapshot {
    std::string id;
    Vector2 pos;
    std::string color;  // "white", "black" or "red"
    bool pocketed = false;
};

struct BotQueenContext {
    bool queenPocketed = false;  // off the board for good (covered)
    bool queenPendingCover = false;
    std::string queenPocketedBy{};  // holder's colour
};

struct PlannedShot {
    Vector2 pos;    // launch position on the bot's baseline
    Vector2 force;  // impulse, striker impulse units
};

struct Deflection {
    Vector2 dir;           // where the target coin will move
    Vector2 contact;       // striker centre at contact
    Vector2 approachUnit;  // striker's travel
    float approachDist = 0;
};

// One candidate shot.
struct Cand {
    Vector2 pos;  // launch position
    Vector2 dir;  // unit travel direction of the striker
    float impulse = 0;
    float score = 0;
    std::string targetId;
    int pocketIdx = -1;  // -1 when none
    bool pot = false;    // meant to pocket its target
};

// The last planned shot, for the match's log line.
struct BotChoice {
    std::string targetId;
    int pocketIdx = -1;
    bool pot = false;
    float score = 0;
};

class PracticeBotPlanner {
public:
    static constexpr float COIN_RADIUS = 0.31f;
    static constexpr float STRIKER_RADIUS = 0.45f;
    static constexpr float CONTACT_OFFSET = 0.76f;
    static constexpr float MAX_IMPULSE = 40;
    static constexpr float MIN_IMPULSE = 12;
    // Below this skill (the Easy bot) the aim wanders a further ±CASUAL_AIM_ERROR radians, so
    // it clearly loses to Medium and a careful player beats it (measured by practice_balance).
    static constexpr float CASUAL_SKILL = 0.5f;
    static constexpr float CASUAL_AIM_ERROR = 0.4f;
    static constexpr std::string_view BotColor = PieceColors::Black;
    static constexpr std::string_view OppColor = PieceColors::White;

    // Uniform draws in [0, 1). Plans are repeatable for a given source state.
    using RandomSource = std::function<double()>;

    explicit PracticeBotPlanner(float skill = 0.8f);  // unseeded
    PracticeBotPlanner(float skill, uint32_t seed);
    PracticeBotPlanner(float skill, RandomSource random);

    // --- Set-up -------------------------------------------------------------------------------------
    void SetSkill(float skill);  // clamped to 0..1
    float skill() const { return _skill; }
    // Measured values are kept only when present and positive; pockets only when more than 3.
    void SetBoardGeometry(std::optional<float> coinRadius, std::optional<float> strikerRadius,
                          std::span<const Vector2> pockets, std::optional<float> maxForce,
                          std::optional<float> boardHalf);
    void SetStrikerBaseline(float m);  // |y| of the bot's launch line; ignored unless > 0.5
    void SetSliderReach(float r);      // slider's max x; ignored unless > 0.5
    void SetSnapshot(std::vector<PieceSnapshot> pieces);
    const std::vector<PieceSnapshot>& Snapshot() const { return _pieces; }

    // --- Planning -----------------------------------------------------------------------------------
    PlannedShot Plan(const BotQueenContext& queenCtx);
    const BotChoice& LastChoice() const { return _lastChoice; }
    // The last plan's candidates, best first (empty when it fell back).
    const std::vector<Cand>& LastCandidates() const { return _cands; }
    // The shot for a candidate picked by someone else (the look-ahead bot), with this skill's
    // noise; it becomes the last choice.
    PlannedShot Finish(const Cand& chosen) { return FinalShot(chosen); }

    // --- Board model --------------------------------------------------------------------------------
    float strikerBaseline() const { return _strikerBaseline; }
    float boardHalf() const { return _boardHalf; }
    float coinMaxAbs() const { return _coinMaxAbs; }
    float sliderReach() const { return _sliderReach; }
    float MaxImpulse() const { return _maxForce.value_or(MAX_IMPULSE); }
    float CoinRadius() const { return _coinRadius.value_or(COIN_RADIUS); }
    float ContactOffset() const;
    float WallEdge() const { return _boardHalf - CoinRadius(); }  // farthest a coin centre gets per axis
    // Order (-,-), (+,-), (-,+), (+,+) when derived; a candidate's pocketIdx indexes this list.
    const std::vector<Vector2>& Pockets() const { return _pockets; }

    // --- Geometric measures (all over the pieces on the board) --------------------------------------
    bool PathBlocked(Vector2 a, Vector2 b, float clearance, std::string_view ignoredId = {}) const;
    bool LaunchBlocked(float x, float baselineY) const;
    float NearestPocketDistance(Vector2 p) const;
    std::optional<float> ClearLaunchX(float desiredX, float baselineY, float reach) const;
    Deflection CoinDeflection(Vector2 from, Vector2 coin) const;
    static float AimQuality(Vector2 coin, Vector2 dir, Vector2 pocket);
    float WallPinRisk(Vector2 coin, Vector2 travelDir) const;
    bool CoinAgainstWall(Vector2 coin) const;
    float OpponentCollateralRisk(Vector2 from, Vector2 travelUnit, std::string_view opponentColor) const;
    float StrikerFoulRisk(Vector2 contact, Vector2 travelUnit, std::optional<float> impulse) const;
    float LookaheadAdjustment(std::string_view removedId, float keepTurnLikelihood) const;
    static float BestPotQuality(std::span<const Vector2> coins, float baselineY,
                                std::span<const Vector2> pockets, float reach, float contactOffset,
                                float boardHalf);

    // The launched impulse: skill-scaled noise on angle (draw a, wider below CASUAL_SKILL) and power
    // (draw b), the measured max force, the 9.6 floor, and a forward component of at least 30 % so no
    // shot crawls along the baseline.
    static Vector2 FinalForce(Vector2 dir, float impulse, float skill, float maxImpulse, double a, double b);

private:
    // Per-plan view of the board.
    struct PlanState {
        bool mustCover = false;
        bool queenOnBoard = false;
        bool queenNeedsHandling = false;
        float queenBonus = 0;
        float queenBonusLowCount = 0;
        int ownCount = 0;
        float W = 0;
    };

    void Extent();
    void RefreshPockets();
    void PreparePlan(const BotQueenContext& q);
    void SearchPocketShots(const PieceSnapshot& target);
    void SearchStraightHits(const PieceSnapshot& target);
    float QueenTerm() const;
    bool SkipLastOwnCoin() const;
    float Lookahead(const PieceSnapshot& target, float& cache, float keep) const;
    Cand Choose();
    Cand Fallback() const;
    PlannedShot FinalShot(const Cand& chosen);
    double Draw();

    std::vector<PieceSnapshot> _pieces;        // the snapshot, in the order given
    std::vector<const PieceSnapshot*> _board;  // those not pocketed
    float _strikerBaseline = 4.056f;
    float _boardHalf = 6.13f;
    float _coinMaxAbs = 0;
    float _sliderReach = 3.1f;
    std::vector<Vector2> _customPockets;
    std::vector<Vector2> _pockets;
    std::optional<float> _coinRadius, _strikerRadius, _maxForce, _boardHalfOverride;
    float _skill = 0.8f;
    RandomSource _random;
    BotChoice _lastChoice;

    PlanState _plan;
    std::vector<const PieceSnapshot*> _own, _queens, _targets;
    std::vector<Cand> _cands;
    mutable std::vector<Vector2> _aheadCoins;  // scratch for the lookahead
};

}  // namespace carrom
