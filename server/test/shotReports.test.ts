// Shot reports that must be shots, and a board set up by the server's rules: the forged reports and set-ups
// a player can send, each refused without a coin changing hands.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { checkShot, shotEnergy } from "#src/rules/shotCheck.js";
import { openingPieces } from "#src/rules/board.js";
import type { TestServer } from "./helpers.js";
import { sleep } from "./helpers.js";
import { Inbox, byTurn, matchUp, newPlayer, piece, pieceIds, profile, report, startRoomServer, until, type Seated } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  // A lone searcher gets the bot soon, at the Bronze table's stake: a forged bot-match win would pay.
  // Long enough that two players searching at once always meet each other first, on a loaded machine too.
  t = await startRoomServer({ TURN_SECONDS: "60", BOT_THINK_MS: "20", MATCHMAKING_BOT_WAIT_MS: "4000" });
});
after(async () => {
  await t.stop();
});

async function match(): Promise<[Seated, Seated]> {
  const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
  const [x, y] = await matchUp(a, b, "BRONZE");
  return byTurn(x, y);
}

/** Everything a winning forgery claims: the queen first, then every own coin. */
function clearAll(s: Seated): string[] {
  const color = s.room.state.players.get(s.sid).assignedColor;
  return ["piece_0", ...pieceIds(s, color)];
}

const strike = (forceY: number) => ({ forceX: 0, forceY, posX: 0, posY: -3.05 });

describe("shot reports", () => {
  test("a lone sim_done claiming the queen and every own coin, with no strike, is refused and pays nothing", async () => {
    const [w, l] = await match();
    const refused = w.inbox.next("invalidStrike");
    w.room.send("sim_done", report(w, clearAll(w)));
    assert.equal(await refused, "report_without_strike");
    await sleep(150);
    assert.equal(w.room.state.phase, "playing");
    assert.equal(piece(w, "piece_0").pocketed, false);
    assert.equal(w.room.state.currentTurn, w.sid, "the shooter keeps the turn and may still strike");
    assert.equal((await profile(t, w.player)).lockedCoins, 100);
    // A report after the other seat's strike is not the shooter's report either.
    l.room.send("strike", strike(20));
    w.room.send("sim_done", report(w, [pieceIds(w, "white")[0]]));
    assert.equal(await w.inbox.next("invalidStrike"), "report_without_strike");
  });

  test("reports a strike cannot have made are refused; the turn stays and a fair report still counts", async () => {
    const [w] = await match();
    const [c1] = pieceIds(w, "white");
    const offBoard = report(w, []);
    offBoard.piecePositions[0] = { ...offBoard.piecePositions[0], x: 100, y: 100 };
    const cases: { name: string; force: number; payload: Record<string, unknown> }[] = [
      { name: "a tap that clears the board", force: 1, payload: report(w, clearAll(w)) },
      { name: "the queen left at (100, 100)", force: 20, payload: offBoard },
      { name: "one coin pocketed twice", force: 20, payload: { ...report(w, [c1]), pocketEvents: [{ id: c1 }, { id: c1 }] } },
      { name: "a piece the board does not have", force: 20, payload: { ...report(w, []), pocketEvents: [{ id: "piece_99" }] } },
    ];
    for (const c of cases) {
      w.room.send("strike", strike(c.force));
      const refused = w.inbox.next("invalidStrike");
      w.room.send("sim_done", c.payload);
      assert.equal(await refused, "implausible_report", c.name);
      assert.equal(w.room.state.currentTurn, w.sid, c.name);
      assert.equal(piece(w, "piece_0").pocketed, false, c.name);
      assert.deepEqual([piece(w, "piece_0").x, piece(w, "piece_0").y], [0, 0], c.name);
    }
    // An impulse above the striker's cap is no strike at all.
    w.room.send("strike", strike(3000));
    assert.equal(await w.inbox.next("invalidStrike"), "bad_strike");
    w.room.send("strike", strike(20));
    w.room.send("sim_done", report(w, [c1]));
    await until(() => piece(w, c1).pocketed, "the fair report applied");
  });

  test("the energy bound: a soft strike pays for a short slide, not for a cross-board pot", () => {
    const pieces = openingPieces();
    const soft = { forceX: 0, forceY: 1, posX: 0, posY: -3.05 };
    const nudge = { pocketed: [], strikerFoul: false, positions: [{ id: "piece_10", x: pieces[10].x, y: pieces[10].y + 0.3 }] };
    const e = shotEnergy(pieces, soft, nudge);
    assert.ok(e.spent < e.given, `${e.spent} < ${e.given}`);
    const msg = { pocketEvents: [{ id: "piece_0" }], piecePositions: [] };
    assert.match(String(checkShot(pieces, soft, msg, 64)), /energy/);
    assert.equal(typeof checkShot(pieces, { ...soft, forceY: 12 }, msg, 64), "object");
  });

  test("bot match: a report before the server's strike_visual, or a forged win on the own turn, pays nothing", async () => {
    const p = await newPlayer(t);
    const mm = await p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "BRONZE", token: p.accessToken });
    const found = await new Inbox(mm).first("matchFound", 10000);
    await mm.leave();
    const room = await p.sdk.joinById(found.roomId, { matchType: "REAL_1V1", roomCode: "BRONZE", token: p.accessToken });
    room.reconnection.enabled = false;
    const me: Seated = { player: p, room, inbox: new Inbox(room), sid: room.sessionId };
    await until(() => room.state.phase === "playing", "playing");
    assert.equal((await profile(t, p)).lockedCoins, 100, "the bot match is staked");
    const botSid = [...room.state.players.keys()].find((k) => k !== me.sid)!;
    if (room.state.currentTurn === botSid) {
      // The bot waits for the board report before its first strike: nothing struck yet.
      room.send("sim_done", report(me, []));
      await sleep(150);
      assert.equal(room.state.currentTurn, botSid);
      const positions: { id: string; x: number; y: number }[] = [];
      room.state.pieces.forEach((x: any) => positions.push({ id: x.id, x: x.x, y: x.y }));
      room.send("init_positions", { positions });
      await me.inbox.first("strike_visual");
      room.send("sim_done", report(me, []));
      await until(() => room.state.currentTurn === me.sid, "the human's turn");
    }
    room.send("sim_done", report(me, clearAll(me)));
    assert.equal(await me.inbox.next("invalidStrike"), "report_without_strike");
    room.send("strike", strike(0.5));
    room.send("sim_done", report(me, clearAll(me)));
    assert.equal(await me.inbox.next("invalidStrike"), "implausible_report");
    assert.equal(room.state.phase, "playing");
    const wallet = await profile(t, p);
    assert.deepEqual([wallet.coins, wallet.lockedCoins], [500, 100]);
    await room.leave();
  });
});

describe("board set-up", () => {
  test("geometry and opening positions count only from the opener, once, within the known board", async () => {
    const [w, l] = await match();
    const rack = (s: Seated, moved: Record<string, [number, number]>) => {
      const positions: { id: string; x: number; y: number }[] = [];
      s.room.state.pieces.forEach((x: any) => positions.push({ id: x.id, x: moved[x.id]?.[0] ?? x.x, y: moved[x.id]?.[1] ?? x.y }));
      return { positions };
    };
    // The seat not on turn inflates the board and moves the queen.
    l.room.send("board_geometry", { coinRadius: 0.31, strikerRadius: 0.45, pockets: [], maxForce: 30, boardHalf: 99 });
    l.room.send("init_positions", rack(l, { piece_0: [3.5, 3.5] }));
    // The opener's own report may not put the queen off the board either.
    w.room.send("board_geometry", { coinRadius: 0.31, strikerRadius: 0.45, pockets: [], maxForce: 30, boardHalf: 99 });
    w.room.send("init_positions", rack(w, { piece_0: [100, 100] }));
    w.room.send("init_positions", rack(w, { piece_0: [1, 1] }));
    await sleep(200);
    assert.deepEqual([piece(w, "piece_0").x, piece(w, "piece_0").y], [0, 0]);
    // A report still cannot rest a piece beyond the real cushions.
    const far = report(w, []);
    far.piecePositions[0] = { ...far.piecePositions[0], x: 8, y: 0 };
    w.room.send("strike", strike(20));
    w.room.send("sim_done", far);
    assert.equal(await w.inbox.next("invalidStrike"), "implausible_report");
  });
});
