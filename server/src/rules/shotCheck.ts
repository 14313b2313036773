// Is a shot report something the strike could have done? The client simulates every shot, so the server
// checks each report against its own board and the strike it relayed before any coin follows it.
//
// The bound is the board's own energy budget: the strike gives the striker J²/2m of kinetic energy, and
// the board's sliding friction takes at least m·a from every piece for each unit it slides (collisions,
// damping and spin only take more). So the pieces' slide, counting a pocketed piece's way to the nearest
// pocket, cannot cost more than the strike brought. The values are the client board's (its layout file
// records them); an honest report always fits, whatever the shot.
import type { BoardPiece } from "./board.js";

/** The board the client plays on. */
export const BOARD = {
  /** Inner faces of the cushions: no piece rests beyond them. */
  cushionInner: 4.15,
  pocketCentre: 3.83,
  /** A coin falls once its centre is this close to a pocket centre. */
  pocketCapture: 0.43,
  coinRadius: 0.31,
  strikerRadius: 0.45,
  density: 1,
  /** Constant deceleration of the board's sliding friction, units/s². */
  slidingFriction: 2.5,
  /** Impulse cap of the striker. */
  maxForce: 30,
  baseline: 3.05,
  sliderReach: 2.7,
} as const;

const coinMass = Math.PI * BOARD.coinRadius ** 2 * BOARD.density;
const strikerMass = Math.PI * BOARD.strikerRadius ** 2 * BOARD.density;
/** Float32 rounding on the wire and the step integration's error, with room to spare. */
const ENERGY_SLACK = 1.25;
const POSITION_SLACK = 0.05;
/** Wire rounding of the impulse. */
const FORCE_SLACK = 1.001;

export interface Strike {
  forceX: number;
  forceY: number;
  posX: number;
  posY: number;
}

export interface CheckedShot {
  pocketed: string[];
  strikerFoul: boolean;
  positions: { id: string; x: number; y: number }[];
  /** The strike's energy and the least the result cost, once checked. */
  energy?: { given: number; spent: number };
}

const num = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
const rec = (v: unknown): Record<string, unknown> => (v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {});

/** A strike the board's striker can make: a finite impulse within its cap, from a spot on the board. */
export function strikeProblem(s: Strike): string | null {
  if (Math.hypot(s.forceX, s.forceY) > BOARD.maxForce * FORCE_SLACK) return "impulse above the striker's cap";
  const reach = BOARD.cushionInner - BOARD.strikerRadius + POSITION_SLACK;
  if (Math.abs(s.posX) > reach || Math.abs(s.posY) > reach) return "striker off the board";
  return null;
}

export function onBoard(x: number, y: number, radius = BOARD.coinRadius): boolean {
  const limit = BOARD.cushionInner - radius + POSITION_SLACK;
  return Math.abs(x) <= limit && Math.abs(y) <= limit;
}

function toPocket(x: number, y: number): number {
  const c = BOARD.pocketCentre;
  const d = Math.min(Math.hypot(x - c, y - c), Math.hypot(x + c, y - c), Math.hypot(x - c, y + c), Math.hypot(x + c, y + c));
  return Math.max(0, d - BOARD.pocketCapture);
}

/** The energy a strike gives and the least the reported result cost; exported for the bench and tests. */
export function shotEnergy(pieces: readonly BoardPiece[], strike: Strike, shot: CheckedShot) {
  const given = (strike.forceX ** 2 + strike.forceY ** 2) / (2 * strikerMass);
  const byId = new Map(pieces.map((p) => [p.id, p]));
  const moved = new Map(shot.positions.map((p) => [p.id, p]));
  let slide = 0;
  for (const id of shot.pocketed) {
    const p = byId.get(id)!;
    slide += coinMass * toPocket(p.x, p.y);
  }
  for (const [id, to] of moved) {
    const p = byId.get(id)!;
    slide += coinMass * Math.hypot(to.x - p.x, to.y - p.y);
  }
  return { given, spent: slide * BOARD.slidingFriction };
}

/**
 * Checks a "sim_done" payload against the board before the shot and the strike that made it: every
 * pocketed piece one on the board, once; every reported position on the board; the result within the
 * strike's energy. Returns the accepted result, or why it was refused.
 */
export function checkShot(pieces: readonly BoardPiece[], strike: Strike, m: Record<string, unknown>, maxEntries: number): CheckedShot | string {
  const events = Array.isArray(m.pocketEvents) ? m.pocketEvents : [];
  const listed = Array.isArray(m.piecePositions) ? m.piecePositions : [];
  if (events.length > pieces.length || listed.length > maxEntries) return "too many entries";
  const byId = new Map(pieces.map((p) => [p.id, p]));
  const pocketed: string[] = [];
  for (const e of events) {
    const id = rec(e).id;
    const p = typeof id === "string" ? byId.get(id) : undefined;
    if (!p) return `unknown piece ${String(id).slice(0, 32)}`;
    if (p.pocketed) return `${p.id} is already off the board`;
    if (pocketed.includes(p.id)) return `${p.id} pocketed twice`;
    pocketed.push(p.id);
  }
  const positions: { id: string; x: number; y: number }[] = [];
  const seen = new Set<string>();
  for (const e of listed) {
    const r = rec(e);
    const p = typeof r.id === "string" ? byId.get(r.id) : undefined;
    if (!p || seen.has(p.id)) continue;
    seen.add(p.id);
    if (pocketed.includes(p.id)) {
      if (r.pocketed === false) return `${p.id} is reported pocketed and on the board`;
      continue;
    }
    // A piece the server has off the board stays off it; one the report calls pocketed without a pocket
    // event keeps the server's record.
    if (p.pocketed || r.pocketed === true) continue;
    const x = num(r.x);
    const y = num(r.y);
    if (x === undefined || y === undefined) continue;
    if (!onBoard(x, y)) return `${p.id} reported off the board at (${x.toFixed(2)}, ${y.toFixed(2)})`;
    if (x !== p.x || y !== p.y) positions.push({ id: p.id, x, y });
  }
  const shot: CheckedShot = { pocketed, strikerFoul: m.strikerFoul === true, positions };
  // The striker's own slide is left out: where a client puts it after the shot is its own business.
  const e = shotEnergy(pieces, strike, shot);
  if (e.spent > e.given * ENERGY_SLACK) return `needs ${e.spent.toFixed(1)} of energy, the strike gave ${e.given.toFixed(1)}`;
  shot.energy = e;
  return shot;
}
