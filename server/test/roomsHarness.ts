// Room-test harness: a server with rooms on a free port, signed-up players with SDK clients, message
// inboxes and scripted shots.
import { Client, type Room } from "@colyseus/sdk";
import { signUp, startTestServer, type TestServer, type TestUser } from "./helpers.js";

/** Starts a server with rooms; `env` holds the room settings of this server (timers shortened by tests). */
export async function startRoomServer(env: Record<string, string> = {}, layout: { single?: boolean } = {}): Promise<TestServer> {
  const names = ["TURN_SECONDS", "RECONNECT_SECONDS", "MATCHMAKING_BOT_WAIT_MS", "MATCH_JOIN_WAIT_MS", "SHOT_TIMEOUT_MS",
    "BOT_THINK_MS", "BOT_FIRST_SHOT_WAIT_MS", "REMATCH_TIMEOUT_MS", "CHALLENGE_TIMEOUT_MS", "POST_MATCH_LINGER_MS",
    "MAINTENANCE_KICK_DELAY_MS", "MAX_OPEN_ROOMS_PER_ACCOUNT", "MAX_OPEN_ROOMS_PER_ADDRESS", "MAX_DROPS_PER_MATCH",
    "MAX_PAUSE_SECONDS_PER_MATCH", "MAX_CLIENT_BACKLOG_BYTES"];
  // Every test player connects from this one address.
  const defaults: Record<string, string> = { MATCHMAKING_BOT_WAIT_MS: "600000", BOT_THINK_MS: "30", MAINTENANCE_KICK_DELAY_MS: "200",
    MAX_OPEN_ROOMS_PER_ADDRESS: "100000" };
  for (const n of names) {
    const v = env[n] ?? defaults[n];
    if (v === undefined) delete process.env[n];
    else process.env[n] = v;
  }
  return startTestServer({ rooms: true }, layout);
}

export interface Player extends TestUser {
  sdk: Client;
}

export async function newPlayer(t: TestServer, coins?: number): Promise<Player> {
  const u = await signUp(t);
  if (coins !== undefined && coins > 0) {
    const r = await t.admin("POST", `/admin/users/${u.userId}/credit`, { coins });
    if (r.status !== 200) throw new Error(`credit failed: ${r.status} ${r.text}`);
  }
  const sdk = new Client(t.url);
  // The framework's own auth token: sent on every matchmaking call and connection, reconnections included.
  sdk.auth.token = u.accessToken;
  return { ...u, sdk };
}

/** A step that does not end within `ms` fails with its name, instead of holding the file until its limit. */
export function step<T>(label: string, p: Promise<T>, ms = 60000): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${label}: no end in ${ms / 1000} s`)), ms);
  });
  return Promise.race([p, late]).finally(() => clearTimeout(timer));
}

export async function until<T>(get: () => T | undefined | null | false, label: string, timeoutMs = 5000): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = get();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${label}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

/** Every message a room receives, in order, with waits on them. */
export class Inbox {
  readonly got: { type: string; payload: any }[] = [];
  constructor(readonly room: Room) {
    room.onMessage("*", (type: string | number, payload: any) => {
      this.got.push({ type: String(type), payload });
    });
  }
  all(type: string): any[] {
    return this.got.filter((m) => m.type === type).map((m) => m.payload);
  }
  async next(type: string, pred: (p: any) => boolean = () => true, timeoutMs = 5000): Promise<any> {
    const seen = this.got.length;
    return until(() => this.got.slice(seen).find((m) => m.type === type && pred(m.payload))?.payload ?? undefined, `"${type}"`, timeoutMs);
  }
  /** The first message of a type received so far, or the next one. */
  async first(type: string, timeoutMs = 5000): Promise<any> {
    return until(() => this.got.find((m) => m.type === type)?.payload ?? undefined, `"${type}"`, timeoutMs);
  }
}

export interface Seated {
  player: Player;
  room: Room;
  inbox: Inbox;
  sid: string;
}

/** Both players search the same room code and join the match room they are paired into. */
export async function matchUp(a: Player, b: Player, roomCode: string): Promise<[Seated, Seated]> {
  const found = await Promise.all(
    [a, b].map(async (p) => {
      const mm = await p.sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode, token: p.accessToken });
      const inbox = new Inbox(mm);
      const msg = await inbox.first("matchFound", 8000);
      await mm.leave();
      return msg.roomId as string;
    }),
  );
  if (found[0] !== found[1]) throw new Error(`paired into different rooms ${found[0]} and ${found[1]}`);
  const seats: Seated[] = [];
  for (const p of [a, b]) seats.push(await joinMatch(p, found[0], { matchType: "REAL_1V1", roomCode }));
  await until(() => seats.every((s) => s.room.state.phase === "playing" && s.room.state.players.size === 2), "both seats playing");
  return [seats[0], seats[1]];
}

export async function joinMatch(p: Player, roomId: string, extra: Record<string, string> = {}): Promise<Seated> {
  const room = await p.sdk.joinById(roomId, { ...extra, token: p.accessToken });
  room.reconnection.enabled = false;
  return { player: p, room, inbox: new Inbox(room), sid: room.sessionId };
}

/** The seats in turn order: the one to move first. */
export function byTurn(x: Seated, y: Seated): [Seated, Seated] {
  return x.room.state.currentTurn === x.sid ? [x, y] : [y, x];
}

export function pieceIds(s: Seated, color: string, onBoard = true): string[] {
  const out: string[] = [];
  s.room.state.pieces.forEach((p: any) => {
    if (p.color === color && (!onBoard || !p.pocketed)) out.push(p.id);
  });
  return out;
}

export function piece(s: Seated, id: string): any {
  let found: any;
  s.room.state.pieces.forEach((p: any) => {
    if (p.id === id) found = p;
  });
  return found;
}

/** A shot report as a client builds it: every piece listed, the pocketed ones in pocket order. */
export function report(s: Seated, pocketed: string[], strikerFoul = false) {
  const positions: { id: string; x: number; y: number; pocketed: boolean }[] = [];
  s.room.state.pieces.forEach((p: any) => positions.push({ id: p.id, x: p.x, y: p.y, pocketed: p.pocketed || pocketed.includes(p.id) }));
  return { piecePositions: positions, strikerX: 0, strikerY: -3, pocketEvents: pocketed.map((id) => ({ id })), strikerFoul };
}

/**
 * Plays one shot of the seat to move: "strike", then "sim_done" with the given pocket order; resolves once
 * the room has applied it (the turn changed, the clock was reset or the match ended).
 */
export async function shoot(s: Seated, pocketed: string[], strikerFoul = false): Promise<void> {
  const st = s.room.state;
  const before = JSON.stringify(stateDigest(s));
  s.room.send("strike", { forceX: 0, forceY: 20, posX: 0, posY: -3.05 });
  s.room.send("sim_done", report(s, pocketed, strikerFoul));
  await until(() => JSON.stringify(stateDigest(s)) !== before || st.phase === "finished", "the shot to be applied");
}

function stateDigest(s: Seated) {
  const st = s.room.state;
  const pieces: string[] = [];
  st.pieces.forEach((p: any) => pieces.push(`${p.id}:${p.pocketed}:${p.x}:${p.y}`));
  const scores: string[] = [];
  st.players.forEach((p: any, k: string) => scores.push(`${k}:${p.score}`));
  return { turn: st.currentTurn, phase: st.phase, pieces, scores, queen: [st.queenPocketed, st.queenPendingCover, st.queenPocketedBy], tb: st.tiebreak };
}

export async function profile(t: TestServer, p: Player): Promise<any> {
  const r = await t.call("GET", "/users/me", { token: p.accessToken });
  if (r.status !== 200) throw new Error(`profile: ${r.status} ${r.text}`);
  return r.body;
}

export async function befriend(t: TestServer, a: Player, b: Player): Promise<void> {
  for (const [x, y] of [[a, b], [b, a]] as const) {
    const r = await t.call("POST", "/friends/requests", { token: x.accessToken, body: { username: y.username } });
    if (r.status >= 400) throw new Error(`friend request: ${r.status} ${r.text}`);
  }
}

/** Sends an unconsented close, as a dropped network would, with the SDK's own reconnection turned off. */
export function dropConnection(room: Room): void {
  room.reconnection.enabled = false;
  (room as any).connection.close(4999, "test drop");
}

let roundTrips = 0;

/** A reply over the seat's own connection: afterwards the server has handled everything the seat sent
 * before, and the seat's inbox holds everything the server sent it before. */
export async function roundTrip(s: Seated): Promise<void> {
  const id = `round_trip_${++roundTrips}`;
  const back = s.inbox.next("chat_message", (m) => m.id === id);
  s.room.send("chat_send", { id });
  await back;
}

/** A round trip, then the next state the seat receives: it holds every change made before the round
 * trip. A running turn clock sends one at least every second. */
export async function settledState(s: Seated): Promise<void> {
  await roundTrip(s);
  let states = 0;
  const seen = () => void states++;
  s.room.onStateChange(seen);
  try {
    await until(() => states > 0, "a state after the round trip");
  } finally {
    s.room.onStateChange.remove(seen);
  }
}
