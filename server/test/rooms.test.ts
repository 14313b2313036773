// Matchmaking and match rooms driven through the official SDK: pairing, full matches in both modes,
// fouls, the queen, sudden death, out-of-turn strikes and reports from the wrong seat.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import type { TestServer } from "./helpers.js";
import { Inbox, byTurn, joinMatch, matchUp, newPlayer, piece, pieceIds, profile, roundTrip, settledState, shoot, startRoomServer, until, type Seated } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  t = await startRoomServer({ TURN_SECONDS: "60" });
  const addRoom = t.server.db.prepare(`INSERT INTO room_types (code, name, entry_fee, house_cut_percent, reward, currency, min_elo, paid,
    bot_enabled, bot_paid, sort_order, game_mode, target_score) VALUES (?, ?, ?, 0, ?, 'COINS', 0, ?, 0, 0, 99, ?, ?)`);
  addRoom.run("HIGHSTAKE", "High Stake", 1000, 2000, 1, "CLASSIC", 0);
  addRoom.run("LONGPTS", "Long Points", 0, 0, 0, "POINTS", 300);
});
after(async () => {
  await t.stop();
});

async function match(roomCode: string, coins = 0): Promise<[Seated, Seated]> {
  const [a, b] = await Promise.all([newPlayer(t, coins), newPlayer(t, coins)]);
  const [x, y] = await matchUp(a, b, roomCode);
  return byTurn(x, y);
}

describe("matchmaking", () => {
  test("pairs two searchers of one room code into one match room with both seats filled", async () => {
    const [first, second] = await match("BRONZE");
    const st = first.room.state;
    assert.equal(st.players.size, 2);
    assert.equal(st.pieces.length, 19);
    assert.equal(st.phase, "playing");
    assert.equal(st.colorsAssigned, true);
    assert.equal(st.openingPlayer, first.sid);
    assert.equal(st.gameMode, "CLASSIC");
    assert.equal(st.reward, 180);
    const me = st.players.get(first.sid);
    const other = st.players.get(second.sid);
    assert.equal(me.userId, first.player.userId);
    assert.equal(me.username, first.player.username);
    assert.equal(me.assignedColor, "white");
    assert.equal(other.assignedColor, "black");
    assert.deepEqual([me.team, other.team].sort(), [0, 1]);
    assert.equal(second.room.state.currentTurn, first.sid);
    // The stake is held while the match runs.
    assert.equal((await profile(t, first.player)).lockedCoins, 100);
  });

  test("searchers of different room codes are not paired", async () => {
    const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
    const ra = await a.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: a.accessToken });
    const rb = await b.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "BRONZE", token: b.accessToken });
    try {
      const ia = new Inbox(ra);
      // A pair would leave the queue at once: both counted as waiting means the second search found no
      // partner. (With two processes each may wait in its own process's room.)
      await until(() => (ra.roomId === rb.roomId ? ra.state.searching === 2 : ra.state.searching === 1 && rb.state.searching === 1), "both waiting");
      assert.equal(ia.all("matchFound").length, 0);
    } finally {
      await Promise.all([ra.leave(), rb.leave()]);
    }
  });

  test("a paired player who can no longer pay is refused by the match room, which aborts for the other", async () => {
    const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
    const ids = await Promise.all(
      [a, b].map(async (p) => {
        const mm = await p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "BRONZE", token: p.accessToken });
        const found = await new Inbox(mm).first("matchFound");
        await mm.leave();
        return found.roomId as string;
      }),
    );
    const seat = await joinMatch(a, ids[0], { matchType: "REAL_1V1", roomCode: "BRONZE" });
    t.server.db.prepare("UPDATE users SET coins = 10 WHERE id = ?").run(b.userId);
    const aborted = seat.inbox.next("match_aborted");
    await assert.rejects(joinMatch(b, ids[1], { matchType: "REAL_1V1", roomCode: "BRONZE" }), (e: Error) => e.message.includes("insufficient_funds"));
    assert.equal((await aborted).reason, "opponent_unavailable");
    assert.equal((await profile(t, a)).lockedCoins, 0);
  });

  const refusals: [string, (p: Awaited<ReturnType<typeof newPlayer>>) => Record<string, string>, string][] = [
    ["a rating below the room's gate", (p) => ({ roomCode: "SILVER", token: p.accessToken }), "elo_too_low"],
    ["a stake above the spendable balance", (p) => ({ roomCode: "HIGHSTAKE", token: p.accessToken }), "insufficient_funds"],
    ["an unknown room code", (p) => ({ roomCode: "NOPE", token: p.accessToken }), "room_unavailable"],
    ["a bad token", () => ({ roomCode: "FREE", token: "garbage" }), "unauthorized"],
  ];
  for (const [name, options, word] of refusals) {
    test(`refuses ${name} with "${word}"`, async () => {
      const p = await newPlayer(t);
      await assert.rejects(p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", ...options(p) }), (e: Error) => e.message.includes(word));
    });
  }
});

describe("classic match", () => {
  test("played to the end by reports: the winner is paid the reward, the loser's fee is taken, ratings move", async () => {
    const [w, l] = await match("BRONZE");
    const whites = pieceIds(w, "white");
    // Queen and a white in one shot: covered at once, extra turn.
    await shoot(w, ["piece_0", whites[0]]);
    assert.equal(w.room.state.queenPocketed, true);
    assert.equal(w.room.state.queenPocketedBy, w.sid);
    assert.equal(w.room.state.currentTurn, w.sid);
    // A black falls: the black player's count goes up, the turn passes.
    await shoot(w, [pieceIds(w, "black")[0]]);
    assert.equal(w.room.state.currentTurn, l.sid);
    assert.equal(w.room.state.players.get(l.sid).score, 1);
    await shoot(l, []);
    const wWallet = w.inbox.next("wallet");
    const lWallet = l.inbox.next("wallet");
    await shoot(w, whites.slice(1));
    const st = w.room.state;
    assert.equal(st.phase, "finished");
    assert.equal(st.winnerId, w.sid);
    assert.equal(st.reward, 180);
    assert.equal(st.leftBySessionId, "");
    assert.equal(st.players.get(w.sid).score, 9);
    assert.equal((await wWallet).coins, 580);
    assert.equal((await lWallet).coins, 400);
    const [pw, pl] = [await profile(t, w.player), await profile(t, l.player)];
    assert.deepEqual([pw.coins, pw.lockedCoins, pw.wins, pw.elo], [580, 0, 1, 1016]);
    assert.deepEqual([pl.coins, pl.lockedCoins, pl.losses, pl.elo], [400, 0, 1, 984]);
  });

  test("a striker foul returns one own coin to the board, ends the turn and is announced", async () => {
    const [w, l] = await match("FREE");
    const [c1, c2] = pieceIds(w, "white");
    await shoot(w, [c1]);
    const foul = l.inbox.next("foul");
    await shoot(w, [c2], true);
    assert.equal((await foul).by, w.sid);
    assert.equal(w.room.state.currentTurn, l.sid);
    assert.equal(piece(w, c2).pocketed, false, "the coin of the foul shot goes back");
    assert.equal(piece(w, c1).pocketed, true);
    assert.equal(w.room.state.players.get(w.sid).score, 1);
    const c2p = piece(w, c2);
    assert.ok(Math.hypot(c2p.x, c2p.y) < 2, "returned near the centre");
  });

  test("a queen pocketed alone waits for cover; an own coin in the next shot covers it", async () => {
    const [w] = await match("FREE");
    await shoot(w, ["piece_0"]);
    assert.deepEqual([w.room.state.queenPendingCover, w.room.state.queenPocketed, w.room.state.currentTurn], [true, false, w.sid]);
    await shoot(w, [pieceIds(w, "white")[0]]);
    assert.deepEqual([w.room.state.queenPendingCover, w.room.state.queenPocketed, w.room.state.queenPocketedBy], [false, true, w.sid]);
  });

  test("an uncovered queen returns to the board when its holder's turn ends", async () => {
    const [w, l] = await match("FREE");
    await shoot(w, ["piece_0"]);
    await shoot(w, []);
    const q = piece(w, "piece_0");
    assert.deepEqual([q.pocketed, w.room.state.queenPendingCover, w.room.state.queenPocketedBy, w.room.state.currentTurn], [false, false, "", l.sid]);
  });

  test("clearing own coins with the queen still on the board loses", async () => {
    const [w, l] = await match("FREE");
    await shoot(w, pieceIds(w, "white"));
    assert.equal(w.room.state.phase, "finished");
    assert.equal(w.room.state.winnerId, l.sid);
  });

  test("a strike out of turn is answered with invalidStrike and relayed to nobody", async () => {
    const [w, l] = await match("FREE");
    const invalid = l.inbox.next("invalidStrike");
    l.room.send("strike", { forceX: 1, forceY: 10, posX: 0, posY: 3 });
    assert.equal(typeof (await invalid), "string");
    await roundTrip(w);
    assert.equal(w.inbox.all("strike_visual").length, 0);
    // The shooter's own strike reaches the other seat only.
    w.room.send("strike", { forceX: 1.5, forceY: 22, posX: 0.5, posY: -3.05 });
    assert.deepEqual(await l.inbox.next("strike_visual"), { forceX: 1.5, forceY: 22, posX: 0.5, posY: -3.05 });
    assert.equal(w.inbox.all("strike_visual").length, 0);
  });

  test("a shot report from the seat not on turn is ignored", async () => {
    const [w, l] = await match("FREE");
    const coin = pieceIds(w, "black")[0];
    l.room.send("sim_done", { piecePositions: [], pocketEvents: [{ id: coin }], strikerFoul: false, strikerX: 0, strikerY: 3 });
    await roundTrip(l);
    await settledState(w);
    assert.equal(piece(w, coin).pocketed, false);
    assert.equal(w.room.state.currentTurn, w.sid);
    await shoot(w, []);
    assert.equal(w.room.state.currentTurn, l.sid);
  });

  test("an inconsistent report (a piece already off the board) is ignored", async () => {
    const [w] = await match("FREE");
    const [c1, c2] = pieceIds(w, "white");
    await shoot(w, [c1]);
    w.room.send("sim_done", { piecePositions: [], pocketEvents: [{ id: c2 }, { id: c1 }], strikerFoul: false });
    await settledState(w);
    assert.equal(piece(w, c2).pocketed, false);
    assert.equal(w.room.state.currentTurn, w.sid);
  });

  test("relays replays, placement, aim and quick chat to the other seat", async () => {
    const [w, l] = await match("FREE");
    w.room.send("striker_pos", { x: 1.25, y: -3.05 });
    assert.deepEqual(await l.inbox.next("opponent_striker_pos"), { x: 1.25, y: -3.05 });
    w.room.send("striker_aim", { x: 1.25, y: -3.05, dx: 0.5, dy: -1, aiming: true });
    assert.deepEqual(await l.inbox.next("opponent_striker_aim"), { x: 1.25, y: -3.05, dx: 0.5, dy: -1, aiming: true });
    // A replay far beyond the transport's default frame size, of the shot just struck.
    w.room.send("strike", { forceX: 0, forceY: 10, posX: 0, posY: -3.05 });
    const n = 3000;
    const replay = { pieceIds: ["piece_3"], trackStart: [0], trackLen: [n], trackT: Array.from({ length: n }, (_, i) => i / 30), trackX: new Array(n).fill(0.5), trackY: new Array(n).fill(1.5), duration: n / 30 };
    w.room.send("shot_replay", replay);
    const got = await l.inbox.next("opponent_shot_replay");
    assert.equal(got.trackT.length, n);
    assert.equal(got.duration, replay.duration);
    l.room.send("chat_send", { id: "gg" });
    const chats = await Promise.all([w.inbox.next("chat_message"), l.inbox.next("chat_message")]);
    for (const c of chats) assert.deepEqual(c, { bySessionId: l.sid, id: "gg" });
    assert.equal(w.inbox.all("opponent_striker_pos").length, 0, "nothing echoes back to the sender");
  });
});

describe("points match", () => {
  test("the first to the target wins: red 50, white 20, black 10", async () => {
    const [a, b] = await match("POINTS");
    assert.equal(a.room.state.gameMode, "POINTS");
    assert.equal(a.room.state.targetScore, 120);
    await shoot(a, ["piece_0", pieceIds(a, "black")[0]]);
    assert.equal(a.room.state.players.get(a.sid).score, 60);
    await shoot(a, []);
    await shoot(b, [pieceIds(b, "white")[0]]);
    assert.equal(b.room.state.players.get(b.sid).score, 20);
    await shoot(b, []);
    await shoot(a, pieceIds(a, "white").slice(0, 3));
    assert.equal(a.room.state.phase, "finished");
    assert.equal(a.room.state.winnerId, a.sid);
    assert.equal(a.room.state.players.get(a.sid).score, 120);
  });

  test("a board emptied level starts sudden death, and the next pocket wins", async () => {
    const [a, b] = await match("LONGPTS");
    const w = pieceIds(a, "white");
    const k = pieceIds(a, "black");
    // 160 each: A takes the queen, four whites and three blacks; B five whites and six blacks.
    await shoot(a, ["piece_0", ...w.slice(0, 4), ...k.slice(0, 3)]);
    await shoot(a, []);
    const started = Promise.all([a.inbox.next("tiebreak_started"), b.inbox.next("tiebreak_started")]);
    await shoot(b, [...w.slice(4), ...k.slice(3)]);
    await started;
    const st = a.room.state;
    assert.equal(st.tiebreak, true);
    assert.equal(st.phase, "playing");
    assert.equal(pieceIds(a, "white").length + pieceIds(a, "black").length, 18, "the board is racked again");
    assert.equal(piece(a, "piece_0").pocketed, false);
    assert.equal(st.currentTurn, a.sid, "the other player opens the sudden death");
    await shoot(a, []);
    await shoot(b, [pieceIds(b, "black")[0]]);
    assert.equal(st.phase, "finished");
    assert.equal(st.winnerId, b.sid);
  });
});

describe("leaving", () => {
  test("quitting before any turn is played voids the match and returns the fees", async () => {
    const [a, b] = await match("BRONZE");
    a.room.send("quit_match");
    await until(() => b.room.state.phase === "finished", "finished");
    assert.equal(b.room.state.winnerId, "");
    assert.equal(b.room.state.leftBySessionId, a.sid);
    for (const p of [a.player, b.player]) {
      const pr = await profile(t, p);
      assert.deepEqual([pr.coins, pr.lockedCoins], [500, 0]);
    }
  });

  test("leaving after play began forfeits to the one who stayed", async () => {
    const [a, b] = await match("BRONZE");
    await shoot(a, []);
    const wallet = b.inbox.next("wallet");
    await a.room.leave();
    await until(() => b.room.state.phase === "finished", "finished");
    assert.equal(b.room.state.winnerId, b.sid);
    assert.equal(b.room.state.leftBySessionId, a.sid);
    assert.equal((await wallet).coins, 580);
  });
});
