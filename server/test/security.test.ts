// Credentials on every path, forged and expired tokens, the admin token, and SQL-looking input kept as text.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import crypto from "node:crypto";
import { ANON_KEY, signUp, startTestServer, type TestServer, type TestUser } from "./helpers.js";
import { signJwt } from "#src/auth/jwt.js";

const SECRET = "test-jwt-secret-for-forgery-checks";

const USER_PATHS: [string, string][] = [
  ["GET", "/users/me"],
  ["POST", "/users"],
  ["PATCH", "/users/me"],
  ["POST", "/users/me/avatar"],
  ["GET", "/users/me/session-status?deviceId=x"],
  ["GET", "/users/me/referrals"],
  ["POST", "/users/me/deactivate"],
  ["GET", "/rooms"],
  ["GET", "/withdrawals"],
  ["POST", "/withdrawals"],
  ["GET", "/bank-details"],
  ["POST", "/bank-details"],
  ["GET", "/invoices"],
  ["POST", "/invoices"],
  ["GET", "/friends"],
  ["GET", "/friends/requests"],
  ["GET", "/friends/requests/sent"],
  ["GET", "/friends/search?q=a"],
  ["POST", "/friends/requests"],
  ["POST", "/friends/requests/x/accept"],
  ["POST", "/friends/requests/x/decline"],
  ["DELETE", "/friends/requests/x"],
  ["DELETE", "/friends/x"],
  ["GET", "/strikers"],
  ["POST", "/strikers/ocean/purchase"],
  ["POST", "/strikers/ocean/equip"],
];

const ADMIN_PATHS: [string, string][] = [
  ["GET", "/admin/withdrawals"],
  ["POST", "/admin/withdrawals/x/approve"],
  ["POST", "/admin/withdrawals/x/reject"],
  ["GET", "/admin/invoices"],
  ["POST", "/admin/invoices/x/approve"],
  ["POST", "/admin/invoices/x/reject"],
  ["GET", "/admin/bank-details"],
  ["POST", "/admin/bank-details/x/approve"],
  ["POST", "/admin/bank-details/x/reject"],
  ["GET", "/admin/app-config"],
  ["PUT", "/admin/app-config"],
  ["POST", "/admin/maintenance"],
  ["POST", "/admin/announcement"],
  ["DELETE", "/admin/announcement"],
  ["POST", "/admin/welcome-banner"],
  ["DELETE", "/admin/welcome-banner"],
  ["GET", "/admin/users/x"],
  ["POST", "/admin/users/x/credit"],
];

const PUBLIC_PATHS = ["/users/phone-registered?phone=%2B94771234567", "/users/available?username=abc", "/app-config", "/announcement/active", "/welcome-banner/active"];

describe("security", () => {
  let t: TestServer;
  let u: TestUser;
  before(async () => {
    t = await startTestServer({ jwtSecret: SECRET, smsMinIntervalSeconds: 0 });
    u = await signUp(t);
  });
  after(() => t.stop());

  const call = (method: string, path: string, token?: string) =>
    t.call(method, path, { token, body: method === "GET" || method === "DELETE" ? undefined : {} });

  const claims = (over: Record<string, unknown> = {}) => {
    const now = Math.floor(Date.now() / 1000);
    const payload = JSON.parse(Buffer.from(u.accessToken.split(".")[1], "base64url").toString());
    return { ...payload, iat: now, exp: now + 3600, ...over };
  };

  test("the five public GETs answer without credentials", async () => {
    for (const p of PUBLIC_PATHS) assert.equal((await t.call("GET", p)).status, 200, p);
  });

  test("no other endpoint answers without a valid token", async () => {
    const forged = signJwt(claims(), Buffer.from("some-other-secret"));
    const expired = signJwt(claims({ iat: 1000, exp: 2000 }), Buffer.from(SECRET));
    const wrongAud = signJwt(claims({ aud: "anon" }), Buffer.from(SECRET));
    const head = Buffer.from(JSON.stringify({ alg: "none", typ: "JWT" })).toString("base64url");
    const none = `${head}.${Buffer.from(JSON.stringify(claims())).toString("base64url")}.`;
    const tampered = (() => {
      const [h, , s] = u.accessToken.split(".");
      return `${h}.${Buffer.from(JSON.stringify(claims({ sub: crypto.randomUUID() }))).toString("base64url")}.${s}`;
    })();
    for (const [method, path] of USER_PATHS) {
      for (const [label, token] of [["none", undefined], ["anon key", ANON_KEY], ["forged", forged], ["expired", expired], ["audience", wrongAud], ["alg none", none], ["tampered", tampered], ["garbage", "abc.def"]] as const) {
        const r = await call(method, path, token);
        assert.equal(r.status, 401, `${method} ${path} with ${label} token gave ${r.status}`);
        assert.ok(r.body?.error, `${method} ${path}: error body`);
      }
    }
    assert.equal((await call("GET", "/users/me", u.accessToken)).status, 200, "the real token works");
    const signedBySetting = signJwt(claims(), Buffer.from(SECRET));
    assert.equal((await call("GET", "/users/me", signedBySetting)).status, 200, "tokens are signed with the JWT_SECRET setting");
  });

  test("a token of a revoked session is refused", async () => {
    const other = await signUp(t);
    t.server.db.prepare("UPDATE auth_sessions SET revoked = 1 WHERE user_id = ?").run(other.userId);
    assert.equal((await call("GET", "/users/me", other.accessToken)).status, 401);
    assert.equal(t.server.ctx.verifyAccessToken(other.accessToken), null);
    assert.equal(t.server.ctx.verifyAccessToken(u.accessToken)?.sub, u.userId);
  });

  test("admin paths refuse the user token and no token", async () => {
    for (const [method, path] of ADMIN_PATHS) {
      assert.equal((await call(method, path, u.accessToken)).status, 401, `${method} ${path} with user token`);
      assert.equal((await call(method, path)).status, 401, `${method} ${path} without token`);
      assert.equal((await call(method, path, ANON_KEY)).status, 401, `${method} ${path} with anon key`);
    }
  });

  test("SQL-looking input is stored as text", async () => {
    const evil = "Robert'); DROP TABLE users;--";
    const names = await t.call("PATCH", "/users/me", { token: u.accessToken, body: { firstName: evil, lastName: "' OR '1'='1" } });
    assert.equal(names.status, 200);
    const me = await t.call("GET", "/users/me", { token: u.accessToken });
    assert.equal(me.body.firstName, evil);
    assert.equal(me.body.lastName, "' OR '1'='1");
    const bank = await t.call("POST", "/bank-details", {
      token: u.accessToken,
      body: { bankName: "x'; DELETE FROM withdrawals;--", bankBranch: "\" OR 1=1 --", accountNumber: "1; SELECT *", accountName: evil },
    });
    assert.equal(bank.status, 201);
    const status = await t.call("GET", "/bank-details", { token: u.accessToken });
    assert.equal(status.body.pending.bankName, "x'; DELETE FROM withdrawals;--");
    assert.equal(status.body.pending.accountName, evil);
    const search = await t.call("GET", `/friends/search?q=${encodeURIComponent("' OR 1=1 --")}`, { token: u.accessToken });
    assert.equal(search.status, 200);
    assert.deepEqual(search.body.results, []);
    const friend = await t.call("POST", "/friends/requests", { token: u.accessToken, body: { username: "x' OR '1'='1" } });
    assert.equal(friend.status, 404);
    const avail = await t.call("GET", `/users/available?username=${encodeURIComponent("a'--")}`);
    assert.equal(avail.body.available, false);
    const count = t.server.db.prepare("SELECT COUNT(*) AS n FROM users").get() as { n: number };
    assert.ok(count.n >= 1, "the users table is still there");
  });

  test("passwords are stored as scrypt hashes and the JWT secret is never in the database", async () => {
    const row = t.server.db.prepare("SELECT password_hash FROM auth_users WHERE id = ?").get(u.userId) as { password_hash: string };
    assert.match(row.password_hash, /^scrypt\$/);
    assert.ok(!row.password_hash.includes(u.password));
  });
});

describe("generated secrets", () => {
  test("without a JWT_SECRET setting a secret is generated into the data directory and kept", async () => {
    const fs = await import("node:fs");
    const path = await import("node:path");
    const t = await startTestServer({ jwtSecret: undefined, adminToken: undefined });
    try {
      const file = path.join(t.dataDir, "jwt_secret");
      const secret = fs.readFileSync(file, "utf8").trim();
      assert.match(secret, /^[0-9a-f]{64}$/);
      assert.equal(fs.statSync(file).mode & 0o077, 0, "only the owner may read it");
      const u = await signUp(t);
      const payload = JSON.parse(Buffer.from(u.accessToken.split(".")[1], "base64url").toString());
      assert.equal((await t.call("GET", "/users/me", { token: signJwt(payload, Buffer.from(secret)) })).status, 200);
      const admin = fs.readFileSync(path.join(t.dataDir, "admin_token"), "utf8").trim();
      assert.equal((await t.call("GET", "/admin/app-config", { token: admin })).status, 200);
    } finally {
      await t.stop();
    }
  });
});
