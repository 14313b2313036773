// The server bot: its shot planner, and bot matches through "bot_room" and through matchmaking.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { DEFAULT_GEOMETRY, botValue, planStrike, type PlannedStrike } from "#src/bot/planner.js";
import type { BoardPiece } from "#src/rules/board.js";
import type { TestServer } from "./helpers.js";
import { Inbox, newPlayer, profile, report, settledState, shoot, startRoomServer, until, type Seated } from "./roomsHarness.js";

const coin = (id: string, color: BoardPiece["color"], x: number, y: number): BoardPiece => ({ id, color, x, y, pocketed: false });
const g = DEFAULT_GEOMETRY;
const contact = g.coinRadius + g.strikerRadius;

/** Where the striker's straight path passes closest to a point, and how close. */
function miss(plan: PlannedStrike, p: { x: number; y: number }): number {
  const l = Math.hypot(plan.forceX, plan.forceY);
  const ux = plan.forceX / l;
  const uy = plan.forceY / l;
  const t = (p.x - plan.posX) * ux + (p.y - plan.posY) * uy;
  return Math.hypot(plan.posX + ux * t - p.x, plan.posY + uy * t - p.y);
}

/** The ghost point: where the striker's centre must be to send the coin straight at the pocket. */
function ghost(c: BoardPiece, pocket: { x: number; y: number }) {
  const d = Math.hypot(pocket.x - c.x, pocket.y - c.y);
  return { x: c.x - ((pocket.x - c.x) / d) * contact, y: c.y - ((pocket.y - c.y) / d) * contact };
}

describe("bot planner", () => {
  test("pots a lone own coin: the striker's path runs through the ghost point of a pocket", () => {
    const target = coin("piece_2", "black", 1.0, -1.5);
    const plan = planStrike([target, coin("piece_1", "white", -2, 0)], 1, botValue("CLASSIC", "black", false));
    assert.equal(plan.targetId, "piece_2");
    assert.equal(plan.posY, g.baseline, "team 1 shoots from the top baseline");
    assert.ok(Math.abs(plan.posX) <= g.sliderMax);
    assert.ok(miss(plan, ghost(target, g.pockets[plan.pocket])) < 0.05);
    const f = Math.hypot(plan.forceX, plan.forceY);
    assert.ok(f > 0 && f <= g.maxForce);
  });

  test("never aims through a piece in the way", () => {
    const target = coin("piece_2", "black", 0, -1);
    const open = planStrike([target], 1, botValue("CLASSIC", "black", false));
    assert.ok(open.pocket >= 0, "with a clear board the coin is potted");
    // A wall of white coins across the board between the top baseline and the target.
    const wall = [-2.4, -1.6, -0.8, 0, 0.8, 1.6, 2.4].map((x, i) => coin(`piece_${20 + i}`, "white", x, 1.2));
    const blocked = planStrike([target, ...wall], 1, botValue("CLASSIC", "black", false));
    assert.equal(blocked.pocket, -1);
  });

  test("aims only at what the mode values: own coins in classic, anything in points", () => {
    const pieces = [coin("piece_1", "white", 1, 1), coin("piece_2", "black", -1.5, -1)];
    assert.equal(planStrike(pieces, 0, botValue("CLASSIC", "black", false)).targetId, "piece_2");
    assert.equal(planStrike(pieces, 0, botValue("CLASSIC", "white", false)).targetId, "piece_1");
    const queen = [coin("piece_0", "red", 0.5, 1.5), coin("piece_2", "black", -0.6, 0.8)];
    assert.equal(planStrike(queen, 0, botValue("POINTS", "white", false)).targetId, "piece_0");
  });

  test("with no pot in sight it still strikes forward from its own baseline", () => {
    const plan = planStrike([coin("piece_1", "white", 0, 0)], 0, botValue("CLASSIC", "black", false));
    assert.equal(plan.posY, -g.baseline);
    assert.ok(plan.forceY > 0);
    assert.equal(plan.pocket, -1);
  });

  test("plans on the geometry a board reported", () => {
    const geo = { ...g, baseline: 4.1, sliderMax: 3.5, maxForce: 50, pockets: [{ x: -5, y: -5 }, { x: 5, y: -5 }, { x: -5, y: 5 }, { x: 5, y: 5 }] };
    const target = coin("piece_4", "black", 3, -3.2);
    const plan = planStrike([target], 1, botValue("CLASSIC", "black", false), geo);
    assert.equal(plan.posY, 4.1);
    assert.ok(Math.hypot(plan.forceX, plan.forceY) <= 50);
    assert.ok(miss(plan, ghost(target, geo.pockets[plan.pocket])) < 0.05);
  });
});

let t: TestServer;
before(async () => {
  t = await startRoomServer({ MATCHMAKING_BOT_WAIT_MS: "300", BOT_THINK_MS: "50" });
});
after(async () => {
  await t.stop();
});

async function botSeatOf(s: Seated): Promise<string> {
  return until(() => {
    let sid = "";
    s.room.state.players.forEach((p: any, k: string) => {
      if (p.isBot) sid = k;
    });
    return sid;
  }, "the bot seat");
}

/** Reports the board as a client does after mapping its pieces. */
function reportBoard(s: Seated) {
  const positions: { id: string; x: number; y: number }[] = [];
  s.room.state.pieces.forEach((p: any) => positions.push({ id: p.id, x: p.x, y: p.y }));
  s.room.send("init_positions", { positions });
  s.room.send("striker_baseline", { magnitude: 3.05, sliderMax: 2.7 });
  s.room.send("board_geometry", { coinRadius: 0.31, strikerRadius: 0.45, pockets: DEFAULT_GEOMETRY.pockets, maxForce: 30, boardHalf: 4.57 });
}

describe("bot matches", () => {
  test("bot_room: the bot's strikes arrive as strike_visual, and the human's report of them plays its turn", async () => {
    const p = await newPlayer(t);
    const room = await p.sdk.create("bot_room", { token: p.accessToken });
    const me: Seated = { player: p, room, inbox: new Inbox(room), sid: room.sessionId };
    await until(() => room.state.phase === "playing", "playing");
    assert.equal(room.state.players.size, 2);
    assert.equal(room.state.matchType, "BOT_1V1");
    const bot = await botSeatOf(me);
    const botState = room.state.players.get(bot);
    assert.equal(botState.team, 1);
    assert.notEqual(botState.assignedColor, room.state.players.get(me.sid).assignedColor);
    reportBoard(me);
    if (room.state.currentTurn === me.sid) await shoot(me, []);
    const strike = await me.inbox.first("strike_visual");
    for (const k of ["forceX", "forceY", "posX", "posY"]) assert.equal(typeof strike[k], "number");
    assert.equal(strike.posY, 3.05);
    assert.ok(strike.forceY < 0, "the bot shoots down the board");
    assert.equal(room.state.currentTurn, bot);
    // The human's client simulated it: nothing fell, so the turn comes back.
    room.send("sim_done", report(me, []));
    await until(() => room.state.currentTurn === me.sid, "turn back to the human");
  });

  test("a report for the bot's turn before the bot struck is ignored", async () => {
    const p = await newPlayer(t);
    const room = await p.sdk.create("bot_room", { token: p.accessToken });
    const me: Seated = { player: p, room, inbox: new Inbox(room), sid: room.sessionId };
    await until(() => room.state.phase === "playing", "playing");
    const bot = await botSeatOf(me);
    // No board report: the bot waits for it before opening, so nothing has been struck yet.
    if (room.state.currentTurn === me.sid) await shoot(me, []);
    assert.equal(room.state.currentTurn, bot);
    const black = (() => {
      let id = "";
      room.state.pieces.forEach((x: any) => {
        if (!id && x.color === room.state.players.get(bot).assignedColor) id = x.id;
      });
      return id;
    })();
    room.send("sim_done", report(me, [black]));
    await settledState(me);
    assert.equal(me.inbox.all("strike_visual").length, 0);
    let pocketed = false;
    room.state.pieces.forEach((x: any) => (pocketed ||= x.id === black && x.pocketed));
    assert.equal(pocketed, false);
  });

  test("a lone searcher in a bot-enabled room is paired with the bot after the wait", async () => {
    const p = await newPlayer(t);
    const mm = await p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "BRONZE", token: p.accessToken });
    const found = await new Inbox(mm).first("matchFound", 3000);
    await mm.leave();
    const room = await p.sdk.joinById(found.roomId, { matchType: "REAL_1V1", roomCode: "BRONZE", token: p.accessToken });
    const me: Seated = { player: p, room, inbox: new Inbox(room), sid: room.sessionId };
    await until(() => room.state.phase === "playing", "playing");
    await botSeatOf(me);
    assert.equal(room.state.reward, 180, "the bronze room is staked against the bot");
    assert.equal((await profile(t, p)).lockedCoins, 100);
    room.send("quit_match");
    await until(() => room.state.phase === "finished", "finished");
    assert.equal(room.state.winnerId, "", "left before a turn was played: voided");
    assert.equal((await profile(t, p)).lockedCoins, 0);
  });
});
