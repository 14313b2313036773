// Economy and hygiene: short forfeits farm nothing, names carry no hidden characters, CORS gives no
// browser credentials, picture addresses ignore the caller's Host, replaced avatars are deleted, a flood
// of bad frames does not flood the log, and wallet commits are durable.
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import http from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Client } from "@colyseus/sdk";
import { ERROR_LINES_PER_MINUTE } from "#src/log.js";
import { TINY_JPEG_B64, signUp, type TestServer } from "./helpers.js";
import { Inbox, byTurn, matchUp, newPlayer, profile, shoot, startRoomServer, until } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  t = await startRoomServer({ TURN_SECONDS: "60" });
  t.server.ctx.settings.referralMatchThreshold = 1;
});
after(async () => {
  await t.stop();
});

function getWithHost(p: string, host: string, token: string): Promise<any> {
  return new Promise((resolve, reject) => {
    const req = http.request(t.url + p, { headers: { Host: host, Authorization: `Bearer ${token}` } }, (res) => {
      let text = "";
      res.on("data", (c) => (text += c));
      res.on("end", () => resolve(JSON.parse(text)));
    });
    req.on("error", reject);
    req.end();
  });
}

function badFrame(): Promise<void> {
  const url = new URL(t.url);
  return new Promise((resolve) => {
    const socket = net.connect(Number(url.port), url.hostname, () => {
      socket.write(
        `GET /any/none?sessionId=x HTTP/1.1\r\nHost: ${url.host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
          `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
      );
    });
    socket.once("data", () => socket.write(Buffer.from([0x83, 0x81, 1, 2, 3, 4, 0x0a])));
    socket.on("error", () => resolve());
    socket.on("close", () => resolve());
  });
}

describe("economy", () => {
  test("a forfeit after one shot pays the stake but is neither rated nor counted for the referral reward", async () => {
    const referrer = await signUp(t);
    const code = (await t.call("GET", "/users/me/referrals", { token: referrer.accessToken })).body.referralCode;
    const before = (await t.call("GET", "/users/me", { token: referrer.accessToken })).body.coins;
    const puppets = await Promise.all([0, 1].map(async () => ({ ...(await signUp(t, { referralCode: code })), sdk: new Client(t.url) })));
    const [x, y] = byTurn(...(await matchUp(puppets[0], puppets[1], "FREE")));
    await shoot(x, []);
    y.room.send("quit_match");
    await until(() => x.room.state.phase === "finished", "finished");
    assert.equal(x.room.state.winnerId, x.sid);
    for (const p of puppets) {
      const me = await profile(t, p);
      assert.deepEqual([me.elo, me.wins, me.losses], [1000, 0, 0]);
    }
    assert.equal((await t.call("GET", "/users/me", { token: referrer.accessToken })).body.coins, before);
  });
});

describe("hygiene", () => {
  test("names refuse NUL, control and bidirectional-override characters", async () => {
    const u = await signUp(t);
    for (const bad of ["Ann\u0000", "\u202Egnp.exe", "A\u2066B", "tab\there"]) {
      const r = await t.call("PATCH", "/users/me", { token: u.accessToken, body: { firstName: bad } });
      assert.equal(r.status, 400, JSON.stringify(bad));
    }
    const ok = await t.call("PATCH", "/users/me", { token: u.accessToken, body: { firstName: "Zoë", lastName: "Ōta" } });
    assert.equal(ok.status, 200);
  });

  test("CORS grants no origin and never credentials, the admin API included", async () => {
    const u = await signUp(t);
    for (const [method, p, token] of [["GET", "/users/me", u.accessToken], ["GET", "/admin/withdrawals", "test-admin-token"], ["OPTIONS", "/admin/withdrawals", ""]]) {
      const r = await t.call(method, p, { token: token || undefined, headers: { Origin: "https://evil.example" } });
      assert.equal(r.headers.get("access-control-allow-origin"), null, `${method} ${p}`);
      assert.equal(r.headers.get("access-control-allow-credentials"), null, `${method} ${p}`);
    }
  });

  test("picture addresses come from the server's own address, not the caller's Host header", async () => {
    const u = await signUp(t);
    await t.call("POST", "/users/me/avatar", { token: u.accessToken, body: { contentType: "image/jpeg", data: TINY_JPEG_B64 } });
    const me = await getWithHost("/users/me", "evil.example", u.accessToken);
    assert.ok(me.avatarUrl.startsWith(t.url + "/images/"), me.avatarUrl);
  });

  test("a replaced avatar is deleted: its address and its file are gone", async () => {
    const u = await signUp(t);
    const first = (await t.call("POST", "/users/me/avatar", { token: u.accessToken, body: { contentType: "image/jpeg", data: TINY_JPEG_B64 } })).body.avatarUrl;
    const second = (await t.call("POST", "/users/me/avatar", { token: u.accessToken, body: { contentType: "image/jpeg", data: TINY_JPEG_B64 } })).body.avatarUrl;
    assert.notEqual(first, second);
    assert.equal((await fetch(first)).status, 404);
    assert.equal((await fetch(second)).status, 200);
    const files = fs.readdirSync(path.join(t.dataDir, "images"));
    assert.ok(!files.some((f) => first.endsWith(f.split(".")[0])), "the old file is removed");
  });

  test("bad frames from many connections print at most the error budget", async (c) => {
    const errors: string[] = [];
    const original = console.error;
    console.error = (...args: unknown[]) => void errors.push(args.join(" "));
    try {
      // Each connection upgrades and sends one frame with a reserved opcode: the transport reports it and closes.
      await Promise.all(Array.from({ length: 60 }, () => badFrame()));
      await new Promise((r) => setTimeout(r, 200));
    } finally {
      console.error = original;
    }
    c.diagnostic(`${errors.length} error lines`);
    assert.ok(errors.length > 0, "the transport does report bad frames");
    assert.ok(errors.length <= ERROR_LINES_PER_MINUTE, `${errors.length} error lines`);
  });

  test("the database acknowledges a commit only once it is on disk", () => {
    if (t.server.db.kind === "sqlite") assert.equal(t.server.db.pragma("synchronous", { simple: true }), 2);
    else assert.equal((t.server.db.prepare("SHOW synchronous_commit").get() as { synchronous_commit: string }).synchronous_commit, "on");
  });
});
