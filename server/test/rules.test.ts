// The written rule sets, as pure functions: classic shot decisions, their board consequences, points play.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { resolveClassicShot, type ClassicShot } from "#src/rules/classic.js";
import { applyLostTurn, applyShot, type MatchBoard } from "#src/rules/match.js";
import { freeSpot, openingPieces, openingRack, type BoardPiece } from "#src/rules/board.js";

const base: ClassicShot = {
  events: [],
  strikerFoul: false,
  shooterColor: "white",
  shooter: "W",
  queenPendingCover: false,
  queenPocketedBy: "",
  queenAlreadyCovered: false,
  totalWhite: 9,
  totalBlack: 9,
  pocketedWhite: 0,
  pocketedBlack: 0,
};

// The shot-rule table the client's practice referee is tested against too, so the two cannot drift.
const sharedTable = JSON.parse(readFileSync(new URL("../../../tests/data/shot-rules.json", import.meta.url), "utf8")) as {
  cases: { name: string; only?: string; shot: Partial<ClassicShot> & { shooter: string }; decision: object; server?: object }[];
};
const decided = { turnEnds: true, queenCoveredNow: false, queenReturnsToCenter: false, queenPendingAfter: false, queenPocketedByAfter: "", foul: false, returnOwnCoin: false, winner: null, shooterLoses: false };

describe("classic shot decisions", () => {
  for (const c of sharedTable.cases.filter((c) => (c.only ?? "server") === "server")) {
    test(c.name, () => {
      const shot = { ...base, ...c.shot, shooterColor: c.shot.shooter as ClassicShot["shooterColor"] };
      assert.deepEqual(resolveClassicShot(shot), { ...decided, ...(c.server ?? c.decision) });
    });
  }
});

function board(mode: "CLASSIC" | "POINTS", target = 120): MatchBoard {
  const pieces = openingPieces();
  return {
    mode,
    targetScore: target,
    pieces,
    queen: { covered: false, pendingCover: false, by: "" },
    tiebreak: false,
    seats: [
      { sid: "W", color: "white", score: 0 },
      { sid: "B", color: "black", score: 0 },
    ],
    rack: openingRack(),
    coinRadius: 0.31,
  };
}

const ids = (b: MatchBoard, color: string) => b.pieces.filter((p) => p.color === color && !p.pocketed).map((p) => p.id);
const at = (b: MatchBoard, id: string) => b.pieces.find((p) => p.id === id)!;

describe("classic board consequences", () => {
  test("a foul puts one own coin back where nothing overlaps it, and leaves the input board untouched", () => {
    const b0 = board("CLASSIC");
    const [w1] = ids(b0, "white");
    const o = applyShot(b0, { shooter: "W", pocketed: [w1, "piece_2"], strikerFoul: true });
    assert.equal(o.foul, true);
    assert.equal(o.nextTurn, "B");
    assert.deepEqual(o.returned, [w1]);
    assert.equal(at(o.board, w1).pocketed, false);
    assert.equal(at(o.board, "piece_2").pocketed, true, "the opponent's coin stays down");
    assert.equal(o.board.seats[1].score, 1);
    for (const p of o.board.pieces) {
      if (p.pocketed || p.id === w1) continue;
      assert.ok(Math.hypot(p.x - at(o.board, w1).x, p.y - at(o.board, w1).y) >= 0.62, `${w1} overlaps ${p.id}`);
    }
    assert.equal(at(b0, w1).pocketed, false);
    assert.equal(b0.pieces.filter((p) => p.pocketed).length, 0);
  });

  test("a foul with no own coin down costs nothing", () => {
    const o = applyShot(board("CLASSIC"), { shooter: "W", pocketed: [], strikerFoul: true });
    assert.deepEqual([o.foul, o.returned, o.nextTurn], [true, [], "B"]);
  });

  test("a lost turn returns the holder's uncovered queen, not the other player's", () => {
    const b = board("CLASSIC");
    const pending = applyShot(b, { shooter: "W", pocketed: ["piece_0"], strikerFoul: false }).board;
    assert.equal(pending.queen.pendingCover, true);
    const lost = applyLostTurn(pending, "W");
    assert.deepEqual([at(lost.board, "piece_0").pocketed, lost.board.queen.pendingCover, lost.nextTurn], [false, false, "B"]);
    const others = applyLostTurn(pending, "B");
    assert.equal(at(others.board, "piece_0").pocketed, true);
  });

  test("shots naming a piece already off the board are rejected", () => {
    const b = applyShot(board("CLASSIC"), { shooter: "W", pocketed: ["piece_1"], strikerFoul: false }).board;
    assert.throws(() => applyShot(b, { shooter: "W", pocketed: ["piece_1"], strikerFoul: false }));
  });
});

describe("points play", () => {
  test("scores by piece, keeps the turn on a pocket, and wins at the target", () => {
    let b = board("POINTS", 100);
    let o = applyShot(b, { shooter: "W", pocketed: ["piece_0", "piece_2"], strikerFoul: false });
    assert.deepEqual([o.board.seats[0].score, o.nextTurn, o.board.queen.covered], [60, "W", true]);
    b = o.board;
    o = applyShot(b, { shooter: "W", pocketed: ["piece_1", "piece_3"], strikerFoul: false });
    assert.deepEqual([o.board.seats[0].score, o.winner], [100, "W"]);
  });

  test("a foul scores nothing and puts the shot's pieces back", () => {
    const o = applyShot(board("POINTS"), { shooter: "W", pocketed: ["piece_0", "piece_1"], strikerFoul: true });
    assert.deepEqual([o.foul, o.board.seats[0].score, o.nextTurn, o.returned.sort()], [true, 0, "B", ["piece_0", "piece_1"]]);
    assert.equal(o.board.pieces.every((p) => !p.pocketed), true);
  });

  test("an empty board with unequal scores goes to the higher score", () => {
    const b = board("POINTS", 1000);
    b.seats[1].score = 200;
    const o = applyShot(b, { shooter: "W", pocketed: b.pieces.map((p) => p.id), strikerFoul: false });
    assert.equal(o.board.seats[0].score, 320);
    assert.equal(o.winner, "W");
  });

  test("level on an empty board: sudden death on a fresh rack, and then any pocket wins", () => {
    const b = board("POINTS", 1000);
    b.seats[1].score = 320;
    const o = applyShot(b, { shooter: "W", pocketed: b.pieces.map((p) => p.id), strikerFoul: false });
    assert.deepEqual([o.tiebreakStarted, o.board.tiebreak, o.winner, o.nextTurn], [true, true, null, "B"]);
    assert.deepEqual(o.board.pieces.map((p) => [p.id, p.x, p.y, p.pocketed]), openingRack().map((s) => [s.id, s.x, s.y, false]));
    const win = applyShot(o.board, { shooter: "B", pocketed: ["piece_5"], strikerFoul: false });
    assert.equal(win.winner, "B");
    const foul = applyShot(o.board, { shooter: "B", pocketed: ["piece_5"], strikerFoul: true });
    assert.deepEqual([foul.winner, foul.nextTurn], [null, "W"]);
  });
});

describe("board layout", () => {
  test("the opening rack: 19 pieces, queen in the centre, none overlapping, nine of each colour", () => {
    const pieces: BoardPiece[] = openingPieces();
    assert.equal(pieces.length, 19);
    assert.deepEqual([pieces[0].id, pieces[0].color, pieces[0].x, pieces[0].y], ["piece_0", "red", 0, 0]);
    assert.equal(pieces.filter((p) => p.color === "white").length, 9);
    assert.equal(pieces.filter((p) => p.color === "black").length, 9);
    for (const p of pieces) for (const q of pieces) if (p !== q) assert.ok(Math.hypot(p.x - q.x, p.y - q.y) >= 0.62 - 1e-6, `${p.id}/${q.id}`);
  });

  test("a free spot is the centre when it is clear and the nearest clear point when it is not", () => {
    const pieces = openingPieces();
    assert.deepEqual(freeSpot(pieces.filter((p) => p.id !== "piece_0"), 0.31), { x: 0, y: 0 });
    const s = freeSpot(pieces, 0.31);
    for (const p of pieces) assert.ok(Math.hypot(p.x - s.x, p.y - s.y) >= 0.62);
    assert.ok(Math.hypot(s.x, s.y) < 2.5);
  });
});
