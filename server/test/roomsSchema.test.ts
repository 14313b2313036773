// The synchronised states as a client decodes them from the wire: every field at its index with its type.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import type { TestServer } from "./helpers.js";
import { newPlayer, startRoomServer, until } from "./roomsHarness.js";

let t: TestServer;
before(async () => {
  t = await startRoomServer();
});
after(async () => {
  await t.stop();
});

type Layout = [name: string, type: string][];

/** Field layout of a decoded schema class: [name, type] in index order; child types by their own layout's key. */
function layout(klass: any): Layout {
  const meta = klass[Symbol.metadata];
  const out: Layout = [];
  for (let i = 0; meta[i] !== undefined; i++) {
    const f = meta[i];
    assert.equal(f.index, i);
    const ty = f.type;
    const desc = typeof ty === "string" ? ty : ty.map ? "map" : ty.array ? "array" : "ref";
    out.push([f.name, desc]);
  }
  return out;
}

function child(klass: any, field: string): any {
  const meta = klass[Symbol.metadata];
  for (let i = 0; meta[i] !== undefined; i++) {
    if (meta[i].name !== field) continue;
    const ty = meta[i].type;
    return ty.map ?? ty.array ?? ty;
  }
  throw new Error(`no field ${field}`);
}

const carrom: Layout = [
  ["players", "map"], ["pieces", "array"], ["striker", "ref"], ["currentTurn", "string"], ["phase", "string"],
  ["matchType", "string"], ["turnTimeLimit", "number"], ["turnTimeRemaining", "number"], ["winnerId", "string"],
  ["reward", "number"], ["colorsAssigned", "boolean"], ["openingPlayer", "string"], ["queenPocketed", "boolean"],
  ["queenPendingCover", "boolean"], ["queenPocketedBy", "string"], ["leftBySessionId", "string"], ["gameMode", "string"],
  ["targetScore", "number"], ["tiebreak", "boolean"], ["paused", "boolean"],
];
const player: Layout = [
  ["id", "string"], ["userId", "string"], ["username", "string"], ["avatarUrl", "string"], ["team", "number"],
  ["score", "number"], ["isBot", "boolean"], ["connected", "boolean"], ["elo", "number"], ["assignedColor", "string"],
  ["colorAssigned", "boolean"], ["strikerCode", "string"], ["level", "number"],
];
const pieceL: Layout = [["id", "string"], ["x", "number"], ["y", "number"], ["color", "string"], ["pocketed", "boolean"]];
const striker: Layout = [["x", "number"], ["y", "number"], ["inMotion", "boolean"]];

test("match room state", async () => {
  const p = await newPlayer(t);
  const room = await p.sdk.create("bot_room", { token: p.accessToken });
  await until(() => room.state?.pieces?.length === 19, "pieces");
  const root = room.state.constructor;
  assert.deepEqual(layout(root), carrom);
  assert.deepEqual(layout(child(root, "players")), player);
  assert.deepEqual(layout(child(root, "pieces")), pieceL);
  assert.deepEqual(layout(child(root, "striker")), striker);
  await room.leave();
});

test("matchmaking and presence room states", async () => {
  const p = await newPlayer(t);
  const mm = await p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: p.accessToken });
  await until(() => mm.state?.searching === 1, "searching");
  assert.deepEqual(layout(mm.state.constructor), [["searching", "number"]]);
  const lobby = await p.sdk.joinOrCreate("lobby_presence", { token: p.accessToken, deviceId: "d1" });
  await until(() => lobby.state?.users?.size === 1, "own entry");
  assert.deepEqual(layout(lobby.state.constructor), [["users", "map"]]);
  assert.deepEqual(layout(child(lobby.state.constructor, "users")), [["status", "string"]]);
  await Promise.all([mm.leave(), lobby.leave()]);
});
