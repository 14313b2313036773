// A match room whose second player never comes: after the join wait it calls the match off for the one
// who joined. A server of its own (one per test process), so that the short wait reaches no other test.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import type { TestServer } from "./helpers.js";
import { Inbox, joinMatch, newPlayer, profile, startRoomServer, step } from "./roomsHarness.js";

// Short, yet long enough for the one who joins to be seated first on a loaded machine: the wait runs from
// the pairing, and the search's leave and the join take seconds of real time on two busy cores.
const JOIN_WAIT_MS = 5000;
let t: TestServer;
before(async () => {
  t = await startRoomServer({ MATCH_JOIN_WAIT_MS: String(JOIN_WAIT_MS) });
});
after(async () => {
  await step("the server's stop", t.stop());
});


test("a paired player who never joins aborts the match for the one waiting", async () => {
  const [a, b] = await step("sign-ups", Promise.all([newPlayer(t), newPlayer(t)]));
  const rooms = await Promise.all(
    [a, b].map(async (p, i) => {
      const mm = await step(`search ${i}`, p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "BRONZE", token: p.accessToken }));
      const found = await new Inbox(mm).first("matchFound", 20000);
      await step(`search ${i}'s leave`, mm.leave());
      return found.roomId as string;
    }),
  );
  const seat = await step("the join", joinMatch(a, rooms[0]));
  assert.equal((await seat.inbox.next("match_aborted", () => true, JOIN_WAIT_MS + 8000)).reason, "opponent_unavailable");
  assert.equal((await step("the profile", profile(t, a))).lockedCoins, 0);
});
