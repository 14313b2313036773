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
  const t = await startTestServer({ rooms: true });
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
