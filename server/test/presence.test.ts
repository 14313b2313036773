// The presence room: statuses keyed by account, one device per account, statuses across a match,
// and the maintenance switch closing every kind of room.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import type { Room } from "@colyseus/sdk";
import type { TestServer } from "./helpers.js";
import { Inbox, byTurn, matchUp, newPlayer, profile, shoot, startRoomServer, until, type Player } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  t = await startRoomServer({ TURN_SECONDS: "60" });
});
after(async () => {
  await t.stop();
});

async function online(p: Player, deviceId = `dev-${p.userId}`): Promise<Room> {
  return p.sdk.joinOrCreate("lobby_presence", { token: p.accessToken, deviceId });
}

const status = (room: Room, userId: string): string | undefined => room.state?.users?.get(userId)?.status;

async function sessionBlocked(p: Player, deviceId: string): Promise<boolean> {
  const r = await t.call("GET", `/users/me/session-status?deviceId=${encodeURIComponent(deviceId)}`, { token: p.accessToken });
  assert.equal(r.status, 200);
  return r.body.blocked;
}

describe("presence", () => {
  test("each connected account has an entry keyed by its id, online; leaving removes it", async () => {
    const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
    const ra = await online(a);
    const rb = await online(b);
    await until(() => status(ra, b.userId) === "online" && status(rb, a.userId) === "online", "both online");
    await rb.leave();
    await until(() => status(ra, b.userId) === undefined, "b gone");
    await ra.leave();
  });

  test("a second device of the same account is refused, and its session reads as blocked", async () => {
    const a = await newPlayer(t);
    const first = await online(a, "phone-1");
    let firstClosed = false;
    first.onLeave(() => (firstClosed = true));
    await assert.rejects(online(a, "phone-2"), (e: Error) => e.message.includes("already_logged_in"));
    assert.equal(await sessionBlocked(a, "phone-2"), true);
    assert.equal(await sessionBlocked(a, "phone-1"), false);
    // The same device joining again takes over from its stale connection.
    const again = await online(a, "phone-1");
    await until(() => status(again, a.userId) === "online", "re-joined");
    await until(() => firstClosed, "the stale connection closed");
    await again.leave();
    // The presence room lets go of the device as the connection closes (on any process, through the shared presence).
    for (const end = Date.now() + 5000; await sessionBlocked(a, "phone-2"); ) {
      assert.ok(Date.now() < end, "signed out everywhere: no longer blocked");
      await new Promise((r) => setTimeout(r, 20));
    }
    const other = await online(a, "phone-2");
    await other.leave();
  });

  test("seated in a match a player is in_game, and online again once it is over", async () => {
    const [a, b, watcher] = await Promise.all([newPlayer(t), newPlayer(t), newPlayer(t)]);
    const [pa, pb, pw] = [await online(a), await online(b), await online(watcher)];
    const [x, y] = byTurn(...(await matchUp(a, b, "FREE")));
    await until(() => status(pw, a.userId) === "in_game" && status(pw, b.userId) === "in_game", "both in_game");
    await shoot(x, []);
    y.room.send("quit_match");
    await until(() => status(pw, a.userId) === "online" && status(pw, b.userId) === "online", "both online again");
    // Someone who comes online while seated shows in_game at once.
    const [c, d] = await Promise.all([newPlayer(t), newPlayer(t)]);
    await matchUp(c, d, "FREE");
    const pc = await online(c);
    await until(() => status(pc, c.userId) === "in_game", "c in_game on join");
    for (const r of [pa, pb, pw, pc]) await r.leave();
  });
});

describe("maintenance", () => {
  test("switching it on notifies every room, voids running matches and refuses new joins", async () => {
    const [a, b, s, p] = await Promise.all([newPlayer(t), newPlayer(t), newPlayer(t), newPlayer(t)]);
    const lobby = new Inbox(await online(p));
    const [x, y] = byTurn(...(await matchUp(a, b, "BRONZE")));
    await shoot(x, []);
    const search = new Inbox(await s.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "BRONZE", token: s.accessToken }));
    const notices = [lobby.first("maintenance"), x.inbox.first("maintenance"), y.inbox.first("maintenance"), search.first("searchError")];
    const r = await t.admin("POST", "/admin/maintenance", { maintenanceMode: true, maintenanceMessage: "back soon" });
    assert.equal(r.status, 200);
    try {
      const got = await Promise.all(notices);
      assert.equal(got[3].reason, "maintenance");
      await until(() => x.room.state.phase === "finished", "match ended");
      assert.equal(x.room.state.winnerId, "", "a match stopped by maintenance is voided");
      for (const pl of [a, b]) {
        const pr = await profile(t, pl);
        assert.deepEqual([pr.coins, pr.lockedCoins], [500, 0], "fees returned");
      }
      const late = await newPlayer(t);
      for (const join of [
        () => online(late),
        () => late.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: late.accessToken }),
        () => late.sdk.create("bot_room", { token: late.accessToken }),
      ]) {
        await assert.rejects(join(), (e: Error) => e.message.includes("maintenance"));
      }
    } finally {
      await t.admin("POST", "/admin/maintenance", { maintenanceMode: false });
    }
  });

  test("a search made after maintenance was switched off again is kept, however soon, and paired", async () => {
    const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
    const search = (p: Player) => p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: p.accessToken });
    assert.equal((await t.admin("POST", "/admin/maintenance", { maintenanceMode: true })).status, 200);
    assert.equal((await t.admin("POST", "/admin/maintenance", { maintenanceMode: false })).status, 200);
    const first = await search(a);
    let closed = false;
    first.onLeave(() => (closed = true));
    const inbox = new Inbox(first);
    // Past the kick that the switching on had set off (200 ms here).
    await new Promise((r) => setTimeout(r, 500));
    const second = await search(b);
    try {
      const found = await Promise.all([inbox.first("matchFound"), new Inbox(second).first("matchFound")]);
      assert.equal(found[0].roomId, found[1].roomId);
      assert.equal(closed, false, "the first search was closed by the kick");
    } finally {
      // A room closed by the server is not left again (the call would wait for ever).
      await Promise.all([closed ? undefined : first.leave(), second.leave()]).catch(() => {});
    }
  });
});
