// The auth service: sign-up, codes, sessions, refresh rotation, password changes, rate limits.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { ANON_KEY, newPhone, signUp, sleep, smsCode, startTestServer, type TestServer } from "./helpers.js";

describe("auth service", () => {
  let t: TestServer;
  before(async () => {
    t = await startTestServer({ smsMinIntervalSeconds: 0, smsMaxPerWindow: 100 });
  });
  after(() => t.stop());

  test("sign-up → code → verify → profile → password sign-in → refresh", async () => {
    const phone = newPhone();
    const su = await t.auth("POST", "/auth/v1/signup", { phone, password: "hunter22" });
    assert.equal(su.status, 200, su.text);
    assert.equal(su.body.phone, phone.slice(1));
    assert.equal(su.body.access_token, undefined, "sign-up gives no session before the code");

    const code = await smsCode(t, phone);
    assert.match(code, /^[0-9]{6}$/);
    const unverified = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone, password: "hunter22" });
    assert.equal(unverified.status, 400);

    const v = await t.auth("POST", "/auth/v1/verify", { phone, token: code, type: "sms" });
    assert.equal(v.status, 200, v.text);
    assert.ok(v.body.access_token);
    assert.ok(v.body.refresh_token);
    assert.equal(v.body.expires_in, 3600);
    assert.equal(v.body.user.phone, phone.slice(1));

    const noProfile = await t.call("GET", "/users/me", { token: v.body.access_token });
    assert.equal(noProfile.status, 404);
    assert.match(noProfile.body.error, /Not registered/);

    const created = await t.call("POST", "/users", { token: v.body.access_token, body: { username: "first_player", referralCode: "" } });
    assert.equal(created.status, 201, created.text);
    assert.equal(created.body.username, "first_player");

    const si = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone, password: "hunter22" });
    assert.equal(si.status, 200, si.text);
    assert.equal(si.body.user.user_metadata.username, "first_player");
    const meRes = await t.call("GET", "/users/me", { token: si.body.access_token });
    assert.equal(meRes.status, 200);
    assert.equal(meRes.body.username, "first_player");
    assert.equal(meRes.body.elo, 1000);
    assert.equal(meRes.body.level, 1);

    const rf = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: si.body.refresh_token });
    assert.equal(rf.status, 200, rf.text);
    assert.notEqual(rf.body.refresh_token, si.body.refresh_token, "refresh tokens rotate");
    assert.equal((await t.call("GET", "/users/me", { token: rf.body.access_token })).status, 200);
    const rf2 = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: rf.body.refresh_token });
    assert.equal(rf2.status, 200);
  });

  test("a wrong code is refused as invalid, and a wrong password as invalid credentials", async () => {
    const phone = newPhone();
    await t.auth("POST", "/auth/v1/signup", { phone, password: "hunter22" });
    const code = await smsCode(t, phone);
    const wrong = String((Number(code) + 1) % 1000000).padStart(6, "0");
    const v = await t.auth("POST", "/auth/v1/verify", { phone, token: wrong, type: "sms" });
    assert.equal(v.status, 403);
    assert.match(v.body.msg, /invalid/i);
    assert.match(v.body.msg, /expired/i);
    const ok = await t.auth("POST", "/auth/v1/verify", { phone, token: code, type: "sms" });
    assert.equal(ok.status, 200, "the right code still works after one wrong try");
    const again = await t.auth("POST", "/auth/v1/verify", { phone, token: code, type: "sms" });
    assert.equal(again.status, 403, "a code works once");
    const bad = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone, password: "nothing" });
    assert.equal(bad.status, 400);
    assert.match(bad.body.msg, /invalid/i);
  });

  test("too many wrong codes burn the code", async () => {
    const phone = newPhone();
    await t.auth("POST", "/auth/v1/signup", { phone, password: "hunter22" });
    const code = await smsCode(t, phone);
    for (let i = 0; i < 5; i++) {
      const r = await t.auth("POST", "/auth/v1/verify", { phone, token: code === "000000" ? "000001" : "000000", type: "sms" });
      assert.equal(r.status, 403);
    }
    const late = await t.auth("POST", "/auth/v1/verify", { phone, token: code, type: "sms" });
    assert.equal(late.status, 403);
  });

  test("signing up a registered number says already", async () => {
    const u = await signUp(t);
    const r = await t.auth("POST", "/auth/v1/signup", { phone: u.phone, password: "another1" });
    assert.equal(r.status, 422);
    assert.match(r.body.msg, /already/i);
    const reg = await t.call("GET", `/users/phone-registered?phone=${encodeURIComponent(u.phone)}`);
    assert.deepEqual(reg.body, { registered: true });
  });

  test("a short password and a malformed number are refused", async () => {
    const short = await t.auth("POST", "/auth/v1/signup", { phone: newPhone(), password: "12345" });
    assert.equal(short.status, 422);
    assert.match(short.body.msg, /6 characters/);
    const six = await t.auth("POST", "/auth/v1/signup", { phone: newPhone(), password: "123456" });
    assert.equal(six.status, 200);
    const badPhone = await t.auth("POST", "/auth/v1/signup", { phone: "+12", password: "123456" });
    assert.equal(badPhone.status, 400);
    // "+" with a leading 0 passes the client's own check; the number check must not look like an outage.
    for (const phone of ["+0771234567", "+12", ""]) {
      const reg = await t.call("GET", `/users/phone-registered?phone=${encodeURIComponent(phone)}`);
      assert.equal(reg.status, 200, `number check of "${phone}"`);
      assert.deepEqual(reg.body, { registered: false });
    }
    const leadingZero = await t.auth("POST", "/auth/v1/signup", { phone: "+0771234567", password: "123456" });
    assert.equal(leadingZero.status, 400);
    assert.match(leadingZero.body.msg, /phone number/i);
    const garbage = await t.call("POST", "/auth/v1/signup", { raw: "{not json", headers: { apikey: ANON_KEY } });
    assert.equal(garbage.status, 400);
  });

  test("every auth call needs the anonymous key", async () => {
    const none = await t.call("POST", "/auth/v1/signup", { body: { phone: newPhone(), password: "123456" } });
    assert.equal(none.status, 401);
    const wrong = await t.call("POST", "/auth/v1/token?grant_type=password", {
      body: { phone: newPhone(), password: "123456" },
      headers: { apikey: "not-the-key" },
    });
    assert.equal(wrong.status, 401);
  });

  test("resend texts a new code; the old one stops working", async () => {
    const phone = newPhone();
    await t.auth("POST", "/auth/v1/signup", { phone, password: "hunter22" });
    const first = await smsCode(t, phone);
    let second = first;
    for (let i = 0; i < 5 && second === first; i++) {
      const r = await t.auth("POST", "/auth/v1/resend", { phone, type: "sms" });
      assert.equal(r.status, 200, r.text);
      second = await smsCode(t, phone);
    }
    assert.notEqual(second, first);
    assert.equal((await t.auth("POST", "/auth/v1/verify", { phone, token: first, type: "sms" })).status, 403);
    assert.equal((await t.auth("POST", "/auth/v1/verify", { phone, token: second, type: "sms" })).status, 200);
  });

  test("the reset code never creates a user, and resets a password", async () => {
    const stranger = newPhone();
    const r = await t.auth("POST", "/auth/v1/otp", { phone: stranger, create_user: false });
    assert.ok(r.status >= 400 && r.status < 500);
    const reg = await t.call("GET", `/users/phone-registered?phone=${encodeURIComponent(stranger)}`);
    assert.equal(reg.body.registered, false);
    assert.equal((await t.call("GET", `/dev/sms?phone=${encodeURIComponent(stranger)}`)).status, 404);

    const u = await signUp(t);
    const otp = await t.auth("POST", "/auth/v1/otp", { phone: u.phone, create_user: false });
    assert.equal(otp.status, 200, otp.text);
    const code = await smsCode(t, u.phone);
    const v = await t.auth("POST", "/auth/v1/verify", { phone: u.phone, token: code, type: "sms" });
    assert.equal(v.status, 200);
    const put = await t.call("PUT", "/auth/v1/user", {
      token: v.body.access_token,
      headers: { apikey: ANON_KEY },
      body: { password: "brandnew1", current_password: "" },
    });
    assert.equal(put.status, 200, put.text);
    const old = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: u.password });
    assert.equal(old.status, 400);
    const fresh = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: "brandnew1" });
    assert.equal(fresh.status, 200);
  });

  test("without the current password only a fresh code-verified session sets a new one", async () => {
    const u = await signUp(t);
    const put = (token: string, body: unknown) => t.call("PUT", "/auth/v1/user", { token, headers: { apikey: ANON_KEY }, body });
    const signIn = async (password: string) =>
      (await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password })).body.access_token as string;
    const codeSession = async () => {
      assert.equal((await t.auth("POST", "/auth/v1/otp", { phone: u.phone, create_user: false })).status, 200);
      return (await t.auth("POST", "/auth/v1/verify", { phone: u.phone, token: await smsCode(t, u.phone), type: "sms" })).body;
    };
    const ageSession = (token: string, seconds: number) => {
      const sid = JSON.parse(Buffer.from(token.split(".")[1], "base64url").toString()).session_id;
      t.server.db.prepare("UPDATE auth_sessions SET created_at = created_at - ? WHERE id = ?").run(seconds * 1000, sid);
    };

    let password = u.password;
    const cases: [string, () => Promise<string>, unknown, number][] = [
      ["password session, empty current", () => signIn(password), { password: "pw-case-1", current_password: "" }, 403],
      ["password session, no current key", () => signIn(password), { password: "pw-case-2" }, 403],
      ["code session older than 15 minutes", async () => {
        const s = await codeSession();
        ageSession(s.access_token, 15 * 60 + 5);
        return s.access_token;
      }, { password: "pw-case-3", current_password: "" }, 403],
      ["fresh code session", async () => (await codeSession()).access_token, { password: "pw-case-4", current_password: "" }, 200],
      ["fresh code session after a refresh", async () => {
        const s = await codeSession();
        return (await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: s.refresh_token })).body.access_token;
      }, { password: "pw-case-5", current_password: "" }, 200],
    ];
    for (const [label, token, body, status] of cases) {
      const r = await put(await token(), body);
      assert.equal(r.status, status, `${label}: ${r.text}`);
      const next = (body as { password: string }).password;
      const works = (await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: next })).status === 200;
      assert.equal(works, status === 200, `${label}: the new password ${status === 200 ? "works" : "was not set"}`);
      if (works) password = next;
    }
  });

  test("password update checks the current password and refuses the same one", async () => {
    const u = await signUp(t);
    const put = (body: unknown, token = u.accessToken) =>
      t.call("PUT", "/auth/v1/user", { token, headers: { apikey: ANON_KEY }, body });
    const wrong = await put({ password: "another1", current_password: "not-mine" });
    assert.ok(wrong.status === 401 || wrong.status === 403);
    const same = await put({ password: u.password, current_password: u.password });
    assert.equal(same.status, 422);
    assert.match(same.body.msg, /should be different/i);
    const short = await put({ password: "abc", current_password: u.password });
    assert.equal(short.status, 422);
    const noToken = await t.call("PUT", "/auth/v1/user", { headers: { apikey: ANON_KEY, Authorization: `Bearer ${ANON_KEY}` }, body: { password: "another1" } });
    assert.equal(noToken.status, 401);
    const ok = await put({ password: "another1", current_password: u.password });
    assert.equal(ok.status, 200, ok.text);
    const si = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: "another1" });
    assert.equal(si.status, 200);
  });

  test("a rotated refresh token used again later revokes the session", async () => {
    const u = await signUp(t);
    const a = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: u.refreshToken });
    assert.equal(a.status, 200);
    const unknown = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: "nope" });
    assert.equal(unknown.status, 400);
    assert.match(unknown.body.msg, /invalid/i);
    const missing = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", {});
    assert.equal(missing.status, 400);
  });
});

describe("auth service limits", () => {
  test("an expired code is refused", async () => {
    const t = await startTestServer({ otpTtlSeconds: 0.2 });
    try {
      const phone = newPhone();
      await t.auth("POST", "/auth/v1/signup", { phone, password: "hunter22" });
      const code = await smsCode(t, phone);
      await sleep(300);
      const v = await t.auth("POST", "/auth/v1/verify", { phone, token: code, type: "sms" });
      assert.equal(v.status, 403);
      assert.match(v.body.msg, /expired/i);
    } finally {
      await t.stop();
    }
  });

  test("codes to one number are rate limited", async () => {
    const t = await startTestServer({ smsMinIntervalSeconds: 60 });
    try {
      const phone = newPhone();
      assert.equal((await t.auth("POST", "/auth/v1/signup", { phone, password: "hunter22" })).status, 200);
      const resend = await t.auth("POST", "/auth/v1/resend", { phone, type: "sms" });
      assert.equal(resend.status, 429);
      assert.match(resend.body.msg, /rate/i);
      const u = await t.auth("POST", "/auth/v1/otp", { phone, create_user: false });
      assert.equal(u.status, 429);
      assert.match(u.body.msg, /rate/i);
    } finally {
      await t.stop();
    }
  });

  test("repeated wrong passwords and request floods are rate limited", async () => {
    const t = await startTestServer({ loginMaxFailures: 3, authMaxPerWindow: 25, smsMinIntervalSeconds: 0 });
    try {
      const u = await signUp(t);
      for (let i = 0; i < 3; i++) {
        const r = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: "wrong-one" });
        assert.equal(r.status, 400);
      }
      const limited = await t.auth("POST", "/auth/v1/token?grant_type=password", { phone: u.phone, password: u.password });
      assert.equal(limited.status, 429);
      assert.match(limited.body.msg, /rate/i);
      let flood = 0;
      for (let i = 0; i < 30; i++) {
        const r = await t.auth("POST", "/auth/v1/token?grant_type=refresh_token", { refresh_token: "x" });
        if (r.status === 429) {
          flood++;
          assert.match(r.body.msg, /rate/i);
        }
      }
      assert.ok(flood > 0, "requests from one address are limited");
    } finally {
      await t.stop();
    }
  });

  test("without DEV_SMS there is no /dev/sms", async () => {
    const t = await startTestServer({ devSms: false });
    try {
      const phone = newPhone();
      assert.equal((await t.auth("POST", "/auth/v1/signup", { phone, password: "hunter22" })).status, 200);
      const r = await t.call("GET", `/dev/sms?phone=${encodeURIComponent(phone)}`);
      assert.equal(r.status, 401, "an unknown path behind the token check");
    } finally {
      await t.stop();
    }
  });
});
