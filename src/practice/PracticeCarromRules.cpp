/*
 * Turns the coins pocketed in one shot into a ruling: who wins or loses, whether the turn ends,
 * and what becomes of the queen. MeasureShot first reduces the context to ShotFacts, and
 * ResolveShot then tests those facts in a fixed order, returning at the first rule that settles
 * the shot. The order of ctx.events matters, because it decides both whether the queen was covered
 * and which colour was finished first. Nothing is kept between calls, so pending-queen state comes
 * in through the context and goes out in the decision.
 */
#include "practice/PracticeCarromRules.h"

namespace carrom {

namespace {

constexpr int kNone = -1;

// What the shot did, measured once from the context.
struct ShotFacts {
    int queenIndex = kNone;
    bool coveredNow = false;
    std::string queenHolder;
    int ownCount = 0, oppCount = 0;
    bool ownCleared = false, oppCleared = false;
    // Index in the events of each colour's latest coin, used to tell which colour was finished
    // first.
    int lastOwn = kNone, lastOpp = kNone;
    bool covered = false;
    bool queenOpen = false;
};

// The total > 0 test keeps a colour with no coins from counting as cleared, since 0 + 0 >= 0 would
// hold. With 9 in total and 7 already down, a shot needs 2 more.
bool Cleared(int total, int already, int now) {
    return total > 0 && already + now >= total;
}

ShotFacts MeasureShot(const ShotContext& ctx) {
    const std::string_view own = ctx.shooterColor;
    const std::string_view opp = OpponentColor(own);
    ShotFacts f;
    bool ownAfterQueen = false;
    for (int i = 0; i < static_cast<int>(ctx.events.size()); ++i) {
        const std::string& color = ctx.events[i].color;
        if (color == PieceColors::Red) {
            if (f.queenIndex == kNone) f.queenIndex = i;
        } else if (color == own) {
            ++f.ownCount;
            f.lastOwn = i;
            // Only an own coin that falls after the queen covers her in the same shot: red then
            // own covers, own then red does not.
            if (f.queenIndex != kNone) ownAfterQueen = true;
        } else if (color == opp) {
            ++f.oppCount;
            f.lastOpp = i;
        }
    }
    const bool queenFell = f.queenIndex != kNone;
    if (ctx.queenAlreadyCovered)
        f.coveredNow = false;
    else if (queenFell)
        f.coveredNow = ownAfterQueen;
    else
        f.coveredNow = ctx.queenPendingCover && ctx.queenPocketedBy == ctx.shooterSid && f.ownCount > 0;

    f.queenHolder = queenFell && !ctx.queenAlreadyCovered ? ctx.shooterSid : ctx.queenPocketedBy;

    const bool white = own == PieceColors::White;
    const int ownTotal = white ? ctx.totalWhite : ctx.totalBlack;
    const int oppTotal = white ? ctx.totalBlack : ctx.totalWhite;
    const int ownAlready = white ? ctx.alreadyPocketedWhite : ctx.alreadyPocketedBlack;
    const int oppAlready = white ? ctx.alreadyPocketedBlack : ctx.alreadyPocketedWhite;
    f.ownCleared = Cleared(ownTotal, ownAlready, f.ownCount);
    f.oppCleared = Cleared(oppTotal, oppAlready, f.oppCount);

    f.covered = f.coveredNow || ctx.queenAlreadyCovered;
    f.queenOpen = !f.covered && (queenFell || ctx.queenPendingCover);
    return f;
}

// A win or a loss ends the turn and leaves no queen pending or on its way back.
void EndMatch(ShotDecision& d, std::string_view reason, bool win, const ShotContext& ctx) {
    d.turnEnds = true;
    d.queenReturnsToCenter = false;
    d.queenPendingAfter = false;
    d.reason = reason;
    if (win)
        d.winnerSid = ctx.shooterSid;
    else
        d.playerLoses = true;
}

}  // namespace

ShotDecision PracticeCarromRules::ResolveShot(const ShotContext& ctx) {
    const ShotFacts f = MeasureShot(ctx);
    ShotDecision d;
    d.queenPendingAfter = ctx.queenPendingCover;
    d.queenPocketedByAfter = ctx.queenPocketedBy;

    // Clearing rules come before the foul: a cleared colour ends the match whatever else happened.
    if (f.ownCleared && f.oppCleared) {
        // A colour is finished by its last coin, so the last indices are compared: own coins at 0
        // and 2 with the opponent's last at 3 means own first.
        const bool ownFirst = f.lastOwn != kNone && (f.lastOpp == kNone || f.lastOwn < f.lastOpp);
        if (!ownFirst) {
            EndMatch(d, ShotReasons::LoseBothClearedOppFirst, false, ctx);
        } else if (f.covered) {
            d.queenCoveredNow = f.coveredNow;
            EndMatch(d, ShotReasons::WinBothClearedOwnFirst, true, ctx);
        } else {
            EndMatch(d, ShotReasons::LoseBothClearedQueenUnsatisfied, false, ctx);
        }
        return d;
    }
    if (f.oppCleared) {
        EndMatch(d, ShotReasons::LoseOpponentCleared, false, ctx);
        return d;
    }

    // Clearing just the shooter's own colour is tested after this, so a foul on that shot
    // overrides the win or loss. It also voids a cover made by the shot.
    if (ctx.strikerFoul) {
        d.foul = true;
        d.returnOwnCoin = true;
        d.turnEnds = true;
        d.queenCoveredNow = false;
        d.reason = ShotReasons::StrikerFoul;
        if (f.queenIndex != kNone || ctx.queenPendingCover) {
            d.queenReturnsToCenter = true;
            d.queenPendingAfter = false;
            d.queenPocketedByAfter.clear();
        }
        return d;
    }

    d.queenCoveredNow = f.coveredNow;
    if (f.ownCleared) {
        EndMatch(d, f.covered ? ShotReasons::Win : ShotReasons::LoseClearedWithoutQueen, f.covered, ctx);
        return d;
    }

    const bool pocketedAny = !ctx.events.empty();
    // The queen or an own coin keeps the turn; pocketing only opponent coins ends it.
    d.turnEnds = !(pocketedAny && (f.queenIndex != kNone || f.ownCount >= 1));
    if (f.coveredNow) {
        d.queenPendingAfter = false;
        d.queenPocketedByAfter = f.queenHolder;
        d.queenReturnsToCenter = false;
    } else if (f.queenOpen) {
        // An uncovered queen stays pending only while the shooter keeps the turn; otherwise she
        // goes back and her holder is cleared.
        if (!d.turnEnds) {
            d.queenPendingAfter = true;
            d.queenPocketedByAfter = f.queenHolder;
        } else {
            d.queenReturnsToCenter = true;
            d.queenPendingAfter = false;
            d.queenPocketedByAfter.clear();
        }
    }
    d.reason = d.turnEnds ? ShotReasons::TurnEnds : ShotReasons::ExtraTurn;
    return d;
}

}  // namespace carrom
