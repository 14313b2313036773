// Classic carrom: the outcome of one settled shot, decided from its pocket order and the queen's status.
// The same decisions the client's practice mode makes, so online and offline play agree.
import type { CoinColor, PieceColor } from "./board.js";

export interface ClassicShot {
  /** Colours of the pieces pocketed by this shot, in pocket order. */
  events: PieceColor[];
  strikerFoul: boolean;
  shooterColor: CoinColor;
  shooter: string;
  queenPendingCover: boolean;
  /** Holder of the pending or covered queen; "" when nobody. */
  queenPocketedBy: string;
  queenAlreadyCovered: boolean;
  totalWhite: number;
  totalBlack: number;
  /** Coins of each colour pocketed before this shot. */
  pocketedWhite: number;
  pocketedBlack: number;
}

export type ClassicReason =
  | "win"
  | "win_both_cleared_own_first"
  | "lose_both_cleared_opp_first"
  | "lose_both_cleared_queen_unsatisfied"
  | "lose_opponent_cleared"
  | "lose_cleared_without_queen"
  | "striker_foul"
  | "extra_turn"
  | "turn_ends";

export interface ClassicDecision {
  turnEnds: boolean;
  queenCoveredNow: boolean;
  queenReturnsToCenter: boolean;
  queenPendingAfter: boolean;
  queenPocketedByAfter: string;
  foul: boolean;
  returnOwnCoin: boolean;
  /** The shooter when this shot wins the match. */
  winner: string | null;
  shooterLoses: boolean;
  reason: ClassicReason;
}

export function resolveClassicShot(s: ClassicShot): ClassicDecision {
  const events = s.events ?? [];
  const own = s.shooterColor;
  const opp: CoinColor = own === "white" ? "black" : "white";
  const queenIdx = events.indexOf("red");
  const queenNow = queenIdx >= 0;

  let coveredNow: boolean;
  if (s.queenAlreadyCovered) coveredNow = false;
  else if (queenNow) coveredNow = events.slice(queenIdx + 1).includes(own);
  else coveredNow = s.queenPendingCover && s.queenPocketedBy === s.shooter && events.includes(own);

  const holder = queenNow && !s.queenAlreadyCovered ? s.shooter : s.queenPocketedBy;
  const ownCount = events.filter((c) => c === own).length;
  const oppCount = events.filter((c) => c === opp).length;
  const [ownTotal, oppTotal] = own === "white" ? [s.totalWhite, s.totalBlack] : [s.totalBlack, s.totalWhite];
  const [ownBefore, oppBefore] = own === "white" ? [s.pocketedWhite, s.pocketedBlack] : [s.pocketedBlack, s.pocketedWhite];
  const ownCleared = ownTotal > 0 && ownBefore + ownCount >= ownTotal;
  const oppCleared = oppTotal > 0 && oppBefore + oppCount >= oppTotal;
  const lastOwn = events.lastIndexOf(own);
  const lastOpp = events.lastIndexOf(opp);
  const covered = coveredNow || s.queenAlreadyCovered;
  const queenOpen = !covered && (queenNow || s.queenPendingCover);

  const d: ClassicDecision = {
    turnEnds: true,
    queenCoveredNow: false,
    queenReturnsToCenter: false,
    queenPendingAfter: s.queenPendingCover,
    queenPocketedByAfter: s.queenPocketedBy,
    foul: false,
    returnOwnCoin: false,
    winner: null,
    shooterLoses: false,
    reason: "turn_ends",
  };
  const end = (reason: ClassicReason, wins: boolean): ClassicDecision => {
    d.reason = reason;
    d.turnEnds = true;
    d.queenReturnsToCenter = false;
    d.queenPendingAfter = false;
    if (wins) d.winner = s.shooter;
    else d.shooterLoses = true;
    return d;
  };

  if (ownCleared && oppCleared) {
    if (lastOwn >= 0 && (lastOpp < 0 || lastOwn < lastOpp)) {
      if (covered) {
        d.queenCoveredNow = coveredNow;
        return end("win_both_cleared_own_first", true);
      }
      return end("lose_both_cleared_queen_unsatisfied", false);
    }
    return end("lose_both_cleared_opp_first", false);
  }
  if (oppCleared) return end("lose_opponent_cleared", false);
  if (s.strikerFoul) {
    d.foul = true;
    d.returnOwnCoin = true;
    d.reason = "striker_foul";
    if (queenNow || s.queenPendingCover) {
      d.queenReturnsToCenter = true;
      d.queenPendingAfter = false;
      d.queenPocketedByAfter = "";
    }
    return d;
  }
  d.queenCoveredNow = coveredNow;
  if (ownCleared && covered) return end("win", true);
  if (ownCleared) return end("lose_cleared_without_queen", false);

  d.turnEnds = !(events.length > 0 && (queenNow || ownCount >= 1));
  if (coveredNow) {
    d.queenPendingAfter = false;
    d.queenPocketedByAfter = holder;
  } else if (queenOpen) {
    if (d.turnEnds) {
      d.queenReturnsToCenter = true;
      d.queenPendingAfter = false;
      d.queenPocketedByAfter = "";
    } else {
      d.queenPendingAfter = true;
      d.queenPocketedByAfter = holder;
    }
  }
  d.reason = d.turnEnds ? "turn_ends" : "extra_turn";
  return d;
}
