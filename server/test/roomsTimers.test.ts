// The timed side of a match: the turn clock, dropped connections and their window, rematch negotiation.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { sleep, type TestServer } from "./helpers.js";
import { byTurn, dropConnection, joinMatch, matchUp, newPlayer, piece, pieceIds, profile, report, roundTrip, shoot, startRoomServer, until, Inbox, type Seated } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  // The match-join wait keeps its default here (a match-up on a loaded machine must never run into it);
  // its own test, with a short one, is matchJoinWait.test.ts.
  t = await startRoomServer({ TURN_SECONDS: "2", RECONNECT_SECONDS: "2", REMATCH_TIMEOUT_MS: "800" });
});
after(async () => {
  await t.stop();
});

async function match(roomCode = "BRONZE"): Promise<[Seated, Seated]> {
  const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
  const [x, y] = await matchUp(a, b, roomCode);
  return byTurn(x, y);
}

/** A finished, settled match between two people who are both still in the room. */
async function finishedMatch(): Promise<[Seated, Seated]> {
  const [a, b] = await match();
  await shoot(a, []);
  b.room.send("quit_match");
  await until(() => a.room.state.phase === "finished" && b.room.state.phase === "finished", "finished");
  return [a, b];
}

describe("turn clock", () => {
  test("a turn that runs out is announced, passes, and takes back an uncovered queen", async () => {
    const [a, b] = await match("FREE");
    await shoot(a, ["piece_0"]);
    assert.equal(a.room.state.queenPendingCover, true);
    assert.ok(a.room.state.turnTimeRemaining <= 2);
    const timeout = await b.inbox.next("turn_timeout", () => true, 4000);
    assert.equal(timeout.sessionId, a.sid);
    await until(() => a.room.state.currentTurn === b.sid, "turn passed");
    assert.equal(piece(a, "piece_0").pocketed, false);
    assert.equal(a.room.state.queenPendingCover, false);
    assert.equal(a.room.state.turnTimeRemaining, 2, "the clock restarts for the next turn");
  });
});

describe("dropped connections", () => {
  test("a drop pauses the match for the window, and the return resumes it", async () => {
    const [a, b] = await match();
    const disconnected = b.inbox.next("opponent_disconnected");
    dropConnection(a.room);
    assert.deepEqual(await disconnected, { seconds: 2 });
    await until(() => b.room.state.paused && !b.room.state.players.get(a.sid).connected, "paused");
    const reconnected = b.inbox.next("opponent_reconnected");
    const back = await a.player.sdk.reconnect(a.room.reconnectionToken);
    await reconnected;
    assert.equal(back.sessionId, a.sid);
    await until(() => !b.room.state.paused && b.room.state.players.get(a.sid).connected, "resumed");
    await until(() => back.state?.currentTurn, "the returned seat's first state");
    assert.equal(back.state.currentTurn, a.sid, "the turn survives the pause");
    // The returned seat plays on.
    const seat = { ...a, room: back, inbox: new Inbox(back) };
    await shoot(seat, []);
    // The same state reaches the other board over its own connection, a moment apart.
    await until(() => b.room.state.currentTurn === b.sid, "the turn passed on the other board");
  });

  test("a shot reported while the opponent is away counts, and the next turn waits for the return", async () => {
    const [a, b] = await match();
    const coin = pieceIds(a, a.room.state.players.get(a.sid).assignedColor)[0];
    a.room.send("strike", { forceX: 0, forceY: 20, posX: 0, posY: -3.05 });
    await until(() => a.room.state.striker.inMotion, "the strike");
    dropConnection(b.room);
    const droppedAt = Date.now();
    await until(() => a.room.state.paused, "paused");
    a.room.send("sim_done", report(a, [coin]));
    await until(() => piece(a, coin).pocketed, "the shot applied during the pause");
    assert.equal(a.room.state.players.get(a.sid).score, 1);
    assert.equal(a.room.state.currentTurn, a.sid);
    // The next turn began during the pause. Away past the first of its 2 s, well inside the 2 s window:
    // a clock that had counted the time away would show less than the full time on the return.
    await sleep(Math.max(0, droppedAt + 1200 - Date.now()));
    assert.equal(a.room.state.phase, "playing");
    let atReturn: number | undefined;
    const watch = (s: any) => {
      if (atReturn === undefined && !s.paused) atReturn = s.turnTimeRemaining;
    };
    a.room.onStateChange(watch);
    const back = await b.player.sdk.reconnect(b.room.reconnectionToken);
    await until(() => atReturn !== undefined, "resumed");
    a.room.onStateChange.remove(watch);
    // The returned seat's own first state may come after the other seat has seen the resume.
    await until(() => back.state?.currentTurn, "the returned seat's state");
    assert.equal(back.state.currentTurn, a.sid);
    assert.equal(atReturn, 2, "the full time when play resumes");
    // Three moves of the striker, each seen in its own patch, span more than one tick of the clock.
    for (const x of [0.5, -0.5, 0.25]) {
      a.room.send("striker_pos", { x, y: a.room.state.striker.y });
      await until(() => a.room.state.striker.x === x, "the striker's new place");
    }
    assert.equal(a.room.state.turnTimeRemaining, 2, "the clock counts from the return");
    assert.equal(a.inbox.all("turn_timeout").length, 0);
  });

  test("a window that expires forfeits the match to the one who stayed", async () => {
    const [a, b] = await match();
    await shoot(a, []);
    dropConnection(a.room);
    await until(() => b.room.state.phase === "finished", "finished", 6000);
    assert.equal(b.room.state.winnerId, b.sid);
    assert.equal(b.room.state.leftBySessionId, a.sid);
    assert.equal((await profile(t, a.player)).coins, 400);
    assert.equal((await profile(t, b.player)).coins, 580);
  });
});

describe("rematch", () => {
  test("accepted: both are sent to one new room with their seats reserved", async () => {
    const [a, b] = await finishedMatch();
    const offered = b.inbox.next("rematch_offered");
    const waiting = a.inbox.next("rematch_waiting");
    a.room.send("rematch_request");
    assert.deepEqual(await offered, { fromSessionId: a.sid, entryFee: 100, currency: "COINS", timeoutMs: 800 });
    assert.equal((await waiting).timeoutMs, 800);
    const go = [a.inbox.next("rematch_go"), b.inbox.next("rematch_go")];
    b.room.send("rematch_accept");
    const [ga, gb] = await Promise.all(go);
    assert.equal(ga.roomId, gb.roomId);
    await Promise.all([a.room.leave(), b.room.leave()]);
    const seats = [await joinMatch(a.player, ga.roomId), await joinMatch(b.player, ga.roomId)];
    await until(() => seats[0].room.state.phase === "playing", "rematch playing");
    const ids: string[] = [];
    seats[0].room.state.players.forEach((p: any) => ids.push(p.userId));
    assert.deepEqual(ids.sort(), [a.player.userId, b.player.userId].sort());
    // Nobody else may take a seat in it.
    const stranger = await newPlayer(t);
    await assert.rejects(joinMatch(stranger, ga.roomId));
  });

  test("both asking at once: the late accept of the crossed offer does not call the rematch off", async () => {
    const [a, b] = await finishedMatch();
    const go = [a.inbox.next("rematch_go"), b.inbox.next("rematch_go")];
    const waiting = a.inbox.next("rematch_waiting");
    a.room.send("rematch_request");
    await waiting;
    // b asked before a's offer reached it, and its client accepts the offer when it arrives.
    b.room.send("rematch_request");
    b.room.send("rematch_accept");
    const [ga, gb] = await Promise.all(go);
    assert.equal(ga.roomId, gb.roomId);
    // b's late accept is handled before b's round trip, and anything it sent a comes before a's.
    await roundTrip(b);
    await roundTrip(a);
    assert.deepEqual([...a.inbox.all("rematch_unavailable"), ...b.inbox.all("rematch_unavailable")], []);
  });

  const endings: [string, (a: Seated, b: Seated) => void, "a" | "both", string, Record<string, string> | null][] = [
    ["declined", (_a, b) => b.room.send("rematch_decline"), "a", "rematch_declined", { reason: "declined" }],
    ["left unanswered", () => {}, "both", "rematch_expired", null],
    ["abandoned by the opponent", (_a, b) => void b.room.leave(), "a", "rematch_unavailable", { reason: "opponent_gone" }],
  ];
  for (const [name, act, who, type, fields] of endings) {
    test(`${name}: answered with "${type}"`, async () => {
      const [a, b] = await finishedMatch();
      const offered = b.inbox.next("rematch_offered");
      a.room.send("rematch_request");
      await offered;
      const waits = [a, ...(who === "both" ? [b] : [])].map((s) => s.inbox.next(type, () => true, 3000));
      act(a, b);
      for (const got of await Promise.all(waits)) {
        if (fields) for (const [k, v] of Object.entries(fields)) assert.equal(got[k], v);
      }
      if (type !== "rematch_expired") assert.equal(a.inbox.all("rematch_go").length, 0);
    });
  }

  test("a rematch the requester cannot pay for is unavailable and never offered", async () => {
    const [a, b] = await finishedMatch();
    // The loser has 400 left; spend it down below the fee.
    t.server.db.prepare("UPDATE users SET coins = 50 WHERE id = ?").run(b.player.userId);
    const unavailable = b.inbox.next("rematch_unavailable");
    b.room.send("rematch_request");
    assert.deepEqual(await unavailable, { reason: "insufficient_funds", bySessionId: b.sid });
    assert.equal(a.inbox.all("rematch_offered").length, 0);
  });
});
