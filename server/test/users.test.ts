// Profiles, names, avatars, username checks, session status, referrals and deactivation.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { TINY_JPEG_B64, signUp, startTestServer, type TestServer } from "./helpers.js";

describe("users", () => {
  let t: TestServer;
  before(async () => {
    t = await startTestServer({ smsMinIntervalSeconds: 0, referralMatchThreshold: 3, referralReward: 250, startingCoins: 500 });
  });
  after(() => t.stop());

  test("the profile record carries every PlayerProfile field", async () => {
    const u = await signUp(t);
    const r = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(r.status, 200);
    for (const k of ["username", "firstName", "lastName", "avatarUrl", "elo", "level", "wins", "losses", "coins", "gems", "lockedCoins"])
      assert.ok(k in r.body, `missing ${k}`);
    assert.equal(r.body.coins, 500);
    assert.equal(r.body.lockedCoins, 0);
    assert.equal(r.body.avatarUrl, "");
  });

  test("username availability and profile creation refusals", async () => {
    const u = await signUp(t);
    const taken = await t.call("GET", `/users/available?username=${u.username}`);
    assert.deepEqual(taken.body, { available: false, error: "Username taken" });
    const upper = await t.call("GET", `/users/available?username=${u.username.toUpperCase()}`);
    assert.equal(upper.body.available, false, "names are unique without regard to case");
    const free = await t.call("GET", "/users/available?username=nobody_here");
    assert.deepEqual(free.body, { available: true, error: "" });
    const invalid = await t.call("GET", "/users/available?username=a");
    assert.equal(invalid.body.available, false);
    assert.ok(invalid.body.error);

    const other = await signUp(t, { profile: false });
    const dup = await t.call("POST", "/users", { token: other.accessToken, body: { username: u.username, referralCode: "" } });
    assert.equal(dup.status, 409);
    assert.equal(dup.body.error, "Username taken");
    const bad = await t.call("POST", "/users", { token: other.accessToken, body: { username: "no spaces!", referralCode: "" } });
    assert.equal(bad.status, 400);
    const again = await t.call("POST", "/users", { token: u.accessToken, body: { username: "second_name", referralCode: "" } });
    assert.equal(again.status, 409, "one profile per account");
  });

  test("a profile creation repeated after a lost answer succeeds without a second bonus", async () => {
    const u = await signUp(t);
    const retry = await t.call("POST", "/users", { token: u.accessToken, body: { username: u.username, referralCode: "" } });
    assert.ok(retry.status < 400, `the retry is not refused: ${retry.status} ${retry.text}`);
    assert.equal(retry.body.username, u.username);
    assert.equal(retry.body.coins, 500);
    const me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.coins, 500, "the starting coins are paid once");
    const renamed = await t.call("POST", "/users", { token: u.accessToken, body: { username: u.username.toUpperCase(), referralCode: "" } });
    assert.equal(renamed.status, 409, "another name is still a second profile");
  });

  test("names are updated and returned", async () => {
    const u = await signUp(t);
    const r = await t.call("PATCH", "/users/me", { token: u.accessToken, body: { firstName: "Ada", lastName: "Lovelace" } });
    assert.equal(r.status, 200);
    assert.equal(r.body.firstName, "Ada");
    assert.equal(r.body.lastName, "Lovelace");
    const long = await t.call("PATCH", "/users/me", { token: u.accessToken, body: { firstName: "x".repeat(51), lastName: "" } });
    assert.equal(long.status, 400);
  });

  test("an uploaded avatar is stored and served back by address", async () => {
    const u = await signUp(t);
    const r = await t.call("POST", "/users/me/avatar", { token: u.accessToken, body: { contentType: "image/jpeg", data: TINY_JPEG_B64 } });
    assert.equal(r.status, 200, r.text);
    assert.match(r.body.avatarUrl, /^http:\/\/127\.0\.0\.1:\d+\/images\/[0-9a-f]{32}$/);
    const img = await fetch(r.body.avatarUrl);
    assert.equal(img.status, 200);
    assert.equal(img.headers.get("content-type"), "image/jpeg");
    assert.deepEqual(Buffer.from(await img.arrayBuffer()), Buffer.from(TINY_JPEG_B64, "base64"));
    const me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.avatarUrl, r.body.avatarUrl);

    const empty = await t.call("POST", "/users/me/avatar", { token: u.accessToken, body: { contentType: "image/jpeg", data: "" } });
    assert.equal(empty.status, 400);
    const notImage = await t.call("POST", "/users/me/avatar", {
      token: u.accessToken,
      body: { contentType: "image/jpeg", data: Buffer.from("hello world").toString("base64") },
    });
    assert.equal(notImage.status, 400);
    const wrongType = await t.call("POST", "/users/me/avatar", { token: u.accessToken, body: { contentType: "text/html", data: TINY_JPEG_B64 } });
    assert.equal(wrongType.status, 415);
    assert.equal((await t.call("GET", "/images/0123456789abcdef0123456789abcdef")).status, 404);
  });

  test("session status reports another live device", async () => {
    const u = await signUp(t);
    const ask = (deviceId: string) => t.call("GET", `/users/me/session-status?deviceId=${deviceId}`, { token: u.accessToken });
    assert.deepEqual((await ask("phone-a")).body, { blocked: false });
    await t.server.ctx.services.devices.claim(u.userId, "phone-a");
    assert.deepEqual((await ask("phone-a")).body, { blocked: false });
    assert.deepEqual((await ask("phone-b")).body, { blocked: true });
    await t.server.ctx.services.devices.release(u.userId, "phone-a");
    assert.deepEqual((await ask("phone-b")).body, { blocked: false });
  });

  test("referrals count invited friends and pay once at the match threshold", async () => {
    const referrer = await signUp(t);
    const summary0 = await t.call("GET", "/users/me/referrals", { token: referrer.accessToken });
    assert.equal(summary0.status, 200);
    const code = summary0.body.referralCode;
    assert.match(code, /^[A-Z0-9]{6}$/);
    assert.equal(summary0.body.matchThreshold, 3);
    assert.equal(summary0.body.rewardPerReferral, 250);

    const friend = await signUp(t, { referralCode: code.toLowerCase() });
    const s1 = await t.call("GET", "/users/me/referrals", { token: referrer.accessToken });
    assert.equal(s1.body.friendsInvited, 1);
    assert.equal(s1.body.friendsQualified, 0);
    assert.equal(s1.body.coinsEarned, 0);

    const accounts = t.server.ctx.services.accounts;
    for (let i = 0; i < 4; i++) accounts.recordMatch(friend.userId, i % 2 ? "win" : "loss", 0);
    const s2 = await t.call("GET", "/users/me/referrals", { token: referrer.accessToken });
    assert.equal(s2.body.friendsQualified, 1);
    assert.equal(s2.body.coinsEarned, 250);
    const me = await t.call("GET", "/users/me", { token: referrer.accessToken });
    assert.equal(me.body.coins, 750, "paid once, not on the fourth match");
    const f = await t.call("GET", "/users/me", { token: friend.accessToken });
    assert.equal(f.body.wins, 2);
    assert.equal(f.body.losses, 2);

    const unknown = await signUp(t, { referralCode: "NOSUCH" });
    assert.ok(unknown.userId, "an unknown referral code does not block registration");
  });

  test("deactivation bars sign-in and the old token", async () => {
    const u = await signUp(t);
    const r = await t.call("POST", "/users/me/deactivate", { token: u.accessToken });
    assert.equal(r.status, 200);
    assert.equal((await t.call("GET", "/users/me", { token: u.accessToken })).status, 401);
    const si = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: u.password });
    assert.equal(si.status, 400);
    const rf = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: u.refreshToken });
    assert.equal(rf.status, 400);
    const su = await t.auth("POST", "/auth/v1/signup", { phone: u.phone, password: "whatever1" });
    assert.equal(su.status, 422);
  });
});
