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

export const MATCH_ROOM = "carrom_match";
const SLOT_OPTION = "_roomSlot";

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
  private tickets = new Map<string, MatchConfig>();
  /** userId → ids of the unfinished match rooms the user is seated in. */
  private seated = new Map<string, Set<string>>();
  private aware = new Set<MaintenanceAware>();
  presence: PresenceDirectory | null = null;

  constructor(readonly ctx: AppContext, readonly settings: RoomSettings) {
    this.matches = new MatchService(ctx);
    ctx.events.on("maintenance", (on: boolean) => {
      if (!on) return;
      log("Rooms", `maintenance switched on: notifying ${this.aware.size} rooms`);
      for (const r of [...this.aware]) {
        try {
          r.onMaintenance();
        } catch (e) {
          log("Rooms", `maintenance notice failed: ${(e as Error).message}`, "error");
        }
      }
    });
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
    const owner = room.reconnectionOwner?.(reconnectionToken) ?? ownerOfLiveClient(room, reconnectionToken);
    if (owner === undefined) return;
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

  /** Opens a match room with its seats reserved for the configured accounts; returns its id. */
  async createMatch(config: MatchConfig): Promise<string> {
    const ticket = randomUUID();
    this.tickets.set(ticket, config);
    try {
      const room = await matchMaker.createRoom(MATCH_ROOM, { ticket });
      return room.roomId;
    } finally {
      this.tickets.delete(ticket);
    }
  }

  /** The configuration behind a creation ticket (once). */
  takeConfig(ticket: unknown): MatchConfig | undefined {
    if (typeof ticket !== "string") return undefined;
    const c = this.tickets.get(ticket);
    this.tickets.delete(ticket);
    return c;
  }

  setSeated(userId: string, roomId: string, on: boolean): void {
    if (!userId) return;
    const rooms = this.seated.get(userId) ?? new Set<string>();
    if (on) rooms.add(roomId);
    else rooms.delete(roomId);
    if (rooms.size) this.seated.set(userId, rooms);
    else this.seated.delete(userId);
    this.presence?.refreshStatus(userId);
  }

  /** True while the user sits in an unfinished match (other than `exceptRoomId`). */
  isSeated(userId: string, exceptRoomId = ""): boolean {
    const rooms = this.seated.get(userId);
    if (!rooms) return false;
    for (const r of rooms) if (r !== exceptRoomId) return true;
    return false;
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

/** Room message handlers: a bad payload or a bug in one handler is logged, never fatal to the room. */
export function guarded<A extends unknown[]>(tag: string, fn: (client: Client, ...args: A) => void) {
  return (client: Client, ...args: A) => {
    try {
      fn(client, ...args);
    } catch (e) {
      log(tag, `message from ${client.sessionId} failed: ${(e as Error)?.stack ?? e}`, "error");
    }
  };
}

export const num = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
export const str = (v: unknown, max = 200): string | undefined => (typeof v === "string" && v.length <= max ? v : undefined);
export const rec = (v: unknown): Record<string, unknown> => (v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
