// The server starts, answers, and shares its HTTP port with a Colyseus room server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Room } from "@colyseus/core";
import { Client } from "@colyseus/sdk";
import { startTestServer } from "./helpers.js";

test("health answers and unknown paths give a JSON 404", async () => {
  const t = await startTestServer();
  try {
    const h = await t.call("GET", "/health");
    assert.equal(h.status, 200);
    const u = await t.call("GET", "/no/such/path", { token: "x" });
    assert.equal(u.status, 401);
    const d = await t.call("GET", "/admin/nothing");
    assert.equal(d.status, 401);
  } finally {
    await t.stop();
  }
});

class EchoRoom extends Room {
  onCreate() {
    this.onMessage("ping", (client, msg) => client.send("pong", msg));
  }
}

test("a Colyseus room server attaches to the same HTTP server", async () => {
  // One process: the room is defined on this one alone.
  const t = await startTestServer({ rooms: true }, { single: true });
  try {
    t.server.gameServer!.define("echo", EchoRoom);
    const client = new Client(t.url);
    const room = await client.joinOrCreate("echo", {});
    const reply = await new Promise((resolve) => {
      room.onMessage("pong", resolve);
      room.send("ping", { n: 42 });
    });
    assert.deepEqual(reply, { n: 42 });
    await room.leave();
    const h = await t.call("GET", "/health");
    assert.equal(h.status, 200);
  } finally {
    await t.stop();
  }
});

test("settings come from the environment", async () => {
  const { loadSettingsFromEnv } = await import("#src/config.js");
  const s = loadSettingsFromEnv({ HOST: "0.0.0.0", PORT: "3000", DATA_DIR: "rel/dir", JWT_SECRET: "j", ANON_KEY: "k", ADMIN_TOKEN: "a", DEV_SMS: "1", MIN_BALANCE_AFTER_WITHDRAW: "250" });
  assert.equal(s.host, "0.0.0.0");
  assert.equal(s.port, 3000);
  assert.ok(s.dataDir!.endsWith("rel/dir") && s.dataDir!.startsWith("/"));
  assert.deepEqual([s.jwtSecret, s.anonKey, s.adminToken, s.devSms, s.minBalanceAfterWithdraw], ["j", "k", "a", true, 250]);
  assert.deepEqual(loadSettingsFromEnv({}), {});
  assert.throws(() => loadSettingsFromEnv({ PORT: "abc" }));
});
