// Two server processes on one database and one Redis (the two-process run, CARROM_TEST_SCALE=1): players
// who reach different processes meet, challenges and the one-device rule cross processes, maintenance
// reaches every room, and killing one process leaves the other's matches alone and loses no coin.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Client, type Room } from "@colyseus/sdk";
import { newPhone, scaleRun, startTestServer, type TestServer } from "./helpers.js";
import { Inbox, befriend, byTurn, joinMatch, newPlayer, pieceIds, profile, shoot, startRoomServer, until, type Player, type Seated } from "./roomsHarness.js";

const skip = scaleRun ? false : "runs in the two-process run (CARROM_TEST_SCALE=1)";
let t: TestServer;
before(async () => {
  if (!skip) t = await startRoomServer({ TURN_SECONDS: "60", CHALLENGE_TIMEOUT_MS: "5000" });
});
after(async () => {
  await t?.stop();
});

/** A player whose every call goes to one process (0 or 1), never through the front door. */
async function playerAt(i: number, coins?: number): Promise<Player> {
  const p = await newPlayer(t, coins);
  p.sdk = new Client(t.processUrls[i]);
  p.sdk.auth.token = p.accessToken;
  return p;
}

/** Which process a room's connection went to: the one that holds the room. */
function processOf(room: Room): number {
  const url = new URL((room as unknown as { connection: { url: string } }).connection.url);
  return t.processUrls.findIndex((u) => new URL(u).port === url.port);
}

async function search(p: Player, roomCode: string): Promise<string> {
  const mm = await p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode, token: p.accessToken });
  const msg = await new Inbox(mm).first("matchFound", 8000);
  await mm.leave();
  return msg.roomId;
}

/** Two players searching through the two processes are paired; both join and the match starts. */
async function meet(a: Player, b: Player, roomCode: string): Promise<[Seated, Seated]> {
  const [ra, rb] = await Promise.all([search(a, roomCode), search(b, roomCode)]);
  assert.equal(ra, rb, "one match room for both");
  const seats = [await joinMatch(a, ra), await joinMatch(b, rb)];
  await until(() => seats.every((s) => s.room.state.phase === "playing"), "both playing");
  return byTurn(seats[0], seats[1]);
}

/** The seat to move pockets its whole colour (the queen first): the match ends with it the winner. */
async function playToTheEnd(w: Seated): Promise<void> {
  const own = pieceIds(w, w.room.state.players.get(w.sid).assignedColor);
  await shoot(w, ["piece_0", own[0]]);
  await shoot(w, own.slice(1));
  await until(() => w.room.state.phase === "finished", "finished");
}

const wallet = async (p: Player) => {
  const me = await profile(t, p);
  return { coins: me.coins, locked: me.lockedCoins };
};

describe("two processes", { skip }, () => {
  test("players who reached different processes meet in one match and play it to the end", async () => {
    const [a, b] = await Promise.all([playerAt(0), playerAt(1)]);
    const [w, l] = await meet(a, b, "BRONZE");
    await playToTheEnd(w);
    assert.equal(w.room.state.winnerId, w.sid);
    assert.deepEqual(await wallet(w.player), { coins: 580, locked: 0 });
    assert.deepEqual(await wallet(l.player), { coins: 400, locked: 0 });
  });

  test("a challenge reaches a friend connected through the other process", async () => {
    const [a, b] = await Promise.all([playerAt(0), playerAt(1)]);
    await befriend(t, a, b);
    const [pa, pb] = [await a.sdk.joinOrCreate("lobby_presence", { token: a.accessToken, deviceId: "a" }),
      await b.sdk.joinOrCreate("lobby_presence", { token: b.accessToken, deviceId: "b" })];
    const [ia, ib] = [new Inbox(pa), new Inbox(pb)];
    await until(() => pa.state.users.get(b.userId)?.status === "online", "b online for a");
    pa.send("challenge_invite", { toUserId: b.userId, roomCode: "FREE" });
    const invite = await ib.next("challenge_invite");
    pb.send("challenge_response", { challengeId: invite.challengeId, accept: true });
    const [ready, readyB] = await Promise.all([ia.next("challenge_ready"), ib.next("challenge_ready")]);
    assert.equal(ready.roomId, readyB.roomId);
    const seats = [await joinMatch(a, ready.roomId), await joinMatch(b, ready.roomId)];
    await until(() => seats.every((s) => s.room.state.phase === "playing"), "the challenge match plays");
    for (const r of [...seats.map((s) => s.room), pa, pb]) await r.leave();
  });

  test("a second device is refused whichever process it reaches, and reads as blocked on both", async () => {
    const a = await playerAt(0);
    const first = await a.sdk.joinOrCreate("lobby_presence", { token: a.accessToken, deviceId: "phone-1" });
    const elsewhere = new Client(t.processUrls[1]);
    elsewhere.auth.token = a.accessToken;
    await assert.rejects(elsewhere.joinOrCreate("lobby_presence", { token: a.accessToken, deviceId: "phone-2" }), /already_logged_in/);
    for (const url of t.processUrls) {
      const r = await fetch(`${url}/users/me/session-status?deviceId=phone-2`, { headers: { Authorization: `Bearer ${a.accessToken}` } });
      assert.deepEqual(await r.json(), { blocked: true }, url);
    }
    await first.leave();
  });

  test("killing a process leaves the other's matches alone; its own matches' stakes come back when it restarts", async () => {
    // Matches until each process holds one.
    const byProcess = new Map<number, [Seated, Seated]>();
    for (let i = 0; i < 8 && byProcess.size < 2; i++) {
      const [a, b] = await Promise.all([playerAt(i % 2), playerAt((i + 1) % 2)]);
      const seats = await meet(a, b, "BRONZE");
      const at = processOf(seats[0].room);
      if (byProcess.has(at)) await playToTheEnd(seats[0]);
      else byProcess.set(at, seats);
    }
    assert.equal(byProcess.size, 2, "a match on each process");
    const [w0, l0] = byProcess.get(0)!;
    const [, l1] = byProcess.get(1)!;
    const players = [w0, l0, ...byProcess.get(1)!].map((s) => s.player);
    for (const p of players) assert.deepEqual(await wallet(p), { coins: 500, locked: 100 }, "stakes held");
    // Mid-match on both: one shot each.
    await shoot(w0, []);
    await shoot(byProcess.get(1)![0], []);

    let cut = false;
    l1.room.onLeave(() => (cut = true));
    await t.killSecond();
    await until(() => cut, "the killed process's connections are gone", 10000);
    // The surviving process's match plays on to its end and settles.
    const [x, y] = byTurn(w0, l0);
    await playToTheEnd(x);
    assert.deepEqual(await wallet(x.player), { coins: 580, locked: 0 });
    assert.deepEqual(await wallet(y.player), { coins: 400, locked: 0 });
    const [k1, k2] = byProcess.get(1)!.map((s) => s.player);
    for (const p of [k1, k2]) assert.deepEqual(await wallet(p), { coins: 500, locked: 100 }, "held while its process is down");

    await t.restartSecond();
    for (const p of [k1, k2]) assert.deepEqual(await wallet(p), { coins: 500, locked: 0 }, "returned after the restart");
    const total = (await Promise.all(players.map(wallet))).reduce((n, w) => n + w.coins, 0);
    assert.equal(total, 4 * 500 + 180 - 2 * 100, "every coin accounted for: the settled match's house cut alone is gone");
  });

  test("maintenance switched on at one process reaches the rooms of the other", async () => {
    const [a, b] = await Promise.all([playerAt(0), playerAt(1)]);
    const [w] = await meet(a, b, "FREE");
    const presence = await a.sdk.joinOrCreate("lobby_presence", { token: a.accessToken, deviceId: "m" });
    const inbox = new Inbox(presence);
    const admin = (url: string, on: boolean) =>
      fetch(`${url}/admin/maintenance`, {
        method: "POST",
        headers: { Authorization: "Bearer test-admin-token", "Content-Type": "application/json" },
        body: JSON.stringify({ maintenanceMode: on }),
      });
    const other = t.processUrls[1 - processOf(w.room)];
    assert.equal((await admin(other, true)).status, 200);
    await Promise.all([w.inbox.first("maintenance"), inbox.first("maintenance")]);
    await until(() => w.room.state.phase === "finished" && w.room.state.winnerId === "", "the match is called off, stakes returned");
    assert.equal((await admin(other, false)).status, 200);
  });

  // Last of the two-process tests: the match rooms opened here and never joined would tilt where the
  // matches of a later test open (a new room goes to the process with fewer rooms).
  test("searchers entering through both processes at once are all paired, across processes too", async () => {
    // Uneven on purpose: the first process's searchers cannot all pair among themselves.
    const players = await Promise.all(Array.from({ length: 14 }, (_, i) => playerAt(i < 9 ? 0 : 1)));
    const found = await Promise.all(
      players.map(async (p) => {
        const mm = await p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: p.accessToken });
        const at = processOf(mm);
        const msg = await new Inbox(mm).first("matchFound", 10000);
        await mm.leave();
        return { userId: p.userId, at, roomId: msg.roomId as string };
      }),
    );
    assert.deepEqual(found.map((f) => f.at), players.map((_, i) => (i < 9 ? 0 : 1)), "each searched at the process it reached");
    const byRoom = new Map<string, typeof found>();
    for (const f of found) byRoom.set(f.roomId, [...(byRoom.get(f.roomId) ?? []), f]);
    assert.equal(byRoom.size, 7);
    for (const pair of byRoom.values()) assert.equal(new Set(pair.map((f) => f.userId)).size, 2, "two accounts per match");
    assert.ok([...byRoom.values()].some((pair) => pair[0].at !== pair[1].at), "a pair across the processes");
  });

  test("a search at one process replaces the same account's search at the other", async () => {
    const a = await playerAt(0);
    const first = await a.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: a.accessToken });
    const firstInbox = new Inbox(first);
    await until(() => first.state?.searching === 1, "searching");
    const elsewhere = new Client(t.processUrls[1]);
    elsewhere.auth.token = a.accessToken;
    const second = await elsewhere.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: a.accessToken });
    assert.notEqual(processOf(second), processOf(first));
    assert.equal((await firstInbox.first("searchError")).reason, "duplicate_player");
    // The newer search is the one waiting: a partner at the first process finds it.
    const b = await playerAt(0);
    const [fa, fb] = await Promise.all([new Inbox(second).first("matchFound"), search(b, "FREE")]);
    assert.equal(fa.roomId, fb);
    await second.leave();
  });
});

describe("limits across processes", { skip }, () => {
  test("a rate limit counts the calls made to every process", async () => {
    const s = await startTestServer({ phoneLookupsPerMinute: 4 });
    try {
      const statuses: number[] = [];
      for (let i = 0; i < 6; i++) {
        const url = s.processUrls[i % 2];
        statuses.push((await fetch(`${url}/users/phone-registered?phone=${encodeURIComponent(newPhone())}`)).status);
      }
      assert.deepEqual(statuses, [200, 200, 200, 200, 429, 429]);
    } finally {
      await s.stop();
    }
  });
});

describe("wallet movements across processes", { skip }, () => {
  test("parallel withdrawals at both processes hold the balance once, never twice", async () => {
    const p = await playerAt(0);
    const sub = await t.call("POST", "/bank-details", {
      token: p.accessToken,
      body: { bankName: "Bank", bankBranch: "Main", accountNumber: "12345", accountName: "P" },
    });
    assert.equal((await t.admin("POST", `/admin/bank-details/${sub.body.id}/approve`)).status, 200);
    const statuses = await Promise.all(
      Array.from({ length: 10 }, (_, i) =>
        fetch(`${t.processUrls[i % 2]}/withdrawals`, {
          method: "POST",
          headers: { Authorization: `Bearer ${p.accessToken}`, "Content-Type": "application/json" },
          body: JSON.stringify({ amount: 300 }),
        }).then((r) => r.status),
      ),
    );
    assert.equal(statuses.filter((s) => s === 201).length, 1, statuses.join(" "));
    assert.deepEqual(await wallet(p), { coins: 500, locked: 300 });
  });
});
