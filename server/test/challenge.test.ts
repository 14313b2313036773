// Friend challenges over the presence room: every outcome, the checks before one goes out, and the
// match room both friends land in.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import type { TestServer } from "./helpers.js";
import { Inbox, befriend, byTurn, joinMatch, matchUp, newPlayer, startRoomServer, until, type Player } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  t = await startRoomServer({ CHALLENGE_TIMEOUT_MS: "700", TURN_SECONDS: "60" });
  t.server.db
    .prepare(`INSERT INTO room_types (code, name, entry_fee, house_cut_percent, reward, currency, min_elo, paid, bot_enabled, bot_paid,
      sort_order, game_mode, target_score) VALUES ('HIGHSTAKE', 'High Stake', 1000, 0, 2000, 'COINS', 0, 1, 0, 0, 99, 'CLASSIC', 0)`)
    .run();
});
after(async () => {
  await t.stop();
});

interface Online {
  p: Player;
  inbox: Inbox;
  room: import("@colyseus/sdk").Room;
}

async function online(p: Player): Promise<Online> {
  const room = await p.sdk.joinOrCreate("lobby_presence", { token: p.accessToken, deviceId: `dev-${p.userId}` });
  await until(() => room.state?.users?.get(p.userId), "own presence entry");
  return { p, room, inbox: new Inbox(room) };
}

/** Two friends, both in the presence room. */
async function friends(coins = 0): Promise<[Online, Online]> {
  const [a, b] = await Promise.all([newPlayer(t, coins), newPlayer(t, coins)]);
  await befriend(t, a, b);
  return [await online(a), await online(b)];
}

async function invite(from: Online, to: Online, roomCode = "BRONZE"): Promise<{ sent: any; invite: any }> {
  const sent = from.inbox.next("challenge_sent");
  const got = to.inbox.next("challenge_invite");
  from.room.send("challenge_invite", { toUserId: to.p.userId, roomCode });
  return { sent: await sent, invite: await got };
}

/** A reply over the player's presence connection: everything the server sent it before is in its inbox. */
async function roundTrip(o: Online): Promise<void> {
  const failed = o.inbox.next("challenge_failed");
  o.room.send("challenge_invite", { toUserId: "nobody", roomCode: "FREE" });
  await failed;
}

describe("friend challenges", () => {
  test("accepted: both friends get one match room and play it at the chosen stake", async () => {
    const [a, b] = await friends();
    const { sent, invite: inv } = await invite(a, b);
    const expiresBy = Date.now() + sent.expiresInMs;
    assert.equal(typeof sent.challengeId, "string");
    assert.equal(sent.expiresInMs, 700);
    assert.deepEqual(inv, {
      challengeId: sent.challengeId,
      fromUsername: a.p.username,
      fromAvatarUrl: "",
      roomCode: "BRONZE",
      roomName: "Bronze Table",
      entryFee: 100,
      currency: "COINS",
      expiresInMs: 700,
    });
    const ready = [a.inbox.next("challenge_ready"), b.inbox.next("challenge_ready")];
    b.room.send("challenge_response", { challengeId: sent.challengeId, accept: true });
    const [ra, rb] = await Promise.all(ready);
    assert.deepEqual(ra, rb);
    assert.equal(ra.challengeId, sent.challengeId);
    const seats = [await joinMatch(a.p, ra.roomId), await joinMatch(b.p, ra.roomId)];
    await until(() => seats[0].room.state.phase === "playing", "playing");
    assert.equal(seats[0].room.state.reward, 180);
    // Nothing expires after the challenge was taken up: past its expiry (and the room clock's next
    // tick), nothing came over either connection.
    await until(() => Date.now() > expiresBy + 100, "the challenge's expiry", 5000);
    await Promise.all([roundTrip(a), roundTrip(b)]);
    assert.equal(a.inbox.all("challenge_expired").length + b.inbox.all("challenge_expired").length, 0);
  });

  const endings: [string, (a: Online, b: Online, id: string) => void, [side: "a" | "b", type: string][]][] = [
    ["declined", (_a, b, id) => b.room.send("challenge_response", { challengeId: id, accept: false }), [["a", "challenge_declined"]]],
    ["cancelled by the challenger", (a, _b, id) => a.room.send("challenge_cancel", { challengeId: id }), [["b", "challenge_cancelled"]]],
    ["left unanswered", () => {}, [["a", "challenge_expired"], ["b", "challenge_expired"]]],
    ["abandoned by the invited friend", (_a, b) => void b.room.leave(), [["a", "challenge_failed"]]],
    ["abandoned by the challenger", (a) => void a.room.leave(), [["b", "challenge_cancelled"]]],
  ];
  for (const [name, act, expected] of endings) {
    test(`${name}: ${expected.map(([s, ty]) => `${s} gets "${ty}"`).join(", ")}`, async () => {
      const [a, b] = await friends();
      const { sent } = await invite(a, b);
      const side = { a, b };
      const waits = expected.map(([s, ty]) => side[s].inbox.next(ty, () => true, 3000));
      act(a, b, sent.challengeId);
      for (const got of await Promise.all(waits)) assert.equal(got.challengeId, sent.challengeId);
      assert.equal(a.inbox.all("challenge_ready").length, 0);
    });
  }

  test("only the invited friend answers and only the challenger cancels", async () => {
    const [a, b] = await friends();
    const { sent } = await invite(a, b);
    a.room.send("challenge_response", { challengeId: sent.challengeId, accept: true });
    b.room.send("challenge_cancel", { challengeId: sent.challengeId });
    // The challenge stays open until it expires; anything the wrong answers caused would come first.
    await Promise.all([a.inbox.first("challenge_expired", 3000), b.inbox.first("challenge_expired", 3000)]);
    assert.equal(a.inbox.all("challenge_ready").length + b.inbox.all("challenge_cancelled").length, 0);
  });

  test("refusals before the invitation goes out, each with its reason", async () => {
    const cases: [string, () => Promise<{ from: Online; toUserId: string; roomCode: string; cleanup?: () => Promise<void> }>, string][] = [
      ["not friends", async () => {
        const [x, y] = await Promise.all([newPlayer(t), newPlayer(t)]);
        const ox = await online(x);
        await online(y);
        return { from: ox, toUserId: y.userId, roomCode: "FREE" };
      }, "not_friends"],
      ["friend offline", async () => {
        const [x, y] = await Promise.all([newPlayer(t), newPlayer(t)]);
        await befriend(t, x, y);
        return { from: await online(x), toUserId: y.userId, roomCode: "FREE" };
      }, "friend_offline"],
      ["stake above the challenger's balance", async () => {
        const [x, y] = await friends();
        return { from: x, toUserId: y.p.userId, roomCode: "HIGHSTAKE" };
      }, "insufficient_funds"],
      ["unknown room", async () => {
        const [x, y] = await friends();
        return { from: x, toUserId: y.p.userId, roomCode: "NOPE" };
      }, "room_unavailable"],
      ["friend in a match", async () => {
        const [x, y] = await friends();
        const z = await newPlayer(t);
        await matchUp(y.p, z, "FREE");
        return { from: x, toUserId: y.p.userId, roomCode: "FREE" };
      }, "friend_in_game"],
    ];
    for (const [name, setup, reason] of cases) {
      const { from, toUserId, roomCode } = await setup();
      const failed = from.inbox.next("challenge_failed");
      from.room.send("challenge_invite", { toUserId, roomCode });
      const got = await failed;
      assert.deepEqual(got, { challengeId: "", reason }, name);
      assert.equal(from.inbox.all("challenge_sent").length, 0, name);
    }
  });

  test("one outgoing challenge at a time", async () => {
    const [a, b] = await friends();
    await invite(a, b);
    const failed = a.inbox.next("challenge_failed");
    a.room.send("challenge_invite", { toUserId: b.p.userId, roomCode: "FREE" });
    assert.equal((await failed).reason, "already_pending");
  });

  test("accepted after the challenger can no longer pay: both are told it failed", async () => {
    const [a, b] = await friends();
    const { sent } = await invite(a, b);
    t.server.db.prepare("UPDATE users SET coins = 10 WHERE id = ?").run(a.p.userId);
    const failed = [a.inbox.next("challenge_failed"), b.inbox.next("challenge_failed")];
    b.room.send("challenge_response", { challengeId: sent.challengeId, accept: true });
    for (const f of await Promise.all(failed)) assert.deepEqual(f, { challengeId: sent.challengeId, reason: "insufficient_funds" });
  });

  test("a challenge match room refuses anyone but the two friends", async () => {
    const [a, b] = await friends();
    const { sent } = await invite(a, b, "FREE");
    const ready = a.inbox.next("challenge_ready");
    b.room.send("challenge_response", { challengeId: sent.challengeId, accept: true });
    const { roomId } = await ready;
    const stranger = await newPlayer(t);
    await assert.rejects(joinMatch(stranger, roomId), (e: Error) => e.message.includes("room_unavailable"));
    const seat = await joinMatch(a.p, roomId);
    await assert.rejects(joinMatch(a.p, roomId), (e: Error) => e.message.includes("already_in_room"));
    const other = await joinMatch(b.p, roomId);
    await until(() => byTurn(seat, other)[0].room.state.phase === "playing", "playing");
  });
});
