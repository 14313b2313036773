// Friends: requests by username and by code, answers, lists, search with relationship, removal.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { signUp, startTestServer, type TestServer, type TestUser } from "./helpers.js";

describe("friends", () => {
  let t: TestServer;
  before(async () => {
    t = await startTestServer({ smsMinIntervalSeconds: 0 });
  });
  after(() => t.stop());

  const get = (u: TestUser, p: string) => t.call("GET", p, { token: u.accessToken });
  const post = (u: TestUser, p: string, body: unknown = {}) => t.call("POST", p, { token: u.accessToken, body });

  test("request by username and by code → accept → both lists", async () => {
    const a = await signUp(t);
    const b = await signUp(t);
    const c = await signUp(t);

    const byName = await post(a, "/friends/requests", { username: b.username });
    assert.equal(byName.status, 201, byName.text);
    const cList = await get(c, "/friends");
    const byCode = await post(a, "/friends/requests", { code: cList.body.friendCode.toLowerCase() });
    assert.equal(byCode.status, 201, byCode.text);

    const bFriends = await get(b, "/friends");
    assert.equal(bFriends.body.pendingIncomingCount, 1);
    const incoming = await get(b, "/friends/requests");
    assert.equal(incoming.body.requests.length, 1);
    const req = incoming.body.requests[0];
    assert.equal(req.from.username, a.username);
    for (const k of ["id", "username", "avatarUrl", "level", "elo", "coins"]) assert.ok(k in req.from, `FriendDto misses ${k}`);
    const sent = await get(a, "/friends/requests/sent");
    assert.equal(sent.body.requests.length, 2);

    assert.equal((await post(b, `/friends/requests/${req.requestId}/accept`)).status, 200);
    const cReq = (await get(c, "/friends/requests")).body.requests[0];
    assert.equal((await post(c, `/friends/requests/${cReq.requestId}/accept`)).status, 200);

    const aList = await get(a, "/friends");
    assert.deepEqual(aList.body.friends.map((f: { username: string }) => f.username).sort(), [b.username, c.username].sort());
    assert.equal(aList.body.pendingIncomingCount, 0);
    assert.match(aList.body.friendCode, /^[A-Z0-9]{8}$/);
    const bList = await get(b, "/friends");
    assert.deepEqual(bList.body.friends.map((f: { id: string }) => f.id), [a.userId]);
    assert.ok(t.server.ctx.services.friends.areFriends(a.userId, c.userId));
    assert.ok(t.server.ctx.services.friends.areFriends(c.userId, a.userId));
    assert.ok(!t.server.ctx.services.friends.areFriends(b.userId, c.userId));

    const again = await post(a, "/friends/requests", { username: b.username });
    assert.equal(again.status, 409);
    assert.match(again.body.error, /already/i);
  });

  test("search shows the relationship of each result", async () => {
    const prefix = `srch${process.pid % 1000}`;
    const me = await signUp(t, { username: `${prefix}_me` });
    const friend = await signUp(t, { username: `${prefix}_fr` });
    const asked = await signUp(t, { username: `${prefix}_out` });
    const asker = await signUp(t, { username: `${prefix}_in` });
    const stranger = await signUp(t, { username: `${prefix}_x` });
    await post(me, "/friends/requests", { username: friend.username });
    const fr = (await get(friend, "/friends/requests")).body.requests[0];
    await post(friend, `/friends/requests/${fr.requestId}/accept`);
    await post(me, "/friends/requests", { username: asked.username });
    await post(asker, "/friends/requests", { username: me.username });

    const r = await get(me, `/friends/search?q=${encodeURIComponent(prefix)}`);
    assert.equal(r.status, 200);
    const rel = Object.fromEntries(r.body.results.map((x: { username: string; relationship: string }) => [x.username, x.relationship]));
    assert.deepEqual(rel, {
      [friend.username]: "friends",
      [asked.username]: "pending_outgoing",
      [asker.username]: "pending_incoming",
      [stranger.username]: "none",
    });
    for (const k of ["id", "username", "avatarUrl", "elo", "relationship"]) assert.ok(k in r.body.results[0]);
    const empty = await get(me, "/friends/search?q=");
    assert.deepEqual(empty.body.results, []);
    const wild = await get(me, `/friends/search?q=${encodeURIComponent("%")}`);
    assert.deepEqual(wild.body.results, [], "LIKE wildcards are matched literally");

    const accept = await post(me, "/friends/requests", { username: asker.username });
    assert.equal(accept.status, 201);
    assert.equal(accept.body.status, "accepted", "asking someone who asked you makes you friends");
  });

  test("decline, cancel, remove, and refusals", async () => {
    const a = await signUp(t);
    const b = await signUp(t);
    await post(a, "/friends/requests", { username: b.username });
    const r1 = (await get(b, "/friends/requests")).body.requests[0];
    assert.equal((await post(a, `/friends/requests/${r1.requestId}/accept`)).status, 404, "only the receiver answers");
    assert.equal((await post(b, `/friends/requests/${r1.requestId}/decline`)).status, 200);
    assert.equal((await get(b, "/friends/requests")).body.requests.length, 0);

    const sent = await post(a, "/friends/requests", { username: b.username });
    assert.equal((await t.call("DELETE", `/friends/requests/${sent.body.requestId}`, { token: a.accessToken })).status, 200);
    assert.equal((await get(b, "/friends/requests")).body.requests.length, 0);

    await post(a, "/friends/requests", { username: b.username });
    const r3 = (await get(b, "/friends/requests")).body.requests[0];
    await post(b, `/friends/requests/${r3.requestId}/accept`);
    assert.equal((await t.call("DELETE", `/friends/${a.userId}`, { token: b.accessToken })).status, 200);
    assert.equal((await get(a, "/friends")).body.friends.length, 0);
    assert.equal((await t.call("DELETE", `/friends/${a.userId}`, { token: b.accessToken })).status, 404);

    const self = await post(a, "/friends/requests", { username: a.username });
    assert.equal(self.status, 400);
    const nobody = await post(a, "/friends/requests", { username: "nobody_at_all" });
    assert.equal(nobody.status, 404);
    assert.ok(nobody.body.error);
    const badCode = await post(a, "/friends/requests", { code: "ZZZZZZZZ" });
    assert.equal(badCode.status, 404);
    const neither = await post(a, "/friends/requests", {});
    assert.equal(neither.status, 400);
    const unknownReq = await post(a, "/friends/requests/not-a-request/accept");
    assert.equal(unknownReq.status, 404);
  });
});
