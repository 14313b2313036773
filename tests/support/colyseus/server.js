// Colyseus 0.18 server for the room-client conformance tests.
// Start: node --experimental-websocket server.js [port]   (port 0 picks a free one)
// Prints "LISTENING <port>" once it accepts connections. Listens on 127.0.0.1 only.
"use strict";

const { Server, Room, matchMaker } = require("@colyseus/core");
const { WebSocketTransport } = require("@colyseus/ws-transport");
const { schema, t, MapSchema, ArraySchema } = require("@colyseus/schema");
const { ServerError } = require("@colyseus/core");

// ---- match-room schemas (field order is the wire index) ----
const PlayerState = schema({
  id: t.string().default(""),
  userId: t.string().default(""),
  username: t.string().default(""),
  avatarUrl: t.string().default(""),
  team: t.number().default(0),
  score: t.number().default(0),
  isBot: t.boolean().default(false),
  connected: t.boolean().default(true),
  elo: t.number().default(1000),
  assignedColor: t.string().default(""),
  colorAssigned: t.boolean().default(false),
  strikerCode: t.string().default(""),
  level: t.number().default(1),
}, "PlayerState");

const PieceState = schema({
  id: t.string().default(""),
  x: t.number().default(0),
  y: t.number().default(0),
  color: t.string().default("white"),
  pocketed: t.boolean().default(false),
}, "PieceState");

const StrikerState = schema({
  x: t.number().default(0),
  y: t.number().default(0),
  inMotion: t.boolean().default(false),
}, "StrikerState");

const CarromState = schema({
  players: t.map(PlayerState),
  pieces: t.array(PieceState),
  striker: StrikerState,
  currentTurn: t.string().default(""),
  phase: t.string().default("waiting"),
  matchType: t.string().default(""),
  turnTimeLimit: t.number().default(30),
  turnTimeRemaining: t.number().default(30),
  winnerId: t.string().default(""),
  reward: t.number().default(0),
  colorsAssigned: t.boolean().default(false),
  openingPlayer: t.string().default(""),
  queenPocketed: t.boolean().default(false),
  queenPendingCover: t.boolean().default(false),
  queenPocketedBy: t.string().default(""),
  leftBySessionId: t.string().default(""),
  gameMode: t.string().default("CLASSIC"),
  targetScore: t.number().default(120),
  tiebreak: t.boolean().default(false),
  paused: t.boolean().default(false),
}, "CarromState");

const MatchmakingState = schema({ searching: t.number().default(0) }, "MatchmakingState");

const PresenceEntry = schema({ status: t.string().default("online") }, "PresenceEntry");
const PresenceRoomState = schema({ users: t.map(PresenceEntry) }, "PresenceRoomState");

// ---- a state with every wire type, for the decoder's primitive and collection paths ----
const TypesItem = schema({ name: t.string(), value: t.number() }, "TypesItem");
const TypesState = schema({
  i8: t.int8(), u8: t.uint8(), i16: t.int16(), u16: t.uint16(),
  i32: t.int32(), u32: t.uint32(), i64: t.int64(), u64: t.uint64(),
  f32: t.float32(), f64: t.float64(), num: t.number(), str: t.string(), flag: t.boolean(),
  numbers: t.array("number"), words: t.array("string"), labels: t.map("string"),
  item: TypesItem, items: t.array(TypesItem), byName: t.map(TypesItem),
}, "TypesState");

const CLIENT_MESSAGES = [
  "striker_pos", "striker_aim", "strike", "shot_replay", "sim_done", "init_positions",
  "striker_baseline", "board_geometry", "chat_send", "quit_match", "rematch_request",
  "rematch_accept", "rematch_decline",
];

function makePieces() {
  const pieces = new ArraySchema();
  for (let i = 0; i < 19; i++) {
    const color = i === 0 ? "red" : (i % 2 === 1 ? "white" : "black");
    pieces.push(new PieceState({ id: `piece_${i}`, x: (i % 5) * 0.5 - 1, y: Math.floor(i / 5) * 0.5 - 1, color }));
  }
  return pieces;
}

// Test-only controls shared by every room: make the server send a message, drop or kick the caller.
function installControls(room) {
  room.onMessage("emit", (client, msg) => {
    if (msg.json === undefined) client.send(msg.type);
    else client.send(msg.type, JSON.parse(msg.json));
  });
  room.onMessage("kick", (client, msg) => {
    if (msg && typeof msg.code === "number") client.leave(msg.code);
    else client.leave();
  });
  // Cut the socket without a closing handshake, as a lost network would.
  room.onMessage("drop", (client) => { client.ref.terminate(); });
  // A frame exactly as given (hex), for the client's handling of what no real room sends.
  room.onMessage("raw", (client, msg) => { client.raw(Buffer.from(msg.hex, "hex")); });
  room.onMessage("error", (client, msg) => { client.error(msg.code, msg.message); });
  // Answers after every pending change has gone out: a later state change is the caller's own.
  room.onMessage("sync", (client) => { room.broadcastPatch(); client.send("synced"); });
}

// A join answer replaced by the bytes of the "joinAnswer" option (hex): the room's own goes unsent.
function replaceJoinAnswer(client, options) {
  if (!options || typeof options.joinAnswer !== "string") return;
  const raw = client.raw.bind(client);
  client.raw = (data, ...rest) => {
    client.raw = raw;
    raw(Buffer.from(options.joinAnswer, "hex"), ...rest);
  };
}

class CarromRoom extends Room {
  static async onAuth(token, options) {
    if (options && options.refuse) throw new Error(options.refuse);
    if (options && options.refuseCode) throw new ServerError(Number(options.refuseCode), "refused_with_code");
    return true;
  }

  onCreate(options) {
    this.maxClients = 4;
    this.state = new CarromState();
    this.state.pieces = makePieces();
    this.state.matchType = (options && options.matchType) || "";
    this.observed = options && options.observe === "1";
    if (this.observed) this.setPatchRate(null);
    installControls(this);
    for (const type of CLIENT_MESSAGES) {
      this.onMessage(type, (client, payload) => {
        client.send("echo", { type, json: JSON.stringify(payload === undefined ? null : payload) });
      });
    }
    this.onMessage("mutate", (client, msg) => { applyCarromMutation(this, client, msg.op); this.changed(); });
    this.onMessage("run_script", async (client) => {
      for (let step = 0; step < CARROM_SCRIPT.length; step++) {
        CARROM_SCRIPT[step](this.state, client);
        this.broadcastPatch();
        await new Promise((r) => setTimeout(r, 15));
      }
      client.send("script_done", { steps: CARROM_SCRIPT.length });
    });
    this.onMessage("sdk_state", (client, msg) => {
      for (const other of this.clients) if (other !== client) other.send("sdk_state", msg);
    });
    this.onMessage("start_observer", async (client) => {
      await startObserver(this.roomId, client.sessionId);
    });
  }

  changed() { if (this.observed) this.broadcastPatch(); }

  onJoin(client, options) {
    if (options && options.refuseOnJoin) throw new Error(options.refuseOnJoin);
    replaceJoinAnswer(client, options);
    if (options && options.observer) return;
    this.state.players.set(client.sessionId, new PlayerState({
      id: client.sessionId, userId: (options && options.token) || "", username: `player_${this.state.players.size}`,
      team: this.state.players.size, elo: 1000,
    }));
    client.send("wallet", { coins: 250, gems: 3 });
    this.changed();
  }

  onDrop(client) {
    const player = this.state.players.get(client.sessionId);
    if (player) player.connected = false;
    this.state.paused = true;
    this.changed();
    this.allowReconnection(client, 20).catch(() => {});
  }

  onReconnect(client) {
    const player = this.state.players.get(client.sessionId);
    if (player) player.connected = true;
    this.state.paused = false;
    this.changed();
  }

  onLeave(client) {
    this.state.players.delete(client.sessionId);
    this.changed();
  }
}

function applyCarromMutation(room, client, op) {
  const s = room.state;
  switch (op) {
    case "fields":
      s.phase = "playing"; s.currentTurn = client.sessionId; s.turnTimeRemaining = 12.5; s.reward = 0.1; s.tiebreak = true;
      s.turnTimeLimit = 45; s.winnerId = "someone"; break;
    case "piece": s.pieces[6].x = 0.25; s.pieces[6].y = 1.3369; s.pieces[8].pocketed = true; break;
    case "striker": s.striker.x = -1.5; s.striker.inMotion = true; break;
    case "new_striker": s.striker = new StrikerState({ x: 2, y: -3.05, inMotion: false }); break;
    case "add_bot": s.players.set("bot_1", new PlayerState({ id: "bot_1", username: "Bot", isBot: true, team: 1, elo: 1200 })); break;
    case "remove_bot": s.players.delete("bot_1"); break;
    case "push_piece": s.pieces.push(new PieceState({ id: "piece_19", x: 3, y: 3, color: "black" })); break;
    case "replace_piece": s.pieces[7] = new PieceState({ id: "piece_7b", x: -2, y: 2, color: "black", pocketed: true }); break;
    case "remove_piece": s.pieces.splice(5, 1); break;
    case "clear_pieces": s.pieces.clear(); break;
    case "refill_pieces": for (const p of makePieces()) s.pieces.push(p); break;
    case "delete_fields": s.winnerId = undefined; s.turnTimeLimit = undefined; break;
    case "finish": s.phase = "finished"; s.winnerId = client.sessionId; s.reward = 190; s.leftBySessionId = "someone"; break;
    default: throw new Error(`unknown mutation ${op}`);
  }
}

// Each step goes out in its own patch; the SDK observer and the client under test must agree after each.
const CARROM_SCRIPT = [
  (s, c) => { s.phase = "playing"; s.currentTurn = c.sessionId; s.turnTimeRemaining = 29.5; },
  (s) => { s.reward = 0.1; s.turnTimeLimit = 45; s.tiebreak = true; s.gameMode = "POINTS"; },
  (s) => { s.striker.x = 1.25; s.striker.y = -3.05; s.striker.inMotion = true; },
  (s) => { s.pieces[3].x = 0.333; s.pieces[3].y = -0.75; s.pieces[4].pocketed = true; },
  (s) => { s.players.set("bot_1", new PlayerState({ id: "bot_1", username: "Bot ✓ Ünï", isBot: true, team: 1, elo: 1234.5, level: 7 })); },
  (s) => { s.players.set("bot_2", new PlayerState({ id: "bot_2", username: "Second", team: 1 })); },
  (s) => { s.players.delete("bot_1"); },
  (s) => { s.players.set("bot_1", new PlayerState({ id: "bot_1", username: "Back", score: 3 })); },
  (s) => { s.players.get("bot_2").score = 8; s.players.get("bot_2").assignedColor = "black"; s.players.get("bot_2").colorAssigned = true; },
  (s) => { s.pieces.push(new PieceState({ id: "piece_19", x: 4, y: 4, color: "black" })); },
  (s) => { s.pieces[7] = new PieceState({ id: "piece_7b", x: -2, y: 2, color: "black", pocketed: true }); },
  (s) => { s.pieces.splice(5, 1); },
  (s) => { s.pieces.splice(2, 2); s.pieces[0].x = 9; },
  (s) => { s.pieces.unshift(new PieceState({ id: "first", x: -4, y: -4 })); },
  (s) => { s.pieces.pop(); s.pieces.shift(); },
  (s) => { s.striker = new StrikerState({ x: -0.5, y: 3.05, inMotion: false }); },
  (s) => { s.pieces.clear(); },
  (s) => { for (const p of makePieces()) s.pieces.push(p); s.turnTimeRemaining = -7; },
  (s) => { s.players.clear(); s.targetScore = 4294967296; s.reward = 1e-7; },
  (s) => { s.players.set("late", new PlayerState({ id: "late", avatarUrl: "https://example.invalid/a.png", strikerCode: "gold" })); s.pieces[18].y = 123456.789; },
];

// The official SDK joins the same room and reports its decoded state after every change.
async function startObserver(roomId, requesterSessionId) {
  const { Client } = await import("@colyseus/sdk");
  const client = new Client(`http://127.0.0.1:${listeningPort}`);
  const room = await client.joinById(roomId, { observer: "1" });
  let first = true;
  room.onStateChange((state) => {
    if (first) { first = false; return; }
    room.send("sdk_state", { json: JSON.stringify(state.toJSON()) });
  });
  room.onMessage("*", () => {});
  room.send("sdk_state", { json: "ready" });
}

class MatchmakingRoom extends Room {
  static async onAuth(token, options) {
    if (options && options.refuse) throw new Error(options.refuse);
    return true;
  }
  onCreate() {
    this.state = new MatchmakingState();
    installControls(this);
  }
  async onJoin(client, options) {
    this.state.searching++;
    if (options && options.matchType === "fail") {
      this.clock.setTimeout(() => client.send("searchError", { message: "no opponent today" }), 50);
      return;
    }
    const match = await matchMaker.createRoom("carrom_room", { matchType: options.matchType || "" });
    this.clock.setTimeout(() => client.send("matchFound", { roomId: match.roomId }), 50);
  }
  onLeave() { this.state.searching--; }
}

class PresenceRoom extends Room {
  onCreate() {
    this.state = new PresenceRoomState();
    installControls(this);
    this.onMessage("set_status", (client, msg) => {
      const entry = this.state.users.get(msg.userId);
      if (entry) entry.status = msg.status;
    });
  }
  onJoin(client, options) {
    this.state.users.set((options && options.token) || client.sessionId, new PresenceEntry());
    this.state.users.set("friend_1", new PresenceEntry({ status: "in_game" }));
  }
  onLeave(client) { this.state.users.delete(client.sessionId); }
}

class TypesRoom extends Room {
  onCreate() {
    this.state = new TypesState();
    this.state.item = new TypesItem({ name: "first", value: 1 });
    installControls(this);
    this.onMessage("mutate", (client, msg) => applyTypesMutation(this.state, msg.op));
  }
}

function applyTypesMutation(s, op) {
  switch (op) {
    case "extremes":
      s.i8 = -128; s.u8 = 255; s.i16 = -32768; s.u16 = 65535; s.i32 = -2147483648; s.u32 = 4294967295;
      s.i64 = -9007199254740991; s.u64 = 9007199254740991; s.f32 = 0.1; s.f64 = 0.1; s.num = -1e300;
      s.str = "x".repeat(300); s.flag = true; break;
    case "collections":
      s.numbers.push(1, -2, 3.5, 70000); s.words.push("a", "bb"); s.labels.set("k1", "v1"); s.labels.set("k2", "v2");
      s.items.push(new TypesItem({ name: "i0", value: 0 }), new TypesItem({ name: "i1", value: 1 }));
      s.byName.set("z", new TypesItem({ name: "z", value: 26 })); s.byName.set("a", new TypesItem({ name: "a", value: 1 }));
      break;
    case "edit":
      s.numbers[1] = 42; s.numbers.splice(0, 1); s.words.unshift("first"); s.labels.delete("k1"); s.labels.set("k2", "changed");
      s.item.value = 2; s.items[1].name = "renamed"; s.byName.get("z").value = -26; break;
    case "clear":
      s.numbers.clear(); s.labels.clear(); s.byName.clear(); s.items.clear(); s.item = undefined; break;
    default: throw new Error(`unknown mutation ${op}`);
  }
}

let listeningPort = 0;

async function main() {
  const port = Number(process.argv[2] || 0);
  const options = { maxPayload: 4 * 1024 * 1024 };
  // TLS for the wss tests: key and certificate files named by the environment.
  if (process.env.CONFORMANCE_TLS_KEY && process.env.CONFORMANCE_TLS_CERT) {
    const fs = require("fs");
    options.server = require("https").createServer({
      key: fs.readFileSync(process.env.CONFORMANCE_TLS_KEY),
      cert: fs.readFileSync(process.env.CONFORMANCE_TLS_CERT),
    });
  }
  const transport = new WebSocketTransport(options);
  const gameServer = new Server({ transport, greet: false });
  gameServer.define("carrom_room", CarromRoom);
  gameServer.define("bot_room", CarromRoom);
  gameServer.define("matchmaking_room", MatchmakingRoom);
  gameServer.define("lobby_presence", PresenceRoom);
  gameServer.define("types_room", TypesRoom);
  await gameServer.listen(port, "127.0.0.1");
  const address = transport.server ? transport.server.address() : null;
  listeningPort = address && address.port ? address.port : port;
  process.stdout.write(`LISTENING ${listeningPort}\n`);
}

process.on("unhandledRejection", (err) => { console.error("unhandled rejection:", err); });
// The test that started us closes our stdin when it is done; never outlive it.
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();

main().catch((err) => { console.error(err); process.exit(1); });
