// Rooms, app configuration, withdrawals with bank details and the minimum balance, invoices, and the wallet service.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { TINY_JPEG_B64, signUp, startTestServer, type TestServer, type TestUser } from "./helpers.js";
import { InsufficientFunds, STAKE_LOCK } from "#src/services/wallet.js";

describe("wallet, rooms and cashier", () => {
  let t: TestServer;
  before(async () => {
    t = await startTestServer({ smsMinIntervalSeconds: 0, startingCoins: 0, minBalanceAfterWithdraw: 1000, cashPerCoin: 0.01 });
  });
  after(() => t.stop());

  const credit = (u: TestUser, coins: number) => t.admin("POST", `/admin/users/${u.userId}/credit`, { coins });
  const approvedBank = async (u: TestUser) => {
    const sub = await t.call("POST", "/bank-details", {
      token: u.accessToken,
      body: { bankName: "Ceylon Bank", bankBranch: "Kandy", accountNumber: "0012345678", accountName: "A Player" },
    });
    assert.equal(sub.status, 201, sub.text);
    const ok = await t.admin("POST", `/admin/bank-details/${sub.body.id}/approve`);
    assert.equal(ok.status, 200, ok.text);
  };

  test("the room catalogue has free, paid, gem and points rooms with rating gates", async () => {
    const u = await signUp(t);
    const r = await t.call("GET", "/rooms", { token: u.accessToken });
    assert.equal(r.status, 200);
    assert.deepEqual(r.body.wallet, { coins: 0, gems: 0, lockedCoins: 0 });
    const rooms = r.body.rooms;
    assert.ok(rooms.some((x: { paid: boolean }) => !x.paid));
    assert.ok(rooms.some((x: { paid: boolean; currency: string }) => x.paid && x.currency === "COINS"));
    assert.ok(rooms.some((x: { currency: string }) => x.currency === "GEMS"));
    assert.ok(rooms.some((x: { gameMode: string; targetScore: number }) => x.gameMode === "POINTS" && x.targetScore > 0));
    assert.ok(rooms.some((x: { minElo: number }) => x.minElo > 1000));
    for (const room of rooms) {
      for (const k of ["code", "name", "entryFee", "houseCutPercent", "pot", "houseCut", "reward", "currency", "minElo", "paid", "botEnabled", "botPaid", "sortOrder", "gameMode", "targetScore"])
        assert.ok(k in room, `room misses ${k}`);
      if (room.paid) assert.equal(room.reward, room.pot - room.houseCut);
    }
    assert.equal(t.server.ctx.services.rooms.get("BRONZE")?.entryFee, 100);
  });

  test("the app configuration is public", async () => {
    const r = await t.call("GET", "/app-config");
    assert.equal(r.status, 200);
    assert.deepEqual(Object.keys(r.body).sort(), ["apkSha256", "apkSizeBytes", "apkUrl", "maintenanceMessage", "maintenanceMode", "minBalanceAfterWithdraw", "minVersion", "storeUrl"]);
    assert.equal(r.body.maintenanceMode, false);
  });

  test("a withdrawal without approved bank details is refused", async () => {
    const u = await signUp(t);
    await credit(u, 10000);
    const r = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 1000 } });
    assert.equal(r.status, 400);
    assert.match(r.body.error, /bank details/i);

    const sub = await t.call("POST", "/bank-details", {
      token: u.accessToken,
      body: { bankName: "B", bankBranch: "Br", accountNumber: "1", accountName: "N" },
    });
    assert.equal(sub.status, 201);
    const status = await t.call("GET", "/bank-details", { token: u.accessToken });
    assert.equal(status.body.hasApprovedDetails, false);
    assert.equal(status.body.pending.id, sub.body.id);
    assert.equal(status.body.pending.accountNumber, "1");
    const second = await t.call("POST", "/bank-details", { token: u.accessToken, body: { bankName: "B", bankBranch: "Br", accountNumber: "2", accountName: "N" } });
    assert.equal(second.status, 409, "one change awaits review at a time");
    const pending = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 1000 } });
    assert.equal(pending.status, 400, "pending details do not count");
    const missing = await t.call("POST", "/bank-details", { token: u.accessToken, body: { bankName: " ", bankBranch: "x", accountNumber: "y", accountName: "z" } });
    assert.equal(missing.status, 400);
  });

  test("bank details approval and rejection", async () => {
    const u = await signUp(t);
    const sub = await t.call("POST", "/bank-details", { token: u.accessToken, body: { bankName: "B", bankBranch: "Br", accountNumber: "9", accountName: "N" } });
    const rej = await t.admin("POST", `/admin/bank-details/${sub.body.id}/reject`, { reason: "blurry" });
    assert.equal(rej.status, 200);
    let s = await t.call("GET", "/bank-details", { token: u.accessToken });
    assert.equal(s.body.hasApprovedDetails, false);
    assert.equal(s.body.pending, null);
    await approvedBank(u);
    s = await t.call("GET", "/bank-details", { token: u.accessToken });
    assert.deepEqual(
      { ...s.body },
      { hasApprovedDetails: true, bankName: "Ceylon Bank", bankBranch: "Kandy", bankAccountNumber: "0012345678", bankAccountName: "A Player", pending: null },
    );
    const twice = await t.admin("POST", `/admin/bank-details/${sub.body.id}/approve`);
    assert.equal(twice.status, 409);
  });

  test("withdrawals keep the minimum balance, lock coins, and are approved or rejected", async () => {
    const u = await signUp(t);
    await approvedBank(u);
    await credit(u, 6000);
    const below = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 5500 } });
    assert.equal(below.status, 400);
    assert.match(below.body.error, /1000/);
    const tooMuch = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 7000 } });
    assert.equal(tooMuch.status, 400);
    const bad = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: -5 } });
    assert.equal(bad.status, 400);

    const w = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 5000 } });
    assert.equal(w.status, 201, w.text);
    assert.equal(w.body.amount, 5000);
    assert.equal(w.body.approved, false);
    assert.equal(w.body.rejected, false);
    assert.ok(!Number.isNaN(Date.parse(w.body.createdAt)));
    let me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.coins, 6000);
    assert.equal(me.body.lockedCoins, 5000);
    const more = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 1000 } });
    assert.equal(more.status, 400, "locked coins are not spendable");

    const ok = await t.admin("POST", `/admin/withdrawals/${w.body.id}/approve`, {});
    assert.equal(ok.status, 200, ok.text);
    assert.equal(ok.body.approved, true);
    assert.equal(ok.body.cashAmount, 50);
    me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.coins, 1000);
    assert.equal(me.body.lockedCoins, 0);

    await credit(u, 2000);
    const w2 = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 1000 } });
    assert.equal(w2.status, 201);
    const rej = await t.admin("POST", `/admin/withdrawals/${w2.body.id}/reject`, { reason: "Name mismatch" });
    assert.equal(rej.body.rejected, true);
    assert.equal(rej.body.rejectReason, "Name mismatch");
    me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.coins, 3000);
    assert.equal(me.body.lockedCoins, 0);

    const list = await t.call("GET", "/withdrawals", { token: u.accessToken });
    assert.equal(list.body.rows.length, 2);
    assert.equal(list.body.rows[0].id, w2.body.id, "newest first");
    const admin = await t.admin("GET", "/admin/withdrawals?status=APPROVED");
    assert.ok(admin.body.rows.some((x: { id: string }) => x.id === w.body.id));
  });

  test("approval checks the minimum balance again", async () => {
    const u = await signUp(t);
    await approvedBank(u);
    await credit(u, 3000);
    const w = await t.call("POST", "/withdrawals", { token: u.accessToken, body: { amount: 2000 } });
    assert.equal(w.status, 201);
    t.server.ctx.services.wallet.debit(u.userId, { coins: 500 }, "test_loss");
    const refused = await t.admin("POST", `/admin/withdrawals/${w.body.id}/approve`, {});
    assert.equal(refused.status, 409);
  });

  test("invoice upload → admin approval → coins credited", async () => {
    const u = await signUp(t);
    const up = await t.call("POST", "/invoices", { token: u.accessToken, body: { contentType: "image/jpeg", data: TINY_JPEG_B64 } });
    assert.equal(up.status, 201, up.text);
    assert.equal(up.body.status, "PENDING");
    assert.equal(up.body.coinsAwarded, 0);
    const img = await fetch(up.body.imageUrl);
    assert.equal(img.status, 200);
    assert.equal(img.headers.get("content-type"), "image/jpeg");

    const pending = await t.admin("GET", "/admin/invoices?status=PENDING");
    assert.ok(pending.body.rows.some((x: { id: string }) => x.id === up.body.id));
    const ok = await t.admin("POST", `/admin/invoices/${up.body.id}/approve`, { coins: 1500 });
    assert.equal(ok.status, 200, ok.text);
    assert.equal(ok.body.status, "APPROVED");
    const me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.coins, 1500);
    const list = await t.call("GET", "/invoices", { token: u.accessToken });
    assert.equal(list.body.rows[0].status, "APPROVED");
    assert.equal(list.body.rows[0].coinsAwarded, 1500);
    const twice = await t.admin("POST", `/admin/invoices/${up.body.id}/approve`, { coins: 1500 });
    assert.equal(twice.status, 409, "an invoice is credited once");

    const up2 = await t.call("POST", "/invoices", { token: u.accessToken, body: { contentType: "image/jpeg", data: TINY_JPEG_B64 } });
    const rej = await t.admin("POST", `/admin/invoices/${up2.body.id}/reject`, { reason: "Unreadable" });
    assert.equal(rej.body.status, "REJECTED");
    assert.equal(rej.body.rejectReason, "Unreadable");
    const noImage = await t.call("POST", "/invoices", { token: u.accessToken, body: { contentType: "image/jpeg", data: "" } });
    assert.equal(noImage.status, 400);
  });

  test("an image over the size limit is refused", async () => {
    const t2 = await startTestServer({ maxImageBytes: 100 });
    try {
      const u = await signUp(t2);
      const big = Buffer.alloc(200, 1);
      big[0] = 0xff;
      big[1] = 0xd8;
      big[2] = 0xff;
      const r = await t2.call("POST", "/invoices", { token: u.accessToken, body: { contentType: "image/jpeg", data: big.toString("base64") } });
      assert.equal(r.status, 413);
    } finally {
      await t2.stop();
    }
  });

  test("the wallet service locks, releases and captures stakes", async () => {
    const u = await signUp(t);
    const wallet = t.server.ctx.services.wallet;
    wallet.credit(u.userId, { coins: 300, gems: 20 }, "test");
    const a = wallet.lock(u.userId, 200, "COINS", STAKE_LOCK, "room-1");
    assert.deepEqual(wallet.get(u.userId), { coins: 300, gems: 20, lockedCoins: 200, spendable: 100 });
    assert.throws(() => wallet.lock(u.userId, 200, "COINS", STAKE_LOCK), (e: unknown) => e instanceof InsufficientFunds && e.needed === 200 && e.have === 100);
    const g = wallet.lock(u.userId, 15, "GEMS", STAKE_LOCK, "room-2");
    assert.equal(wallet.get(u.userId).gems, 5);
    assert.ok(wallet.capture(a.id));
    assert.deepEqual(wallet.get(u.userId), { coins: 100, gems: 5, lockedCoins: 0, spendable: 100 });
    assert.ok(wallet.release(g.id));
    assert.equal(wallet.get(u.userId).gems, 20);
    assert.equal(wallet.release(g.id), false, "a lock is settled once");
    wallet.lock(u.userId, 50, "COINS", STAKE_LOCK);
    assert.equal(wallet.releaseAll(STAKE_LOCK), 1);
    assert.equal(wallet.get(u.userId).lockedCoins, 0);
  });
});
