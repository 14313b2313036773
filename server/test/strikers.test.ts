// Striker shop: catalogue with prices, levels and ownership; purchase, insufficient funds, equip.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { signUp, startTestServer, type TestServer } from "./helpers.js";

describe("strikers", () => {
  let t: TestServer;
  before(async () => {
    t = await startTestServer({ smsMinIntervalSeconds: 0, startingCoins: 120 });
  });
  after(() => t.stop());

  test("the catalogue lists at least six skins with prices and level locks", async () => {
    const u = await signUp(t);
    const r = await t.call("GET", "/strikers", { token: u.accessToken });
    assert.equal(r.status, 200);
    const list = r.body.strikers;
    assert.ok(list.length >= 6);
    for (const s of list)
      for (const k of ["code", "name", "description", "price", "requiredLevel", "sortOrder", "owned", "equipped", "locked"]) assert.ok(k in s, `misses ${k}`);
    const equipped = list.filter((s: { equipped: boolean }) => s.equipped);
    assert.equal(equipped.length, 1, "the default skin is owned and equipped");
    assert.equal(equipped[0].owned, true);
    assert.ok(list.some((s: { locked: boolean }) => s.locked));
    assert.ok(list.some((s: { price: number; locked: boolean; owned: boolean }) => s.price > 0 && !s.locked && !s.owned));
    const orders = list.map((s: { sortOrder: number }) => s.sortOrder);
    assert.deepEqual(orders, [...orders].sort((a: number, b: number) => a - b));
  });

  test("a purchase beyond the balance is refused with needed and have", async () => {
    const u = await signUp(t);
    const r = await t.call("POST", "/strikers/ember/purchase", { token: u.accessToken, body: {} });
    assert.equal(r.status, 403, "ember needs level 2");
    const poor = await t.call("POST", "/strikers/ocean/purchase", { token: u.accessToken, body: {} });
    assert.ok(poor.status >= 400 && poor.status < 500);
    assert.deepEqual(poor.body, { error: "insufficient_funds", needed: 200, have: 120 });
    const me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.coins, 120, "nothing was taken");
  });

  test("purchase and equip are accepted", async () => {
    const u = await signUp(t);
    await t.admin("POST", `/admin/users/${u.username}/credit`, { coins: 500 });
    const buy = await t.call("POST", "/strikers/ocean/purchase", { token: u.accessToken, body: {} });
    assert.equal(buy.status, 200, buy.text);
    assert.equal(buy.body.wallet.coins, 420);
    const me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.coins, 420);
    const twice = await t.call("POST", "/strikers/ocean/purchase", { token: u.accessToken, body: {} });
    assert.equal(twice.status, 409);
    assert.equal(twice.body.error, "Already owned");

    const notOwned = await t.call("POST", "/strikers/jade/equip", { token: u.accessToken, body: {} });
    assert.equal(notOwned.status, 403);
    const eq = await t.call("POST", "/strikers/ocean/equip", { token: u.accessToken, body: {} });
    assert.equal(eq.status, 200);
    const list = (await t.call("GET", "/strikers", { token: u.accessToken })).body.strikers;
    const ocean = list.find((s: { code: string }) => s.code === "ocean");
    assert.equal(ocean.owned, true);
    assert.equal(ocean.equipped, true);
    assert.equal(list.filter((s: { equipped: boolean }) => s.equipped).length, 1);
    assert.equal(t.server.ctx.services.strikers.equippedCode(u.userId), "ocean");
    assert.equal((await t.call("POST", "/strikers/classic/equip", { token: u.accessToken, body: {} })).status, 200, "the default skin is always owned");
    const unknown = await t.call("POST", "/strikers/nope/purchase", { token: u.accessToken, body: {} });
    assert.equal(unknown.status, 404);
  });
});
