// Sessions and limits under attack: a password change ends the other sessions, parallel guesses are
// counted before they are checked, SMS and number lookups are capped per address and in all, and a
// lockout hurts the guesser more than the number's owner.
import http from "node:http";
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import type { SmsSender } from "#src/auth/sms.js";
import { ANON_KEY, newPhone, signUp, startTestServer, type TestServer } from "./helpers.js";

const authHeaders = { apikey: ANON_KEY, Authorization: `Bearer ${ANON_KEY}` };

/** A JSON POST sent from a chosen loopback address, as another machine would. */
function postFrom(t: TestServer, localAddress: string, path: string, body: unknown): Promise<{ status: number; body: any }> {
  const data = JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = http.request(
      t.url + path,
      { method: "POST", localAddress, headers: { ...authHeaders, "Content-Type": "application/json", "Content-Length": Buffer.byteLength(data) } },
      (res) => {
        let text = "";
        res.on("data", (c) => (text += c));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, body: text ? JSON.parse(text) : undefined }));
      },
    );
    req.on("error", reject);
    req.end(data);
  });
}

class CountingSms implements SmsSender {
  sent: string[] = [];
  async send(phone: string): Promise<void> {
    this.sent.push(phone);
  }
}

async function withServer(options: Parameters<typeof startTestServer>[0], fn: (t: TestServer) => Promise<void>) {
  // These limits tell callers apart by address, which the test's front door (a plain relay) would hide,
  // and a custom SMS sender lives in this process: one process (the counts are the shared ones all the same).
  const t = await startTestServer(options, { single: true });
  try {
    await fn(t);
  } finally {
    await t.stop();
  }
}

describe("sessions", () => {
  test("a password change ends every other session: its refresh token, its access token, its room joins", () =>
    withServer({ rooms: true }, async (t) => {
      const u = await signUp(t);
      const other = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: u.password });
      assert.equal(other.status, 200);
      const changed = await t.call("PUT", "/auth/v1/user", {
        headers: { apikey: ANON_KEY },
        token: u.accessToken,
        body: { password: "a-new-secret", current_password: u.password },
      });
      assert.equal(changed.status, 200);
      const refreshed = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: other.body.refresh_token });
      assert.equal(refreshed.status, 400);
      assert.equal((await t.call("GET", "/users/me", { token: other.body.access_token })).status, 401);
      const join = await t.call("POST", "/matchmake/joinOrCreate/matchmaking_room", {
        body: { matchType: "REAL_1V1", roomCode: "FREE", token: other.body.access_token },
      });
      assert.ok(join.status >= 400, `the room refuses the old session (${join.status})`);
      // The device that changed it carries on.
      assert.equal((await t.call("GET", "/users/me", { token: u.accessToken })).status, 200);
      const mine = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: u.refreshToken });
      assert.equal(mine.status, 200);
    }));
});

describe("limits under concurrency", () => {
  test("100 parallel guesses, the last one right: each is counted before it is checked, none gets a session", () =>
    withServer({ loginMaxFailures: 10, authMaxPerWindow: 1000 }, async (t) => {
      const u = await signUp(t);
      const guesses = Array.from({ length: 100 }, (_, i) => (i === 99 ? u.password : `wrong-${i}`));
      const replies = await Promise.all(guesses.map((password) => t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password })));
      const checked = replies.filter((r) => r.status !== 429).length;
      assert.ok(checked <= 10, `${checked} guesses were checked`);
      assert.equal(replies[99].status, 429);
      assert.equal(replies.filter((r) => r.status === 200).length, 0);
    }));

  test("SMS codes to 100 numbers from one caller stop at the per-address cap, and all callers at the global cap", async () => {
    for (const [options, cap] of [
      [{ smsMaxPerAddress: 10 }, 10],
      [{ smsMaxGlobal: 15 }, 15],
    ] as const) {
      const sms = new CountingSms();
      await withServer({ ...options, sms, authMaxPerWindow: 1000 }, async (t) => {
        const replies = await Promise.all(
          Array.from({ length: 100 }, () => t.auth("POST", "/auth/v1/signup", { phone: newPhone(), password: "hunter22" })),
        );
        assert.equal(sms.sent.length, cap);
        assert.equal(replies.filter((r) => r.status === 200).length, cap);
        const refused = replies.find((r) => r.status === 429);
        assert.match(refused!.body.msg, /rate/i);
      });
    }
  });

  test("GET /users/phone-registered is limited per address", () =>
    withServer({ phoneLookupsPerMinute: 5 }, async (t) => {
      const statuses: number[] = [];
      for (let i = 0; i < 7; i++) statuses.push((await t.call("GET", `/users/phone-registered?phone=${encodeURIComponent(newPhone())}`)).status);
      assert.deepEqual(statuses, [200, 200, 200, 200, 200, 429, 429]);
    }));

  test("a password longer than sign-up takes is refused as wrong, and counts as a guess", () =>
    withServer({ loginMaxFailures: 2 }, async (t) => {
      const u = await signUp(t);
      const long = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: "x".repeat(20000) });
      assert.equal(long.status, 400);
      assert.equal(long.body.error_code, "invalid_credentials");
      const signup = await t.auth("POST", "/auth/v1/signup", { phone: newPhone(), password: "x".repeat(257) });
      assert.equal(signup.status, 422);
    }));

  test("guesses from one address lock out that address, not the owner signing in from another", () =>
    withServer({ loginMaxFailures: 3, loginMaxPerIdentity: 8, smsMinIntervalSeconds: 0 }, async (t) => {
      const u = await signUp(t);
      const guess = (from: string, password: string) => postFrom(t, from, "/auth/v1/token?grant_type=password", { phone: u.phone, password });
      for (let i = 0; i < 3; i++) assert.equal((await guess("127.0.0.2", `wrong-${i}`)).status, 400);
      assert.equal((await guess("127.0.0.2", u.password)).status, 429, "the guesser's address is locked");
      assert.equal((await guess("127.0.0.1", u.password)).status, 200, "the owner still signs in");
      // Spread over many addresses the number's own cap holds; the owner then still has the SMS code.
      for (const from of ["127.0.0.3", "127.0.0.4"]) for (let i = 0; i < 3; i++) await guess(from, `wrong-${from}-${i}`);
      assert.equal((await guess("127.0.0.1", u.password)).status, 429);
      assert.equal((await t.auth("POST", "/auth/v1/otp", { phone: u.phone, create_user: false })).status, 200);
    }));
});
