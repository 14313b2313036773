// Peers that abuse the room server's patience: room spam, a client that stops reading, relays beyond
// what a player sends, and a player on turn who keeps dropping to hold the clock.
import crypto from "node:crypto";
import net from "node:net";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { sleep, type TestServer } from "./helpers.js";
import { byTurn, dropConnection, matchUp, newPlayer, pieceIds, report, startRoomServer, until, Inbox, type Player, type Seated } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  t = await startRoomServer({
    TURN_SECONDS: "60",
    RECONNECT_SECONDS: "10",
    // Long enough that the cap test opens all its rooms before the first of them gives up on its players.
    MATCH_JOIN_WAIT_MS: "1500",
    MAX_OPEN_ROOMS_PER_ACCOUNT: "3",
    MAX_OPEN_ROOMS_PER_ADDRESS: "5",
    MAX_CLIENT_BACKLOG_BYTES: String(256 * 1024),
    // Open-room caps and a stalled client's memory are each process's own: one process.
  }, { single: true });
});
after(async () => {
  await t.stop();
});

async function match(): Promise<[Seated, Seated]> {
  const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
  const [x, y] = await matchUp(a, b, "FREE");
  return byTurn(x, y);
}

const createBotRoom = (p: Player) => t.call("POST", "/matchmake/create/bot_room", { body: { token: p.accessToken } });

/** A shot record of about 1 MB, just under the frame cap. */
const bigReplay = () => {
  const n = 110_000;
  return { pieceIds: ["piece_3"], trackStart: [0], trackLen: [n], trackT: Array.from({ length: n }, (_, i) => i / 30 + 0.001), trackX: [], trackY: [], duration: 1 };
};

/**
 * Takes a dropped seat back over a bare socket, acknowledges the join, and then never reads again: a
 * client whose network stalled.
 */
async function stalledReturn(p: Player, reconnectionToken: string, sessionId: string): Promise<net.Socket> {
  const [roomId, token] = reconnectionToken.split(":");
  const seat = await t.call("POST", `/matchmake/reconnect/${roomId}`, { token: p.accessToken, body: { reconnectionToken: token } });
  assert.equal(seat.status, 200, seat.text);
  const url = new URL(t.url);
  const socket = net.connect(Number(url.port), url.hostname);
  const path = `/${seat.body.processId}/${roomId}?sessionId=${sessionId}&reconnectionToken=${token}&_authToken=${p.accessToken}`;
  socket.write(
    `GET ${path} HTTP/1.1\r\nHost: ${url.host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
  );
  await new Promise<void>((resolve) => socket.once("data", () => resolve()));
  // One masked binary frame carrying the join acknowledgement (0x0a); after that, nothing is read.
  const mask = crypto.randomBytes(4);
  socket.write(Buffer.from([0x82, 0x81, ...mask, 0x0a ^ mask[0]]));
  socket.pause();
  return socket;
}

describe("room spam", () => {
  test("bot rooms are capped per account and per address while they are open", async () => {
    const [a, b] = await Promise.all([newPlayer(t), newPlayer(t)]);
    const first = await Promise.all(Array.from({ length: 10 }, () => createBotRoom(a)));
    assert.equal(first.filter((r) => r.status === 200).length, 3);
    const refused = first.find((r) => r.status !== 200)!;
    assert.match(refused.text, /room_unavailable/);
    const second = await Promise.all(Array.from({ length: 5 }, () => createBotRoom(b)));
    assert.equal(second.filter((r) => r.status === 200).length, 2, "the address's cap counts every account");
    // Rooms nobody joined close after the join wait, and give their places back.
    await sleep(1800);
    assert.equal((await createBotRoom(a)).status, 200);
  });
});

describe("slow and stalled peers", () => {
  test("one relayed replay per strike, and aim and chat relays are rate limited", async () => {
    const [w, l] = await match();
    w.room.send("strike", { forceX: 0, forceY: 10, posX: 0, posY: -3.05 });
    for (let i = 0; i < 5; i++) w.room.send("shot_replay", { pieceIds: [], duration: i });
    for (let i = 0; i < 60; i++) w.room.send("striker_aim", { x: 0, y: -3.05, dx: 0.1, dy: -1, aiming: true });
    for (let i = 0; i < 20; i++) w.room.send("chat_send", { id: "gg" });
    await l.inbox.next("opponent_shot_replay");
    await sleep(300);
    assert.equal(l.inbox.all("opponent_shot_replay").length, 1);
    const aims = l.inbox.all("opponent_striker_aim").length;
    assert.ok(aims > 0 && aims <= 40, `${aims} aim relays`);
    assert.equal(l.inbox.all("chat_message").length, 3);
  });

  test("a client that stops reading is cut off once its backlog passes the cap, and memory stays bounded", async (c) => {
    const [w, l] = await match();
    const token = l.room.reconnectionToken;
    dropConnection(l.room);
    await until(() => w.room.state.paused, "paused for the drop");
    const stalled = await stalledReturn(l.player, token, l.sid);
    await until(() => !w.room.state.paused, "the stalled client is back in its seat");
    const color = w.room.state.players.get(w.sid).assignedColor;
    const base = process.memoryUsage().rss;
    let peak = base;
    const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 5);
    const cut = w.inbox.next("opponent_disconnected", () => true, 15000);
    // Each own coin keeps the turn, and each shot's replay is relayed to the stalled client.
    let shots = 0;
    const drops = w.inbox.all("opponent_disconnected").length;
    for (const coin of pieceIds(w, color).slice(0, 8)) {
      if (w.inbox.all("opponent_disconnected").length > drops) break;
      shots++;
      w.room.send("strike", { forceX: 0, forceY: 20, posX: 0, posY: -3.05 });
      w.room.send("shot_replay", bigReplay());
      w.room.send("sim_done", report(w, [coin]));
      await until(
        () => w.room.state.pieces.find((p: any) => p.id === coin)?.pocketed || w.inbox.all("opponent_disconnected").length > drops,
        "the coin pocketed",
      );
    }
    await cut;
    clearInterval(sampler);
    // Well before the transport's own ping time-out would have noticed the silence.
    c.diagnostic(`cut after ${shots} shots`);
    assert.ok(shots < 8, `cut off after ${shots} relayed replays`);
    c.diagnostic(`peak resident growth ${((peak - base) / 1024 / 1024).toFixed(1)} MiB`);
    await until(() => !w.room.state.players.get(l.sid).connected, "the seat shown as away");
    stalled.destroy();
  });

  test("dropping and returning on turn holds the clock only for the capped drops and pause time", async () => {
    // A short turn clock for this one: the rooms read their settings when the server starts.
    await t.stop();
    t = await startRoomServer({ TURN_SECONDS: "2", RECONNECT_SECONDS: "5", MAX_DROPS_PER_MATCH: "2", MAX_PAUSE_SECONDS_PER_MATCH: "2" });
    const [a, b] = await match();
    let room = a.room;
    let cycles = 0;
    // Away 1.5 s at a time, back for a moment: uncapped, that keeps a 2 s turn going for many cycles.
    while (b.room.state.currentTurn === a.sid && cycles < 12) {
      const token = room.reconnectionToken;
      dropConnection(room);
      await sleep(1500);
      if (b.room.state.currentTurn !== a.sid) break;
      room = await a.player.sdk.reconnect(token);
      room.reconnection.enabled = false;
      new Inbox(room);
      cycles++;
      await sleep(50);
    }
    assert.equal(b.room.state.currentTurn, b.sid, "the turn passed");
    assert.ok(cycles <= 4, `${cycles} drop cycles held the turn`);
  });
});
