// The server bot's shot planner: the best straight or slightly cut pot it can see from its baseline,
// planned on the geometry the human's board reported. No physics: the human's client simulates the shot.
import type { BoardPiece, PieceColor } from "../rules/board.js";

export interface Vec {
  x: number;
  y: number;
}

export interface BotGeometry {
  coinRadius: number;
  strikerRadius: number;
  pockets: Vec[];
  /** The striker's largest impulse. */
  maxForce: number;
  boardHalf: number;
  /** |y| of the baselines. */
  baseline: number;
  /** Largest |x| of a launch point. */
  sliderMax: number;
}

/** The board this server assumes until a client reports its own. */
export const DEFAULT_GEOMETRY: BotGeometry = {
  coinRadius: 0.31,
  strikerRadius: 0.45,
  pockets: [
    { x: -3.83, y: -3.83 },
    { x: 3.83, y: -3.83 },
    { x: -3.83, y: 3.83 },
    { x: 3.83, y: 3.83 },
  ],
  maxForce: 30,
  boardHalf: 4.57,
  baseline: 3.05,
  sliderMax: 2.7,
};

export interface PlannedStrike {
  posX: number;
  posY: number;
  forceX: number;
  forceY: number;
  /** The piece aimed at, "" for a safety shot. */
  targetId: string;
  pocket: number;
}

/** Worth of pocketing a piece for the bot; 0 or less means "do not aim at it". */
export type PieceValue = (p: BoardPiece) => number;

const len = (v: Vec) => Math.hypot(v.x, v.y);
const sub = (a: Vec, b: Vec): Vec => ({ x: a.x - b.x, y: a.y - b.y });
const unit = (v: Vec): Vec => {
  const l = len(v);
  return l < 1e-6 ? { x: 0, y: 1 } : { x: v.x / l, y: v.y / l };
};
const dot = (a: Vec, b: Vec) => a.x * b.x + a.y * b.y;

/** True when a disc of the given clearance moving a → b would touch a piece other than `ignore`. */
function pathBlocked(pieces: readonly BoardPiece[], a: Vec, b: Vec, clearance: number, ignore: string): boolean {
  const d = len(sub(b, a));
  const u = unit(sub(b, a));
  for (const p of pieces) {
    if (p.pocketed || p.id === ignore) continue;
    const t = dot(u, sub(p, a));
    if (t <= 0 || t >= d) continue;
    const cx = a.x + u.x * t;
    const cy = a.y + u.y * t;
    if (Math.hypot(p.x - cx, p.y - cy) < clearance) return true;
  }
  return false;
}

function launchBlocked(pieces: readonly BoardPiece[], at: Vec, g: BotGeometry): boolean {
  return pieces.some((p) => !p.pocketed && Math.hypot(p.x - at.x, p.y - at.y) < g.coinRadius + g.strikerRadius);
}

/** The strength of a shot that must carry the striker `travel` and the coin `roll` units. */
function strength(g: BotGeometry, travel: number, roll: number, cut: number): number {
  const want = g.maxForce * (0.3 + (0.045 * (travel + roll)) / Math.max(cut, 0.5));
  return Math.min(g.maxForce * 0.95, Math.max(g.maxForce * 0.3, want));
}

/**
 * Plans one strike for the bot on `team`'s baseline (team 0 at y = −baseline, team 1 at +baseline).
 * `aimError` (radians) turns the aim of a pot a little, so that the bot is not perfectly exact.
 */
export function planStrike(pieces: readonly BoardPiece[], team: number, value: PieceValue, g: BotGeometry = DEFAULT_GEOMETRY, aimError = 0): PlannedStrike {
  const by = team === 1 ? g.baseline : -g.baseline;
  const reach = Math.max(0.5, g.sliderMax);
  const contact = g.coinRadius + g.strikerRadius;
  let best = null as { score: number; strike: PlannedStrike } | null;

  for (const coin of pieces) {
    const worth = coin.pocketed ? 0 : value(coin);
    if (worth <= 0) continue;
    for (let pi = 0; pi < g.pockets.length; pi++) {
      const pocket = g.pockets[pi];
      const roll = len(sub(pocket, coin));
      const u = unit(sub(pocket, coin));
      const ghost = { x: coin.x - u.x * contact, y: coin.y - u.y * contact };
      // The striker must travel away from its own baseline to reach the ghost point.
      if ((ghost.y - by) * (team === 1 ? -1 : 1) <= contact * 0.5) continue;
      // Straight line through the ghost point back to the baseline, clamped to the slider.
      let lx = ghost.x;
      if (Math.abs(u.y) > 1e-6) lx = ghost.x - (u.x * (ghost.y - by)) / u.y;
      lx = Math.max(-reach, Math.min(reach, lx));
      const launch = { x: lx, y: by };
      const dir = unit(sub(ghost, launch));
      const cut = dot(dir, u);
      if (cut < 0.45) continue;
      if (launchBlocked(pieces, launch, g)) continue;
      if (pathBlocked(pieces, launch, ghost, contact, coin.id)) continue;
      if (pathBlocked(pieces, coin, pocket, 2 * g.coinRadius, coin.id)) continue;
      const travel = len(sub(ghost, launch));
      const score = worth * cut * cut * (1 / (1 + 0.12 * (travel + roll)));
      if (best && best.score >= score) continue;
      const f = strength(g, travel, roll, cut);
      const a = Math.atan2(dir.y, dir.x) + aimError;
      best = {
        score,
        strike: { posX: launch.x, posY: launch.y, forceX: Math.cos(a) * f, forceY: Math.sin(a) * f, targetId: coin.id, pocket: pi },
      };
    }
  }
  if (best) return best.strike;
  return safetyStrike(pieces, team, value, g, by, reach);
}

/** No pot in sight: hit the nearest wanted piece from the first free launch point, else straight up the board. */
function safetyStrike(pieces: readonly BoardPiece[], team: number, value: PieceValue, g: BotGeometry, by: number, reach: number): PlannedStrike {
  const forward = team === 1 ? -1 : 1;
  const launches: number[] = [0];
  for (let a = 0.25; a <= reach; a += 0.25) launches.push(-a, a);
  const x = launches.find((lx) => !launchBlocked(pieces, { x: lx, y: by }, g)) ?? 0;
  const launch = { x, y: by };
  const targets = pieces.filter((p) => !p.pocketed && value(p) > 0 && (p.y - by) * forward > 0);
  targets.sort((p, q) => len(sub(p, launch)) - len(sub(q, launch)));
  const target = targets[0];
  const dir = target ? unit(sub(target, launch)) : { x: 0, y: forward };
  const f = g.maxForce * 0.6;
  return { posX: launch.x, posY: launch.y, forceX: dir.x * f, forceY: dir.y * f, targetId: target?.id ?? "", pocket: -1 };
}

/** What the bot aims at: its own coins and a free queen in classic play, the most points in points play. */
export function botValue(mode: "CLASSIC" | "POINTS", color: PieceColor, queenFree: boolean): PieceValue {
  if (mode === "POINTS") return (p) => (p.color === "red" ? 5 : p.color === "white" ? 2 : 1);
  return (p) => (p.color === color ? 1 : p.color === "red" && queenFree ? 1.2 : 0);
}
