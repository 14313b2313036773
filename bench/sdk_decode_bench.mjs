// The official decoders on the bytes bench/room_state_bench writes: the state decoder of
// @colyseus/schema as @colyseus/sdk sets it up (from the room's type reflection), and
// msgpackr's unpack, which the SDK uses for message payloads.
//   ROOM_BENCH_BYTES=DIR build/release/bench/room_state_bench --benchmark_filter=none
//   node bench/sdk_decode_bench.mjs DIR [milliseconds per measurement, default 1000]
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "tests/support/colyseus/package.json"));
const { schema, t, Encoder, Reflection } = require("@colyseus/schema");
const { unpack } = require("msgpackr");

const dir = process.argv[2];
if (!dir) {
  console.error("usage: node bench/sdk_decode_bench.mjs DIR [ms]");
  process.exit(2);
}
const budgetMs = Number(process.argv[3] ?? 1000);
const bytes = (name) => new Uint8Array(readFileSync(join(dir, name)));

// The match room's state types, as the room declares them (field order is the wire index).
const PlayerState = schema({
  id: t.string().default(""), userId: t.string().default(""), username: t.string().default(""),
  avatarUrl: t.string().default(""), team: t.number().default(0), score: t.number().default(0),
  isBot: t.boolean().default(false), connected: t.boolean().default(true), elo: t.number().default(1000),
  assignedColor: t.string().default(""), colorAssigned: t.boolean().default(false),
  strikerCode: t.string().default(""), level: t.number().default(1),
}, "PlayerState");
const PieceState = schema({
  id: t.string().default(""), x: t.number().default(0), y: t.number().default(0),
  color: t.string().default("white"), pocketed: t.boolean().default(false),
}, "PieceState");
const StrikerState = schema({
  x: t.number().default(0), y: t.number().default(0), inMotion: t.boolean().default(false),
}, "StrikerState");
const CarromState = schema({
  players: t.map(PlayerState), pieces: t.array(PieceState), striker: StrikerState,
  currentTurn: t.string().default(""), phase: t.string().default("waiting"), matchType: t.string().default(""),
  turnTimeLimit: t.number().default(30), turnTimeRemaining: t.number().default(30),
  winnerId: t.string().default(""), reward: t.number().default(0), colorsAssigned: t.boolean().default(false),
  openingPlayer: t.string().default(""), queenPocketed: t.boolean().default(false),
  queenPendingCover: t.boolean().default(false), queenPocketedBy: t.string().default(""),
  leftBySessionId: t.string().default(""), gameMode: t.string().default("CLASSIC"),
  targetScore: t.number().default(120), tiebreak: t.boolean().default(false), paused: t.boolean().default(false),
}, "CarromState");

// Runs fn in batches of about 2 ms until the budget is spent; ns per call, median of the batches.
function measure(fn) {
  let batch = 1;
  for (;;) {
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < batch; ++i) fn();
    if (Number(process.hrtime.bigint() - t0) > 2e6) break;
    batch *= 2;
  }
  const times = [];
  const end = Date.now() + budgetMs;
  while (times.length < 5 || Date.now() < end) {
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < batch; ++i) fn();
    times.push(Number(process.hrtime.bigint() - t0) / batch);
  }
  times.sort((a, b) => a - b);
  return times[times.length >> 1];
}

const reflection = Reflection.encode(new Encoder(new CarromState()));
const full = bytes("full.bin");
const patch = bytes("patch.bin");
const shot = bytes("shot.bin");

// Patch: the joined client's decoder holds the full state; the same turn is applied again and again.
const decoder = Reflection.decode(reflection);
decoder.decode(full);
const state = decoder.state;
if (state.pieces.length !== 19 || state.players.size !== 2) throw new Error("full state did not decode");
const patchNs = measure(() => decoder.decode(patch));
if (state.currentTurn !== "sid_b" || !state.pieces[5].pocketed) throw new Error("the patch did not apply");

// Full state, onto a fresh tree each time.
const fullNs = measure(() => {
  const d = Reflection.decode(reflection);
  d.decode(full);
});
const reflectNs = measure(() => Reflection.decode(reflection));

let record;
const shotNs = measure(() => {
  record = unpack(shot);
});
if (record.trackT.length + record.strikerT.length !== 1200) throw new Error("the shot record lost samples");

console.log(JSON.stringify({
  node: process.version,
  patch_ns: Math.round(patchNs),
  full_state_ns: Math.round(fullNs - reflectNs),
  shot_record_ns: Math.round(shotNs),
  bytes: { patch: patch.length, full: full.length, shot: shot.length },
}));
