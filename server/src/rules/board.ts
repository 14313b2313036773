// Board vocabulary of the match rules: piece ids and colours, the opening rack, piece values, free spots.

export type PieceColor = "white" | "black" | "red";
export type CoinColor = "white" | "black";
export type GameMode = "CLASSIC" | "POINTS";

export const PIECE_COUNT = 19;
export const QUEEN_ID = "piece_0";
/** Radius of a coin or the queen in board units, used when the board never reported its own. */
export const DEFAULT_COIN_RADIUS = 0.31;
/** Half the board's size in board units, used when the board never reported its own. */
export const DEFAULT_BOARD_HALF = 4.57;

/** Points of a pocketed piece in "POINTS" mode. */
export const POINT_VALUES: Record<PieceColor, number> = { red: 50, white: 20, black: 10 };

export interface BoardPiece {
  id: string;
  color: PieceColor;
  x: number;
  y: number;
  pocketed: boolean;
}

export interface Spot {
  id: string;
  x: number;
  y: number;
}

export function pieceId(index: number): string {
  return `piece_${index}`;
}

/** The colour behind an id: "piece_0" is the queen, odd numbers are white and even numbers black. */
export function colorOfPiece(index: number): PieceColor {
  if (index === 0) return "red";
  return index % 2 === 1 ? "white" : "black";
}

export function otherColor(c: CoinColor): CoinColor {
  return c === "white" ? "black" : "white";
}

/**
 * The opening rack: the queen in the centre, six coins touching it (ids 1–6) and twelve around them
 * (ids 7–18); with odd ids white, the colours alternate around both rings.
 */
export function openingRack(coinRadius = DEFAULT_COIN_RADIUS): Spot[] {
  const d = 2 * coinRadius + 0.01;
  const spots: Spot[] = [{ id: QUEEN_ID, x: 0, y: 0 }];
  for (let i = 0; i < 6; i++) {
    const a = (Math.PI / 3) * i + Math.PI / 2;
    spots.push({ id: pieceId(1 + i), x: round4(d * Math.cos(a)), y: round4(d * Math.sin(a)) });
  }
  for (let i = 0; i < 12; i++) {
    const a = (Math.PI / 6) * i + Math.PI / 2;
    // Corners of the hexagon sit a full two diameters out, edge midpoints slightly nearer.
    const r = i % 2 === 0 ? 2 * d : Math.sqrt(3) * d;
    spots.push({ id: pieceId(7 + i), x: round4(r * Math.cos(a)), y: round4(r * Math.sin(a)) });
  }
  return spots;
}

export function openingPieces(coinRadius = DEFAULT_COIN_RADIUS): BoardPiece[] {
  return openingRack(coinRadius).map((s, i) => ({ id: s.id, color: colorOfPiece(i), x: s.x, y: s.y, pocketed: false }));
}

function round4(v: number): number {
  return Math.round(v * 10000) / 10000;
}

/**
 * The nearest point to `near` where a piece of the given radius overlaps no piece still on the board
 * (pieces named in `ignore` do not count); searched on rings of growing radius.
 */
export function freeSpot(pieces: readonly BoardPiece[], radius: number, near = { x: 0, y: 0 }, ignore: ReadonlySet<string> = new Set()): { x: number; y: number } {
  const blockers = pieces.filter((p) => !p.pocketed && !ignore.has(p.id));
  const clear = (x: number, y: number) => blockers.every((p) => Math.hypot(p.x - x, p.y - y) >= 2 * radius + 0.005);
  if (clear(near.x, near.y)) return { x: near.x, y: near.y };
  const step = radius * 0.5;
  for (let ring = 1; ring < 40; ring++) {
    const r = ring * step;
    const n = Math.max(8, Math.ceil((2 * Math.PI * r) / step));
    for (let k = 0; k < n; k++) {
      const a = (2 * Math.PI * k) / n;
      const x = round4(near.x + r * Math.cos(a));
      const y = round4(near.y + r * Math.sin(a));
      if (clear(x, y)) return { x, y };
    }
  }
  return { x: near.x, y: near.y };
}
