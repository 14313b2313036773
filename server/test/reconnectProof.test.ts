// A seat is taken back only by its account: a reconnection token must come with a valid access token of
// the player sitting there, on the matchmaking call and on the connection alike.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Client } from "@colyseus/sdk";
import { sleep, type TestServer } from "./helpers.js";
import { byTurn, dropConnection, matchUp, newPlayer, startRoomServer, step, until, type Seated } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  t = await startRoomServer({ TURN_SECONDS: "60", RECONNECT_SECONDS: "10" });
});
after(async () => {
  await step("the server's stop", t.stop());
});


async function match(): Promise<[Seated, Seated]> {
  const [a, b] = await step("sign-ups", Promise.all([newPlayer(t), newPlayer(t)]));
  const [x, y] = await step("the match", matchUp(a, b, "FREE"));
  return byTurn(x, y);
}

/** Opens the room connection with a reconnection token and no access token, as a raw client could, at every server process. */
async function rawReconnect(reconnectionToken: string, sessionId: string): Promise<"joined" | "refused"> {
  for (const url of t.processUrls)
    if ((await step(`the raw reconnection at ${url}`, rawReconnectAt(url, reconnectionToken, sessionId))) === "joined") return "joined";
  return "refused";
}

function rawReconnectAt(url: string, reconnectionToken: string, sessionId: string): Promise<"joined" | "refused"> {
  const [roomId, token] = reconnectionToken.split(":");
  const ws = new WebSocket(`${url.replace("http", "ws")}/any/${roomId}?sessionId=${sessionId}&reconnectionToken=${token}`);
  ws.binaryType = "arraybuffer";
  return new Promise((resolve) => {
    // The first frame of a join is JOIN_ROOM (10); a process without the room answers ERROR (11).
    ws.onmessage = (e: MessageEvent) => {
      ws.close();
      resolve(new Uint8Array(e.data as ArrayBuffer)[0] === 10 ? "joined" : "refused");
    };
    ws.onerror = () => resolve("refused");
    ws.onclose = () => resolve("refused");
  });
}

describe("reconnection proof", () => {
  test("another player's reconnection token alone, or with one's own access token, takes no seat; the owner's return does", async () => {
    const [a, b] = await match();
    const stolen = a.room.reconnectionToken;
    const anonymous = new Client(t.url);
    const other = await step("the other sign-up", newPlayer(t));
    // While the owner is connected, a thief cannot even push them off.
    await step("the anonymous reconnection", assert.rejects(anonymous.reconnect(stolen), /unauthorized/));
    await step("the other's reconnection", assert.rejects(other.sdk.reconnect(stolen), /unauthorized/));
    await sleep(150);
    assert.equal(b.room.state.players.get(a.sid).connected, true);
    assert.equal(b.room.state.paused, false);

    dropConnection(a.room);
    await until(() => b.room.state.paused, "paused for the drop");
    for (const thief of [anonymous, other.sdk])
      await step("a thief's reconnection during the drop", assert.rejects(thief.reconnect(stolen), /unauthorized/));
    assert.equal(await rawReconnect(stolen, a.sid), "refused");
    assert.equal(b.room.state.players.get(a.sid).connected, false, "the seat still waits for its owner");

    const back = await step("the owner's return", a.player.sdk.reconnect(stolen));
    assert.equal(back.sessionId, a.sid);
    await until(() => !b.room.state.paused && b.room.state.players.get(a.sid).connected, "resumed");
    await step("the owner's leave", back.leave());
  });
});
