/*
 * Chooses one shot for Black, launched from the baseline at positive y, from a snapshot of the
 * board. The setters and SetSnapshot keep the derived board size, pockets and list of coins in
 * play in step, so they come before Plan. Plan selects target coins, gathers scored candidates
 * from two searches, draws one of the best or takes a fallback when there are none, and then adds
 * aim and power error according to skill. Risks lower a score and, past a limit, rule a shot out.
 * The working lists are members, so one planner cannot run two plans at the same time.
 */
#include "practice/PracticeBotPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace carrom {

namespace {

constexpr float kTiny = 0.000001f;
constexpr float kLaunchClearance = 0.76f;  // fixed, even with measured radii
constexpr float kLaunchStep = 0.248f;      // spacing of the clear-launch search
// The least distance a coin's centre may have from the striker's path; kCoinClearance is the same
// for the path of the target coin.
constexpr float kStrikerClearance = 0.6205f;
constexpr float kCoinClearance = 0.434f;
constexpr float kMinTravelY = 0.15f;  // flatter shots would run along the baseline
constexpr float kCollateralWidth = 1.52f;
constexpr float kFoulRadius = 1.225f;
constexpr float kImpulseFloor = 9.6f;

float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}  // + for 0
// Distance for division, 1 when the two points coincide.
float SafeLength(Vector2 v) {
    float d = v.magnitude();
    return d < kTiny ? 1.0f : d;
}
// A vertical step of at least 1 towards the target, so short or level targets still get a forward shot.
float ForwardDy(float dy) {
    return std::fabs(dy) < 1 ? (dy > 0 ? 1.0f : -1.0f) : dy;
}
// Grows with the travel as a share of the board width W and levels off at 40. With W = 8, a travel
// of 2 gives 27.4 + 0.25 * 32.76 = 35.59, and from about 3.08 on the result is 40.
float PotImpulse(float travel, float W) {
    return std::max(27.4f, std::min(40.0f, 27.4f + travel / W * 12.6f * 2.6f));
}

// Dividing the 32-bit output by 2^32 gives values from 0 up to but not including 1, the range Draw
// expects.
PracticeBotPlanner::RandomSource MakeSeeded(uint32_t seed) {
    return [gen = std::mt19937(seed)]() mutable { return gen() * (1.0 / 4294967296.0); };
}

}  // namespace

PracticeBotPlanner::PracticeBotPlanner(float skill) : PracticeBotPlanner(skill, std::random_device{}()) {}

PracticeBotPlanner::PracticeBotPlanner(float skill, uint32_t seed)
    : PracticeBotPlanner(skill, MakeSeeded(seed)) {}

PracticeBotPlanner::PracticeBotPlanner(float skill, RandomSource random) : _random(std::move(random)) {
    // An empty function cannot be called, so it is replaced by a generator with a random seed.
    if (!_random) _random = MakeSeeded(std::random_device{}());
    SetSkill(skill);
    RefreshPockets();
}

// ---------------------------------------------------------------------------------------------------
// Set-up

void PracticeBotPlanner::SetSkill(float skill) {
    // Clamping would let NaN through into the window and weights of Choose, so it becomes 0.8
    // instead.
    _skill = std::isnan(skill) ? 0.8f : Clamp(skill, 0, 1);
}

// Missing or non-positive measurements leave the earlier values in place, and fewer than four
// pockets are ignored, so a partly measured scene still gives a usable board.
void PracticeBotPlanner::SetBoardGeometry(std::optional<float> coinRadius, std::optional<float> strikerRadius,
                                          std::span<const Vector2> pockets, std::optional<float> maxForce,
                                          std::optional<float> boardHalf) {
    auto positive = [](std::optional<float> v) { return v && *v > 0; };
    if (positive(coinRadius)) _coinRadius = coinRadius;
    if (positive(strikerRadius)) _strikerRadius = strikerRadius;
    if (positive(maxForce)) _maxForce = maxForce;
    if (positive(boardHalf)) {
        _boardHalfOverride = boardHalf;
        _boardHalf = *boardHalf;
    }
    if (pockets.size() > 3) _customPockets.assign(pockets.begin(), pockets.end());
    RefreshPockets();
}

void PracticeBotPlanner::SetStrikerBaseline(float m) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(m > 0.5f) || !std::isfinite(m)) return;
    _strikerBaseline = m;
    // A measured half-size wins; otherwise the board must hold both the baseline and the outermost
    // coin plus 0.5.
    _boardHalf = _boardHalfOverride ? *_boardHalfOverride : std::max(m, _coinMaxAbs + 0.5f);
    RefreshPockets();
}

void PracticeBotPlanner::SetSliderReach(float r) {
    if (!(r > 0.5f) || !std::isfinite(r)) return;
    // Stays 0.05 inside the slider's end but never goes under 0.5: 2.0 becomes 1.95, and 0.52
    // becomes 0.5.
    _sliderReach = std::max(0.5f, r - 0.05f);
}

void PracticeBotPlanner::SetSnapshot(std::vector<PieceSnapshot> pieces) {
    _pieces.clear();
    _pieces.reserve(pieces.size());
    for (auto& p : pieces) {
        // A repeated id replaces the earlier entry in its place, so a piece is not counted twice
        // and the order, which decides ties later, stays the same.
        auto same = std::find_if(_pieces.begin(), _pieces.end(), [&](const auto& q) { return q.id == p.id; });
        if (same != _pieces.end())
            *same = std::move(p);
        else
            _pieces.push_back(std::move(p));
    }
    // _board holds pointers into _pieces, so it is filled only once _pieces has stopped growing.
    // The pointers last until the next snapshot.
    _board.clear();
    for (const auto& p : _pieces)
        if (!p.pocketed) _board.push_back(&p);
    Extent();
}

float PracticeBotPlanner::ContactOffset() const {
    // Both radii must be measured; one alone would mix real and assumed sizes.
    return _coinRadius && _strikerRadius ? *_coinRadius + *_strikerRadius : CONTACT_OFFSET;
}

void PracticeBotPlanner::Extent() {
    float m = 0;
    for (const auto* p : _board) {
        if (std::isfinite(p->pos.x)) m = std::max(m, std::fabs(p->pos.x));
        if (std::isfinite(p->pos.y)) m = std::max(m, std::fabs(p->pos.y));
    }
    // With no coin in play there is nothing to measure, and the earlier size stands.
    if (m <= 0) return;
    _coinMaxAbs = m;
    _boardHalf = _boardHalfOverride ? *_boardHalfOverride : std::max(_strikerBaseline, m + 0.5f);
    RefreshPockets();
}

void PracticeBotPlanner::RefreshPockets() {
    if (_customPockets.size() >= 4) {
        _pockets = _customPockets;
        return;
    }
    // Without measured pockets the four corners are estimated: a half-size of 4 puts them at 3.48
    // on each axis.
    const float p = 0.87f * _boardHalf;
    _pockets = {{-p, -p}, {p, -p}, {-p, p}, {p, p}};
}

// ---------------------------------------------------------------------------------------------------
// Geometric measures

bool PracticeBotPlanner::PathBlocked(Vector2 a, Vector2 b, float clearance,
                                     std::string_view ignoredId) const {
    const float d = SafeLength(b - a);
    const Vector2 u = (b - a) / d;
    for (const auto* p : _board) {
        if (!ignoredId.empty() && p->id == ignoredId) continue;
        const float t = Vector2::Dot(u, p->pos - a);
        // Only coins whose projection falls strictly between the two ends count, so one behind the
        // start or past the end does not block.
        if (t <= 0 || t >= d) continue;
        if (Vector2::Distance(p->pos, a + u * t) < clearance) return true;
    }
    return false;
}

bool PracticeBotPlanner::LaunchBlocked(float x, float baselineY) const {
    const Vector2 at{x, baselineY};
    for (const auto* p : _board)
        if (Vector2::Distance(p->pos, at) < kLaunchClearance) return true;
    return false;
}

float PracticeBotPlanner::NearestPocketDistance(Vector2 p) const {
    float best = std::numeric_limits<float>::infinity();
    for (Vector2 pocket : _pockets) best = std::min(best, Vector2::Distance(p, pocket));
    return best;
}

// Tries the wished point first, then steps outwards, left before right: from 0 the order is 0,
// -0.248, 0.248, -0.496 and so on. Returns nullopt when no tested point in reach is clear.
std::optional<float> PracticeBotPlanner::ClearLaunchX(float desiredX, float baselineY, float reach) const {
    // The returned point is always inside the slider range, so the one tested is the clamped one.
    const float x0 = Clamp(desiredX, -reach, reach);
    if (!LaunchBlocked(x0, baselineY)) return x0;
    for (int k = 1;; ++k) {
        const float a = kLaunchStep * k;
        // Two reaches is the full width of the slider, enough to get from one end to the other.
        if (a > 2 * reach) break;
        for (float x : {desiredX - a, desiredX + a}) {
            if (x < -reach || x > reach) continue;
            if (!LaunchBlocked(x, baselineY)) return x;
        }
    }
    return std::nullopt;
}

// Describes a full hit, with the striker aimed at the coin's centre. The contact point is the
// striker's centre on touching, one contact offset short of the coin, and the coin leaves along
// the line of approach.
Deflection PracticeBotPlanner::CoinDeflection(Vector2 from, Vector2 coin) const {
    Deflection d;
    d.approachDist = SafeLength(coin - from);
    d.approachUnit = (coin - from) / d.approachDist;
    d.contact = coin - d.approachUnit * ContactOffset();
    d.dir = (coin - d.contact).normalized();
    return d;
}

// The cosine of the angle between the coin's travel and the way to the pocket: 1 is straight at
// it, and 0 covers a right angle or more.
float PracticeBotPlanner::AimQuality(Vector2 coin, Vector2 dir, Vector2 pocket) {
    return std::max(0.0f, Vector2::Dot(dir, (pocket - coin).normalized()));
}

// Rises as the coin gets nearer a wall and heads more directly into it. A coin half the margin
// away and moving straight at the wall gives 1 * (1 - 0.5) = 0.5; one moving along or away from it
// gives 0.
float PracticeBotPlanner::WallPinRisk(Vector2 coin, Vector2 travelDir) const {
    const float edge = WallEdge();
    const float margin = 1.4f * CoinRadius();
    // (distance to the wall line, travel component toward it) for right, left, top, bottom.
    const std::pair<float, float> walls[] = {{edge - coin.x, travelDir.x},
                                             {edge + coin.x, -travelDir.x},
                                             {edge - coin.y, travelDir.y},
                                             {edge + coin.y, -travelDir.y}};
    float risk = 0;
    for (auto [dist, toward] : walls)
        if (dist < margin && toward > 0) risk = std::max(risk, toward * (1 - dist / margin));
    return std::min(1.0f, risk);
}

// Uses the same margin as WallPinRisk but ignores the direction of travel.
bool PracticeBotPlanner::CoinAgainstWall(Vector2 coin) const {
    const float edge = WallEdge();
    const float margin = 1.4f * CoinRadius();
    return edge - std::fabs(coin.x) < margin || edge - std::fabs(coin.y) < margin;
}

float PracticeBotPlanner::OpponentCollateralRisk(Vector2 from, Vector2 travelUnit,
                                                 std::string_view opponentColor) const {
    const float length = 2.2f * _boardHalf;
    float risk = 0;
    for (const auto* p : _board) {
        if (p->color != opponentColor) continue;
        const float t = Vector2::Dot(travelUnit, p->pos - from);
        // Coins behind the start or further than 2.2 half-boards along the path are left out.
        if (!(t > 0 && t <= length)) continue;
        const float dist = Vector2::Distance(p->pos, from + travelUnit * t);
        if (dist > kCollateralWidth) continue;
        // This is 0 for a coin on the path and 1 at the edge of the corridor, hence the 1 -
        // closeness below.
        const float closeness = dist / kCollateralWidth;
        // An opponent coin near a pocket matters more, as a touch could drop it. At 0.4
        // half-boards from the pocket the factor is 0.5; with the coin 0.76 off the path the risk
        // is 0.5 * 0.5 = 0.25. Far from pockets the factor stays at 0.35.
        const float pocketFactor =
            std::max(0.35f, 1 - std::min(1.0f, NearestPocketDistance(p->pos) / (0.8f * _boardHalf)));
        risk = std::max(risk, (1 - closeness) * pocketFactor);
    }
    return risk;
}

float PracticeBotPlanner::StrikerFoulRisk(Vector2 contact, Vector2 travelUnit,
                                          std::optional<float> impulse) const {
    // How far the striker is assumed to run on after contact. This default equals the formula
    // below at an impulse of 24: (6 * 0.6 + 2) * 0.31 = 1.736.
    float run = 1.736f;
    if (impulse) {
        const float s = std::max(0.3f, std::min(1.0f, *impulse / 40));
        run = (6 * s + 2) * 0.31f;
    }
    float nearest = std::numeric_limits<float>::infinity();
    // Sampling three points along the run catches a pocket the striker would pass as well as one
    // it would stop at.
    for (float k : {0.5f, 0.75f, 1.0f})
        nearest = std::min(nearest, NearestPocketDistance(contact + travelUnit * (run * k)));
    if (nearest > kFoulRadius) return 0;
    // A closest approach of 0.49 gives 1 - 0.4 = 0.6, the highest value the pot searches still
    // accept.
    return 1 - std::min(1.0f, nearest / kFoulRadius);
}

float PracticeBotPlanner::BestPotQuality(std::span<const Vector2> coins, float baselineY,
                                         std::span<const Vector2> pockets, float reach, float contactOffset,
                                         float boardHalf) {
    // Pockets nearer than this, 0.6 half-boards, raise the quality. A hit of 0.8 with the pocket
    // at half that distance gives 0.8 * 0.75 = 0.6. Blocked paths are not considered, so the
    // result is only a rough measure from 0 to 1.
    const float nearScale = 2 * boardHalf * 0.3f;
    float best = 0;
    for (Vector2 coin : coins) {
        for (Vector2 pocket : pockets) {
            const float f = SafeLength(pocket - coin);
            const Vector2 u = (pocket - coin) / f;
            const Vector2 ghost = coin - u * contactOffset;
            const Vector2 launch{Clamp(ghost.x, -reach, reach), baselineY};
            const float q = Vector2::Dot(u, (ghost - launch).normalized());
            if (q <= 0) continue;
            const float h = f < nearScale ? 1 - f / nearScale : 0;
            best = std::max(best, q * (0.5f + 0.5f * h));
        }
    }
    return best;
}

// Values the position left once the target is gone, as 0 to 10 points. The coins stay where they
// are now; their movement from the shot is not foreseen.
float PracticeBotPlanner::LookaheadAdjustment(std::string_view removedId, float keepTurnLikelihood) const {
    _aheadCoins.clear();
    for (const auto* p : _board)
        if (p->color == BotColor && p->id != removedId) _aheadCoins.push_back(p->pos);
    return BestPotQuality(_aheadCoins, _strikerBaseline, _pockets, _sliderReach, ContactOffset(),
                          _boardHalf) *
           10 * std::max(0.0f, keepTurnLikelihood);
}

// The follow-up quality depends only on the target, so it is measured once per target.
float PracticeBotPlanner::Lookahead(const PieceSnapshot& target, float& cache, float keep) const {
    // A quality is never negative, so the callers' starting value of -1 marks the cache as empty.
    if (cache < 0) cache = LookaheadAdjustment(target.id, 1);
    return cache * std::max(0.0f, keep);
}

// ---------------------------------------------------------------------------------------------------
// Candidate search

void PracticeBotPlanner::PreparePlan(const BotQueenContext& q) {
    // These lists point into the current snapshot and are rebuilt on each plan, since SetSnapshot
    // leaves the old pointers dangling.
    _own.clear();
    _queens.clear();
    _targets.clear();
    for (const auto* p : _board) {
        if (p->color == BotColor) _own.push_back(p);
        if (p->color == PieceColors::Red) _queens.push_back(p);
    }
    PlanState& s = _plan;
    s.ownCount = static_cast<int>(_own.size());
    // True while the planner's side has pocketed the queen and still has to cover it by pocketing
    // a coin of its own.
    s.mustCover = q.queenPendingCover && q.queenPocketedBy == BotColor;
    s.queenOnBoard = !q.queenPocketed && !_queens.empty();
    // With four or more own coins left the queen can wait, and only own coins are targeted.
    s.queenNeedsHandling = s.queenOnBoard && s.ownCount < 4;
    s.queenBonus = s.mustCover || s.queenNeedsHandling ? 55.0f : -30.0f;
    s.queenBonusLowCount = s.queenBonus + 60;
    s.W = 2 * _boardHalf;

    // With no own coin in play the queen is the target, or failing that whatever is on the board,
    // so that a shot can still be made.
    if (_own.empty()) {
        _targets = _queens.empty() ? _board : _queens;
    } else if (!s.mustCover && s.queenNeedsHandling) {
        _targets = _queens;
        _targets.insert(_targets.end(), _own.begin(), _own.end());
    } else {
        _targets = _own;
    }
}

// With the queen on the board this gives 55 at three own coins and 55 + 60 = 115 at two or fewer,
// making the queen more pressing as the coins run out.
float PracticeBotPlanner::QueenTerm() const {
    return _plan.queenOnBoard && _plan.ownCount < 3 ? _plan.queenBonusLowCount : _plan.queenBonus;
}

// Pocketing the last own coin while the queen is still on the board loses the match.
bool PracticeBotPlanner::SkipLastOwnCoin() const {
    return _plan.ownCount == 1 && _plan.queenOnBoard && !_plan.mustCover;
}

void PracticeBotPlanner::SearchPocketShots(const PieceSnapshot& target) {
    const PlanState& s = _plan;
    const Vector2 coin = target.pos;
    const bool isQueen = target.color == PieceColors::Red;
    const bool againstWall = CoinAgainstWall(coin);
    const float r = CoinRadius(), reach = _sliderReach, baseline = _strikerBaseline, CO = ContactOffset();
    float ahead = -1;
    for (int i = 0; i < static_cast<int>(_pockets.size()); ++i) {
        const Vector2 pocket = _pockets[i];
        const float G = SafeLength(pocket - coin);
        const Vector2 travel = (pocket - coin) / G;
        // Where the striker's centre must be on touching the coin from the side away from the
        // pocket, so that the coin is driven along travel.
        const Vector2 contact = coin - travel * CO;
        const auto launchX = ClearLaunchX(Clamp(contact.x, -reach, reach), baseline, reach);
        if (!launchX) continue;
        const Vector2 launch{*launchX, baseline};
        const float N = SafeLength(contact - launch);
        const Vector2 tu = (contact - launch) / N;
        if (std::fabs(tu.y) < kMinTravelY) continue;
        // On a shot towards the upper wall the striker needs room behind the coin; a contact point
        // past the wall cannot be reached.
        if (tu.y > 0 && contact.y > _boardHalf - r) continue;

        // U is the cosine of the cut angle, 1 being a full hit. The limit of 0.25 allows cuts up
        // to about 75 degrees, and 0.12 about 83 degrees for coins at a wall, which offer fewer
        // angles.
        const float U = Vector2::Dot(travel, tu);
        const bool open = U > (againstWall ? 0.12f : 0.25f) &&
                          !PathBlocked(launch, contact, kStrikerClearance, target.id) &&
                          !PathBlocked(coin, pocket, kCoinClearance, target.id);
        const float X = PotImpulse(G + N, s.W);

        if (open) {
            float base = 60 * U + 100 - 0.4f * N - 0.25f * G;
            if (G < 0.35f * s.W) base += 8;
            // Favours near, fairly full pots. With W = 8 the limit is 1.76; U = 0.8 and G = 0.88
            // add 12 + 40 + 20 = 72.
            if (U > 0.6f && G < 0.22f * s.W) base += (U - 0.6f) * 60 + 40 + 40 * (1 - G / (0.22f * s.W));
            if (tu.y > 0) base -= 6;

            // Adjusts for the state of the match. Own coins lose 25 points while the queen needs
            // handling, or 70 with two left, so that the queen goes first; otherwise fewer coins
            // left means a higher value, 2 * (9 - 3) = 12 with three.
            float g;
            if (isQueen) {
                g = QueenTerm();
            } else if (SkipLastOwnCoin()) {
                continue;
            } else if (!s.mustCover && ((s.ownCount == 2 && s.queenOnBoard) || s.queenNeedsHandling)) {
                g = s.ownCount == 2 && s.queenOnBoard ? -70.0f : -25.0f;
            } else {
                g = 2.0f * (9 - std::min(9, s.ownCount));
            }

            const float opp = OpponentCollateralRisk(launch, tu, OppColor);
            const float foul = StrikerFoulRisk(contact, tu, X);
            // Past these limits no score can make up for the risk, so the shot is dropped
            // altogether.
            if (opp > 0.45f || foul > 0.6f) continue;
            // The follow-up counts for less the likelier it is that an opponent coin is disturbed.
            const float adj = Lookahead(target, ahead, 1 - opp);
            const float pin = WallPinRisk(coin, travel);
            if (pin > 0.5f) continue;
            float score = base + g - 130 * opp - 120 * foul + adj - 130 * pin;
            if (pin < 0.2f && againstWall) score += 45 * (1 - pin) + 10 * (1 - U);
            _cands.push_back({launch, tu, X, score, target.id, i, true});
        } else if (U > 0.1f && !isQueen) {
            // Blocked or too thin to pot: nudge the coin toward the pocket instead.
            float impulse = std::max(MIN_IMPULSE, std::min(30.0f, X));
            const float opp = OpponentCollateralRisk(launch, tu, OppColor);
            const float foul = StrikerFoulRisk(contact, tu, impulse);
            if (opp > 0.7f) continue;
            // Nudges start from 20 to 40 points where pots start from 100 to 160, so an open pot
            // is normally preferred.
            float score = 20 * U + 20 - 0.3f * N + (s.ownCount >= 7 ? 6.0f : 0.0f) - 70 * opp - 60 * foul;
            if (againstWall) {
                const float pin = WallPinRisk(coin, travel);
                if (pin > 0.5f) continue;
                // A softer push is enough to free a coin from the wall.
                impulse = 18;
                score += 30 * (1 - pin) - 60 * pin;
            }
            _cands.push_back({launch, tu, impulse, score, target.id, i, false});
        }
    }
}

// Works the other way round from the pocket search: it steps through the launch points, hits the
// coin full on and sees which pocket that happens to serve.
void PracticeBotPlanner::SearchStraightHits(const PieceSnapshot& target) {
    const PlanState& s = _plan;
    const Vector2 coin = target.pos;
    const bool againstWall = CoinAgainstWall(coin);
    const float reach = _sliderReach, baseline = _strikerBaseline;
    // At least 0.25 apart: a reach of 2 gives 17 launch points, from -2 to 2.
    const float step = std::max(0.25f, reach / 12);
    float ahead = -1;
    for (int k = 0;; ++k) {
        const float x = -reach + step * k;
        // The small tolerance keeps the right-hand end from being lost to rounding.
        if (x > reach + kTiny) break;
        const auto launchX = ClearLaunchX(x, baseline, reach);
        if (!launchX) continue;
        const Vector2 launch{*launchX, baseline};
        const Deflection D = CoinDeflection(launch, coin);
        if (std::fabs(D.approachUnit.y) < kMinTravelY) continue;
        if (PathBlocked(launch, D.contact, kStrikerClearance, target.id)) continue;

        // Stays -1 when no pocket lies ahead of the coin; a drive off the wall may still be
        // recorded with that index.
        int best = -1;
        float G = 0;
        for (int i = 0; i < static_cast<int>(_pockets.size()); ++i) {
            const float q = AimQuality(coin, D.dir, _pockets[i]);
            if (q > G) G = q, best = i;
        }

        // A quality of 0.9 means the coin leaves within about 26 degrees of the pocket's
        // direction.
        if (best >= 0 && G > 0.9f && !PathBlocked(coin, _pockets[best], kCoinClearance, target.id)) {
            const float H = Vector2::Distance(_pockets[best], coin);
            const float impulse = PotImpulse(D.approachDist + H, s.W);
            const float opp = OpponentCollateralRisk(launch, D.approachUnit, OppColor);
            const float foul = StrikerFoulRisk(D.contact, D.approachUnit, impulse);
            if (opp > 0.45f || foul > 0.6f) continue;
            float J = 60 * G + 90 - 0.4f * D.approachDist - 0.25f * H - 130 * opp - 120 * foul +
                      Lookahead(target, ahead, 1 - opp);
            if (G > 0.92f && H < 0.22f * s.W) J += 50;

            float g = 0;
            if (target.color == PieceColors::Red) {
                g = QueenTerm();
            } else if (target.color == BotColor) {
                if (SkipLastOwnCoin()) continue;
                if (!s.mustCover && s.ownCount == 2 && s.queenOnBoard) g = -70;
            }
            g += 2.0f * (9 - std::min(9, s.ownCount));
            _cands.push_back({launch, D.approachUnit, impulse, J + g, target.id, best, true});
        } else if (againstWall) {
            // Drive a cushion-bound coin back into play, preferably toward the centre.
            const float pin = WallPinRisk(coin, D.dir);
            if (pin > 0.4f) continue;
            const float opp = OpponentCollateralRisk(launch, D.approachUnit, OppColor);
            if (opp > 0.6f) continue;
            const float foul = StrikerFoulRisk(D.contact, D.approachUnit, 18.0f);
            if (foul > 0.6f) continue;
            // Positive when the coin is driven away from the centre. A coin at (3, -1) sent along
            // (-1, 0) gives -1, which adds 15 points.
            const float outward = D.dir.x * Sign(coin.x) + D.dir.y * Sign(coin.y);
            const float score = 35 + 25 * (1 - pin) - 15 * outward - 70 * opp - 60 * foul;
            _cands.push_back({launch, D.approachUnit, 18, score, target.id, best, false});
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Choice

PlannedShot PracticeBotPlanner::Plan(const BotQueenContext& queenCtx) {
    // Must come first, as the searches, Choose and Fallback all rely on the targets or match state
    // it sets.
    PreparePlan(queenCtx);
    _cands.clear();
    for (const auto* t : _targets) SearchPocketShots(*t);
    for (const auto* t : _targets) SearchStraightHits(*t);
    const Cand chosen = _cands.empty() ? Fallback() : Choose();
    return FinalShot(chosen);
}

Cand PracticeBotPlanner::Choose() {
    // Stable, so equal scores keep search order and a seeded plan repeats exactly.
    std::stable_sort(_cands.begin(), _cands.end(),
                     [](const Cand& a, const Cand& b) { return a.score > b.score; });
    // Lower skill admits worse shots: the pool reaches 6 points below the best at skill 1 and 24
    // points at skill 0.
    const float window = (1 - _skill) * 18 + 6;
    const float top = _cands.front().score;
    size_t poolSize = 0;
    while (poolSize < _cands.size() && _cands[poolSize].score >= top - window) ++poolSize;
    const float minS = _cands[poolSize - 1].score;
    // Higher skill also sharpens the preference inside the pool. With scores 150 and 147 the bases
    // are 4 and 1; at skill 1 the weights are 256 to 1, at skill 0 they are 4 to 1. The + 1 keeps
    // the lowest shot possible.
    const float exponent = 3 * _skill + 1;
    double total = 0;
    for (size_t i = 0; i < poolSize; ++i) total += std::pow(double(_cands[i].score - minS + 1), exponent);

    // Walks through the weights until the drawn share is used up, so each shot is hit in
    // proportion to its weight.
    double t = Draw() * total;
    for (size_t i = 0; i < poolSize; ++i) {
        t -= std::pow(double(_cands[i].score - minS + 1), exponent);
        if (t <= 0) return _cands[i];
    }
    // Reached only when rounding leaves a small remainder after the last weight.
    return _cands.front();
}

Cand PracticeBotPlanner::Fallback() const {
    const PlanState& s = _plan;
    const float reach = _sliderReach, baseline = _strikerBaseline;
    // False only when one own coin is left with the queen on the board and no cover due; the queen
    // must then be the target.
    const bool c = s.mustCover || !s.queenOnBoard || s.ownCount != 1;
    const auto& targets = !c && !_queens.empty() ? _queens : _targets;
    // With nothing to aim at, the striker still gets a gentle shot straight down the middle.
    if (targets.empty()) return {{0, baseline}, {0, -1}, MIN_IMPULSE, 0, "", -1, false};

    // Prefer the nearest coin clear of the baseline and off the cushions.
    const PieceSnapshot* target = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (const auto* t : targets) {
        if (std::fabs(t->pos.y - baseline) < 0.4f) continue;
        const Vector2 from{Clamp(t->pos.x, -reach, reach), baseline};
        // The 100 points taken off outweigh the distances on the board, so a coin at a wall is
        // chosen only when no other qualifies.
        const float score = (CoinAgainstWall(t->pos) ? -100.0f : 0.0f) - Vector2::Distance(from, t->pos);
        if (score > bestScore) bestScore = score, target = t;
    }
    // Here the coins were all level with the baseline or had no usable distance, so the one
    // nearest the baseline's middle is taken.
    if (!target) {
        float nearest = std::numeric_limits<float>::infinity();
        for (const auto* t : targets) {
            const float d = Vector2::Distance(t->pos, {0, baseline});
            if (d < nearest) nearest = d, target = t;
        }
    }
    if (!target) target = targets.front();  // only with non-finite positions

    const Vector2 p = target->pos;
    if (c || _queens.empty() || target->color != PieceColors::Red) {
        const bool wall = CoinAgainstWall(p);
        // For a coin at a wall the launch moves 1.2 towards the centre, so x = 3 asks for 1.8 and
        // the shot comes in at a slant.
        const float desired = Clamp(wall ? p.x - 1.2f * Sign(p.x) : p.x, -reach, reach);
        // If no launch point is clear the wished one is used all the same, because a shot has to
        // be returned.
        const float launchX = ClearLaunchX(desired, baseline, reach).value_or(desired);
        const Vector2 dir = Vector2{p.x - launchX, ForwardDy(p.y - baseline)}.normalized();
        return {{launchX, baseline}, dir, wall ? 28.0f : 27.4f, 0, target->id, -1, false};
    }

    // The queen with one own coin left: a straight pot at the queen's nearest pocket.
    Vector2 pocket = p;
    float nearest = std::numeric_limits<float>::infinity();
    for (Vector2 q : _pockets)
        if (float d = Vector2::Distance(q, p); d < nearest) nearest = d, pocket = q;
    // The contact point for sending the queen straight to its nearest pocket; the striker aims
    // here and not at the queen's centre.
    const Vector2 ghost = p - (pocket - p).normalized() * ContactOffset();
    const float clamped = Clamp(ghost.x, -reach, reach);
    const float launchX = ClearLaunchX(clamped, baseline, reach).value_or(clamped);
    const Vector2 dir = Vector2{ghost.x - launchX, ForwardDy(ghost.y - baseline)}.normalized();
    return {{launchX, baseline}, dir, 28.8f, 0, target->id, -1, true};
}

// Turns the chosen direction and impulse into a force with human-like error. The numbers a and b,
// from 0 to 1, set the aim and power error, and 0.5 means none. At skill 0.8 the power varies by
// up to 5 percent either way.
Vector2 PracticeBotPlanner::FinalForce(Vector2 dir, float impulse, float skill, float maxImpulse, double a,
                                       double b) {
    const float angle = std::atan2(dir.y, dir.x);
    const float power = 1 + (1 - skill) * 0.25f * float(2 * b - 1);
    // Candidate impulses are on a scale ending at MAX_IMPULSE, so they are rescaled to the
    // striker's real maximum. The floor is applied last and wins over the cap.
    const float imp =
        std::max(kImpulseFloor, std::min(maxImpulse, maxImpulse / MAX_IMPULSE * impulse * power));
    // In radians: at skill 0.8 the first part is 0.036, about 2 degrees either way. Below
    // CASUAL_SKILL a fixed extra error is added.
    const float spread = (1 - skill) * 0.18f + (skill < CASUAL_SKILL ? CASUAL_AIM_ERROR : 0.0f);
    const float aimed = angle + spread * float(2 * a - 1);
    Vector2 force{imp * std::cos(aimed), imp * std::sin(aimed)};

    // Keeps at least 30 percent of the force vertical, in the intended direction, even after the
    // aim error. The sideways part is recomputed to keep the total: for 20 the parts become 6 and
    // about 19.08.
    const float m = 0.3f * imp;
    if ((dir.y > 0 && force.y < m) || (dir.y <= 0 && force.y > -m)) {
        force.y = dir.y > 0 ? m : -m;
        force.x = Sign(force.x) * std::sqrt(std::max(0.0f, imp * imp - m * m));
    }
    return force;
}

PlannedShot PracticeBotPlanner::FinalShot(const Cand& chosen) {
    _lastChoice = {chosen.targetId, chosen.pocketIdx, chosen.pot, chosen.score};
    // Drawn in two statements because the order in which arguments are evaluated is unspecified; a
    // swap would change the shot for the same seed.
    const double a = Draw();
    const double b = Draw();
    // The launch is placed exactly on the baseline whatever the candidate's own y.
    return {{chosen.pos.x, _strikerBaseline},
            FinalForce(chosen.dir, chosen.impulse, _skill, MaxImpulse(), a, b)};
}

double PracticeBotPlanner::Draw() {
    const double u = _random();
    if (!(u >= 0)) return 0;  // also NaN
    // A supplied random source may return 1 or more; the cap is the largest double below 1.
    return std::min(u, std::nextafter(1.0, 0.0));
}

}  // namespace carrom
