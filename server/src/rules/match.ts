// The match rules over the whole board, for both modes: what a settled shot or a lost turn changes.
// Pure: every function returns a new board and leaves its input untouched.
import {
  DEFAULT_COIN_RADIUS,
  POINT_VALUES,
  QUEEN_ID,
  freeSpot,
  type BoardPiece,
  type CoinColor,
  type GameMode,
  type Spot,
} from "./board.js";
import { resolveClassicShot } from "./classic.js";

export interface Seat {
  sid: string;
  color: CoinColor;
  score: number;
}

export interface QueenStatus {
  /** Pocketed and covered for good (in "POINTS" mode: pocketed, no cover needed). */
  covered: boolean;
  pendingCover: boolean;
  /** Session id of the holder; "" when nobody. */
  by: string;
}

export interface MatchBoard {
  mode: GameMode;
  targetScore: number;
  pieces: BoardPiece[];
  queen: QueenStatus;
  /** Sudden death: the next pocket wins ("POINTS" mode). */
  tiebreak: boolean;
  seats: [Seat, Seat];
  /** Where the pieces stand when the board is racked again for sudden death. */
  rack: Spot[];
  coinRadius: number;
}

export interface ShotReport {
  shooter: string;
  /** Ids of the pieces pocketed by the shot, in pocket order; each one is on the board before the shot. */
  pocketed: string[];
  strikerFoul: boolean;
}

export interface ShotOutcome {
  board: MatchBoard;
  nextTurn: string;
  foul: boolean;
  /** Session id of the winner when the shot ends the match. */
  winner: string | null;
  tiebreakStarted: boolean;
  /** Ids put back on the board by the rules (a foul's coin, an uncovered queen). */
  returned: string[];
  reason: string;
}

export function cloneBoard(b: MatchBoard): MatchBoard {
  return {
    ...b,
    pieces: b.pieces.map((p) => ({ ...p })),
    queen: { ...b.queen },
    seats: [{ ...b.seats[0] }, { ...b.seats[1] }],
    rack: b.rack.map((s) => ({ ...s })),
  };
}

export function seatOf(b: MatchBoard, sid: string): Seat {
  const s = b.seats.find((x) => x.sid === sid);
  if (!s) throw new Error(`no seat ${sid}`);
  return s;
}

export function opponentOf(b: MatchBoard, sid: string): Seat {
  return b.seats[0].sid === sid ? b.seats[1] : b.seats[0];
}

/** Puts a pocketed piece back at the free spot nearest the centre. */
function returnToBoard(b: MatchBoard, id: string): void {
  const p = b.pieces.find((x) => x.id === id);
  if (!p || !p.pocketed) return;
  const spot = freeSpot(b.pieces, b.coinRadius || DEFAULT_COIN_RADIUS);
  p.x = spot.x;
  p.y = spot.y;
  p.pocketed = false;
}

function classicScores(b: MatchBoard): void {
  for (const s of b.seats) s.score = b.pieces.filter((p) => p.pocketed && p.color === s.color).length;
}

export function applyShot(board: MatchBoard, shot: ShotReport): ShotOutcome {
  const b = cloneBoard(board);
  const before = new Map(board.pieces.map((p) => [p.id, p]));
  for (const id of shot.pocketed) {
    const p = before.get(id);
    if (!p) throw new Error(`unknown piece ${id}`);
    if (p.pocketed) throw new Error(`piece ${id} is already pocketed`);
  }
  return b.mode === "POINTS" ? applyPointsShot(b, board, shot) : applyClassicShot(b, board, shot);
}

function applyClassicShot(b: MatchBoard, before: MatchBoard, shot: ShotReport): ShotOutcome {
  const shooter = seatOf(b, shot.shooter);
  const colorOf = new Map(before.pieces.map((p) => [p.id, p.color]));
  const count = (c: CoinColor, pocketed: boolean) => before.pieces.filter((p) => p.color === c && (!pocketed || p.pocketed)).length;
  const d = resolveClassicShot({
    events: shot.pocketed.map((id) => colorOf.get(id)!),
    strikerFoul: shot.strikerFoul,
    shooterColor: shooter.color,
    shooter: shot.shooter,
    queenPendingCover: before.queen.pendingCover,
    queenPocketedBy: before.queen.by,
    queenAlreadyCovered: before.queen.covered,
    totalWhite: count("white", false),
    totalBlack: count("black", false),
    pocketedWhite: count("white", true),
    pocketedBlack: count("black", true),
  });
  for (const id of shot.pocketed) b.pieces.find((p) => p.id === id)!.pocketed = true;

  const returned: string[] = [];
  if (d.queenReturnsToCenter) {
    returnToBoard(b, QUEEN_ID);
    returned.push(QUEEN_ID);
  }
  if (d.returnOwnCoin) {
    // The foul costs one of the shooter's pocketed coins, this shot's own coin first.
    const own = (id: string) => colorOf.get(id) === shooter.color;
    const fromShot = [...shot.pocketed].reverse().find(own);
    const earlier = before.pieces.find((p) => p.pocketed && p.color === shooter.color)?.id;
    const id = fromShot ?? earlier;
    if (id) {
      returnToBoard(b, id);
      returned.push(id);
    }
  }
  b.queen = {
    covered: before.queen.covered || d.queenCoveredNow,
    pendingCover: d.queenPendingAfter,
    by: d.queenReturnsToCenter ? "" : d.queenPocketedByAfter,
  };
  classicScores(b);
  const opp = opponentOf(b, shot.shooter).sid;
  const winner = d.winner ?? (d.shooterLoses ? opp : null);
  return {
    board: b,
    nextTurn: d.turnEnds ? opp : shot.shooter,
    foul: d.foul,
    winner,
    tiebreakStarted: false,
    returned,
    reason: d.reason,
  };
}

function applyPointsShot(b: MatchBoard, before: MatchBoard, shot: ShotReport): ShotOutcome {
  const shooter = seatOf(b, shot.shooter);
  const opp = opponentOf(b, shot.shooter);
  const out: ShotOutcome = { board: b, nextTurn: opp.sid, foul: false, winner: null, tiebreakStarted: false, returned: [], reason: "turn_ends" };

  if (shot.strikerFoul) {
    // A foul scores nothing and puts the shot's pieces back.
    out.foul = true;
    out.reason = "striker_foul";
    for (const id of shot.pocketed) {
      b.pieces.find((p) => p.id === id)!.pocketed = true;
    }
    for (const id of shot.pocketed) {
      returnToBoard(b, id);
      out.returned.push(id);
    }
    return out;
  }

  for (const id of shot.pocketed) {
    const p = b.pieces.find((x) => x.id === id)!;
    p.pocketed = true;
    shooter.score += POINT_VALUES[p.color];
    if (p.id === QUEEN_ID) b.queen = { covered: true, pendingCover: false, by: shot.shooter };
  }
  if (shot.pocketed.length > 0) {
    out.nextTurn = shot.shooter;
    out.reason = "extra_turn";
  }
  if (before.tiebreak && shot.pocketed.length > 0) {
    out.winner = shot.shooter;
    out.reason = "tiebreak_win";
    return out;
  }
  if (shooter.score >= b.targetScore) {
    out.winner = shot.shooter;
    out.reason = "target_reached";
    return out;
  }
  if (b.pieces.every((p) => p.pocketed)) {
    if (shooter.score !== opp.score) {
      out.winner = shooter.score > opp.score ? shooter.sid : opp.sid;
      out.reason = "board_cleared";
      return out;
    }
    // Level on an empty board: rack again and play sudden death, the other player first.
    for (const p of b.pieces) {
      const s = b.rack.find((r) => r.id === p.id);
      p.x = s?.x ?? 0;
      p.y = s?.y ?? 0;
      p.pocketed = false;
    }
    b.queen = { covered: false, pendingCover: false, by: "" };
    b.tiebreak = true;
    out.tiebreakStarted = true;
    out.nextTurn = opp.sid;
    out.reason = "tiebreak_started";
  }
  return out;
}

/**
 * The turn is lost without a shot (the clock ran out): an uncovered queen of the player goes back to the
 * centre, and the turn passes.
 */
export function applyLostTurn(board: MatchBoard, sid: string): ShotOutcome {
  const b = cloneBoard(board);
  const returned: string[] = [];
  if (b.mode === "CLASSIC" && b.queen.pendingCover && b.queen.by === sid) {
    returnToBoard(b, QUEEN_ID);
    returned.push(QUEEN_ID);
    b.queen = { covered: false, pendingCover: false, by: "" };
  }
  return { board: b, nextTurn: opponentOf(b, sid).sid, foul: false, winner: null, tiebreakStarted: false, returned, reason: "turn_lost" };
}
