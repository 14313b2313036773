// What the rooms of one server share: settings, who sits in which match, the presence room, match
// creation and the maintenance switch.
import { randomUUID } from "node:crypto";
import { ErrorCode, ServerError, matchMaker, type Client, type Room } from "@colyseus/core";
import type { AppContext } from "../context.js";
import type { UserRow } from "../services/accounts.js";
import type { RoomDto } from "../services/catalogue.js";
import { MatchService } from "../services/matches.js";
import type { Currency } from "../services/wallet.js";
import type { GameMode } from "../rules/board.js";
import { log } from "../log.js";
import type { RoomSettings } from "./settings.js";
import { MemorySearchQueue, RedisSearchQueue, isScriptRunner, type SearchQueue } from "./searchQueue.js";

export const MATCH_ROOM = "carrom_match";
const SLOT_OPTION = "_roomSlot";
/** How long a seat or a match configuration stays in the shared presence unless renewed. */
const SHARED_SECONDS = 30;
const SEATED_CHANNEL = "carrom:seated";
const seatedKey = (userId: string) => `carrom:seated:${userId}`;
const ticketKey = (ticket: string) => `carrom:ticket:${ticket}`;

/** A room class as the room factories hand it to gameServer.define (its static onAuth is found at run time). */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type RoomClass = new () => Room<any>;

/** Everything a match room needs to know before anyone joins; built by the server, never by a client. */
export interface MatchConfig {
  roomCode: string;
  roomName: string;
  gameMode: GameMode;
  targetScore: number;
  entryFee: number;
  currency: Currency;
  /** Paid to the winner; 0 when nothing is staked. */
  reward: number;
  /** Entry fees are held and settled. */
  staked: boolean;
  minElo: number;
  matchType: string;
  /** Accounts that may take the human seats; filled by the first join in a bot room. */
  userIds: string[];
  withBot: boolean;
}

/** A join refusal; its message carries the reason word the client looks for. */
export class JoinRefused extends Error {
  constructor(public reason: string, detail = "") {
    super(detail ? `${reason}: ${detail}` : reason);
  }
}

export interface SeatUser {
  userId: string;
  username: string;
  avatarUrl: string;
  elo: number;
  level: number;
  strikerCode: string;
}

/** A room that must react to the maintenance switch. */
export interface MaintenanceAware {
  onMaintenance(): void;
}

/** The presence room as the other rooms see it. */
export interface PresenceDirectory {
  isOnline(userId: string): boolean;
  refreshStatus(userId: string): void;
}

type Timer = ReturnType<typeof setInterval>;

/** One open room counted against its creator's account and address; release is idempotent. */
export interface RoomSlot {
  release(): void;
}

export class RoomHub {
  /** Open rooms per account and per address (keys "u:<id>", "a:<address>"). */
  private openRooms = new Map<string, number>();
  /** Slots claimed by a creation's auth step, handed to the room it creates (by an id put into its options). */
  private claims = new Map<string, RoomSlot>();
  readonly matches: MatchService;
  /** The matchmaking queues, shared by the processes when they share a presence. */
  readonly searchQueue: SearchQueue;
  /**
   * Who sits in which unfinished match is kept in the shared presence (every process refuses a second
   * match alike): per user a hash of room id → time the entry lapses. This process renews its own rooms'
   * entries; those of a process that died lapse.
   */
  private localSeats = new Map<string, Set<string>>();
  private renewal: Timer;
  private aware = new Set<MaintenanceAware>();
  presence: PresenceDirectory | null = null;

  constructor(readonly ctx: AppContext, readonly settings: RoomSettings) {
    this.matches = new MatchService(ctx);
    const { presence } = ctx;
    this.searchQueue = isScriptRunner(presence) ? new RedisSearchQueue(presence) : new MemorySearchQueue();
    // The switch may be thrown at any process: the event reaches each, which tells its own rooms.
    ctx.events.on("maintenance", (on: boolean) => {
      if (on) this.notifyMaintenance();
    });
    void presence.subscribe(SEATED_CHANNEL, (userId: string) => this.presence?.refreshStatus(userId));
    this.renewal = setInterval(() => this.renewSeats(), (SHARED_SECONDS * 1000) / 3);
    this.renewal.unref();
  }

  close(): void {
    clearInterval(this.renewal);
  }

  private notifyMaintenance(): void {
    log("Rooms", `maintenance switched on: notifying ${this.aware.size} rooms`);
    for (const r of [...this.aware]) {
      try {
        r.onMaintenance();
      } catch (e) {
        log("Rooms", `maintenance notice failed: ${(e as Error).message}`, "error");
      }
    }
  }

  watch(room: MaintenanceAware): void {
    this.aware.add(room);
  }

  unwatch(room: MaintenanceAware): void {
    this.aware.delete(room);
  }

  isMaintenance(): boolean {
    return this.ctx.services.content.isMaintenance();
  }

  /**
   * Checks the caller's access token: the join's "token" option, else the framework's auth token (the
   * matchmaking call's bearer header). Returns the account, or refuses.
   */
  authenticate(options: unknown, authToken = ""): UserRow {
    const option = (options as { token?: unknown })?.token;
    const token = typeof option === "string" && option ? option : authToken;
    const found = token ? this.ctx.services.accounts.authenticate(token) : null;
    if (!found) throw new JoinRefused("unauthorized", "a valid access token is required");
    return found.user;
  }

  /**
   * A reconnection reclaims a seat, so it must prove the seat's account: an unknown token is left to the
   * framework to refuse; a known one needs a valid access token of the account sitting there.
   */
  checkReconnection(roomId: string, reconnectionToken: unknown, authToken: unknown): void {
    if (typeof reconnectionToken !== "string" || !reconnectionToken) return;
    const room = matchMaker.getLocalRoomById(roomId) as (Room & Partial<ReconnectionAware>) | undefined;
    if (!room) return;
    this.checkOwner(roomId, room.reconnectionOwner?.(reconnectionToken) ?? ownerOfLiveClient(room, reconnectionToken), authToken);
  }

  /** The same check for a room that may be held by another process, which is asked whose seat the token reclaims. */
  async checkReconnectionAnywhere(roomId: string, reconnectionToken: unknown, authToken: unknown): Promise<void> {
    if (typeof reconnectionToken !== "string" || !reconnectionToken) return;
    if (matchMaker.getLocalRoomById(roomId)) return this.checkReconnection(roomId, reconnectionToken, authToken);
    let owner: string | undefined;
    try {
      owner = (await matchMaker.remoteRoomCall(roomId, "reconnectionOwner", [reconnectionToken])) as string | undefined;
    } catch {
      return; // no such room, or one without seats to guard: the framework answers
    }
    this.checkOwner(roomId, owner ?? undefined, authToken);
  }

  private checkOwner(roomId: string, owner: string | undefined, authToken: unknown): void {
    if (owner === undefined || owner === null) return;
    const token = typeof authToken === "string" ? authToken : "";
    const user = token ? this.ctx.services.accounts.authenticate(token)?.user : undefined;
    if (user && user.id === owner) return;
    log("Rooms", `reconnection to ${roomId} refused: ${user ? `account ${user.id} is not the seat's` : "no valid access token"}`, "warn");
    throw new ServerError(ErrorCode.AUTH_FAILED, "unauthorized: a reconnection needs the seated player's access token");
  }

  /** Counts a room about to be opened by a player; refuses past the per-account or per-address cap. */
  claimRoomSlot(options: Record<string, unknown>, userId: string, address: string): void {
    const keys = [`u:${userId}`, `a:${address}`];
    const caps = [this.settings.maxOpenRoomsPerAccount, this.settings.maxOpenRoomsPerAddress];
    if (keys.some((k, i) => (this.openRooms.get(k) ?? 0) >= caps[i])) {
      log("Rooms", `room for ${userId} at ${address} refused: too many open rooms`, "warn");
      throw new JoinRefused("room_unavailable", "too many open rooms");
    }
    for (const k of keys) this.openRooms.set(k, (this.openRooms.get(k) ?? 0) + 1);
    let held = true;
    const slot: RoomSlot = {
      release: () => {
        if (!held) return;
        held = false;
        for (const k of keys) {
          const n = (this.openRooms.get(k) ?? 1) - 1;
          if (n > 0) this.openRooms.set(k, n);
          else this.openRooms.delete(k);
        }
      },
    };
    // The id replaces anything the caller put there; the room finds its slot by it.
    const id = randomUUID();
    options[SLOT_OPTION] = id;
    this.claims.set(id, slot);
    // A creation that fails before its room takes the slot must not keep it.
    setTimeout(() => {
      if (this.claims.get(id) === slot) {
        this.claims.delete(id);
        slot.release();
      }
    }, 10_000).unref();
  }

  takeRoomSlot(options: Record<string, unknown> | undefined): RoomSlot | undefined {
    const id = options?.[SLOT_OPTION];
    if (typeof id !== "string") return undefined;
    const slot = this.claims.get(id);
    this.claims.delete(id);
    return slot;
  }

  seatUser(u: UserRow): SeatUser {
    return {
      userId: u.id,
      username: u.username,
      avatarUrl: this.ctx.services.accounts.avatarUrl(u, this.ctx.origin()),
      elo: u.elo,
      level: u.level,
      strikerCode: u.equipped_striker ?? "",
    };
  }

  /** The catalogue room for a code; an empty code means the default room (the first free one). */
  resolveRoom(code: unknown): RoomDto | undefined {
    const c = typeof code === "string" ? code.trim() : "";
    const catalogue = this.ctx.services.rooms;
    if (c) return catalogue.get(c);
    if (this.settings.defaultRoomCode) return catalogue.get(this.settings.defaultRoomCode);
    return catalogue.list().find((r) => !r.paid);
  }

  configFor(room: RoomDto, userIds: string[], withBot: boolean, matchType: string): MatchConfig {
    const staked = room.paid && room.entryFee > 0 && (!withBot || room.botPaid);
    const gameMode: GameMode = room.gameMode === "POINTS" ? "POINTS" : "CLASSIC";
    return {
      roomCode: room.code,
      roomName: room.name,
      gameMode,
      targetScore: room.targetScore > 0 ? room.targetScore : 120,
      entryFee: staked ? room.entryFee : 0,
      currency: room.currency === "GEMS" ? "GEMS" : "COINS",
      reward: staked ? room.reward : 0,
      staked,
      minElo: room.minElo,
      matchType,
      userIds,
      withBot,
    };
  }

  /** Whether a user can cover a match's stake. */
  canAfford(userId: string, c: Pick<MatchConfig, "staked" | "entryFee" | "currency">): boolean {
    return !c.staked || this.matches.balance(userId, c.currency) >= c.entryFee;
  }

  /**
   * Opens a match room with its seats reserved for the configured accounts; returns its id. The room may
   * open on any process: its configuration waits for it in the shared presence under a one-time ticket.
   */
  async createMatch(config: MatchConfig): Promise<string> {
    const ticket = randomUUID();
    await this.ctx.presence.setex(ticketKey(ticket), JSON.stringify(config), SHARED_SECONDS);
    try {
      const room = await matchMaker.createRoom(MATCH_ROOM, { ticket });
      return room.roomId;
    } finally {
      inBackground("ticket removal", this.ctx.presence.del(ticketKey(ticket)));
    }
  }

  /** The configuration behind a creation ticket (once). */
  async takeConfig(ticket: unknown): Promise<MatchConfig | undefined> {
    if (typeof ticket !== "string" || !/^[0-9a-f-]{36}$/.test(ticket)) return undefined;
    const raw = (await this.ctx.presence.get(ticketKey(ticket))) as string | null;
    if (!raw) return undefined;
    inBackground("ticket removal", this.ctx.presence.del(ticketKey(ticket)));
    return JSON.parse(raw) as MatchConfig;
  }

  setSeated(userId: string, roomId: string, on: boolean): void {
    if (!userId) return;
    const rooms = this.localSeats.get(userId) ?? new Set<string>();
    const { presence } = this.ctx;
    if (on) {
      rooms.add(roomId);
      inBackground("seat", this.writeSeat(userId, roomId));
    } else {
      rooms.delete(roomId);
      inBackground("seat removal", Promise.resolve(presence.hdel(seatedKey(userId), roomId)).then(() => presence.publish(SEATED_CHANNEL, userId)));
    }
    if (rooms.size) this.localSeats.set(userId, rooms);
    else this.localSeats.delete(userId);
  }

  private async writeSeat(userId: string, roomId: string, announce = true): Promise<void> {
    const { presence } = this.ctx;
    await presence.hset(seatedKey(userId), roomId, String(Date.now() + SHARED_SECONDS * 1000));
    await presence.expire(seatedKey(userId), SHARED_SECONDS * 2);
    if (announce) await presence.publish(SEATED_CHANNEL, userId);
  }

  private renewSeats(): void {
    for (const [userId, rooms] of this.localSeats) for (const roomId of rooms) inBackground("seat renewal", this.writeSeat(userId, roomId, false));
  }

  /** True while the user sits in an unfinished match (other than `exceptRoomId`), on any process. */
  async isSeated(userId: string, exceptRoomId = ""): Promise<boolean> {
    const local = this.localSeats.get(userId);
    if (local && [...local].some((r) => r !== exceptRoomId)) return true;
    const all = ((await this.ctx.presence.hgetall(seatedKey(userId))) ?? {}) as Record<string, string>;
    const now = Date.now();
    return Object.entries(all).some(([roomId, until]) => roomId !== exceptRoomId && Number(until) > now);
  }

  isOnline(userId: string): boolean {
    return this.presence?.isOnline(userId) ?? false;
  }
}

/** A room that knows whose seat a reconnection token reclaims. */
export interface ReconnectionAware {
  reconnectionOwner(token: string): string | undefined;
}

function ownerOfLiveClient(room: Room, token: string): string | undefined {
  const c = room.clients.find((x) => x.reconnectionToken === token);
  return c ? String((c.auth as { userId?: unknown } | undefined)?.userId ?? "") : undefined;
}

/** A write to the shared presence that nothing waits for: a failure is logged, except once its connection closed at shutdown. */
export function inBackground(what: string, p: unknown): void {
  Promise.resolve(p).catch((e: Error) => {
    if (!/Connection is closed/.test(String(e?.message))) log("Rooms", `${what} failed: ${e?.message ?? e}`, "warn");
  });
}

/** Room message handlers: a bad payload or a bug in one handler is logged, never fatal to the room. */
export function guarded<A extends unknown[]>(tag: string, fn: (client: Client, ...args: A) => unknown) {
  return (client: Client, ...args: A) => {
    const failed = (e: unknown) => log(tag, `message from ${client.sessionId} failed: ${(e as Error)?.stack ?? e}`, "error");
    try {
      const r = fn(client, ...args);
      if (r instanceof Promise) r.catch(failed);
    } catch (e) {
      failed(e);
    }
  };
}

export const num = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
export const str = (v: unknown, max = 200): string | undefined => (typeof v === "string" && v.length <= max ? v : undefined);
export const rec = (v: unknown): Record<string, unknown> => (v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
