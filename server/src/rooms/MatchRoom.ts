// A match room: two seats (two people, or a person and the server bot), the full rules of both modes,
// the turn clock, shot relays, stakes, disconnect windows and rematches. "bot_room" is the same room with
// its bot seat taken from the start and its human seat given to whoever creates it.
import { randomInt } from "node:crypto";
import { Room, type Client } from "@colyseus/core";
import { ArraySchema } from "@colyseus/schema";
import { log } from "../log.js";
import {
  DEFAULT_COIN_RADIUS,
  openingPieces,
  type CoinColor,
} from "../rules/board.js";
import { applyLostTurn, applyShot, type MatchBoard, type ShotOutcome } from "../rules/match.js";
import { checkShot, onBoard, strikeProblem, type Strike } from "../rules/shotCheck.js";
import { DEFAULT_GEOMETRY, botValue, planStrike, type BotGeometry } from "../bot/planner.js";
import { CarromState, PieceState, PlayerState } from "./schema.js";
import { JoinRefused, guarded, num, rec, str, type MatchConfig, type RoomClass, type RoomHub, type RoomSlot, type SeatUser } from "./hub.js";

type Timer = { clear(): void };

interface Seat {
  sid: string;
  userId: string;
  isBot: boolean;
  client: Client | null;
  connected: boolean;
  lockId: string;
  /** Drop windows this match, the pause time charged to them, and when the current one began. */
  drops: number;
  pausedMs: number;
  awayAt: number;
  /** Recent relayed messages by kind, for the per-seat rate limits. */
  recent: Map<string, number[]>;
}

/** Relayed messages a seat may send per second, by kind (a client aims at most 20 times a second). */
const RELAY_RATES: Record<string, { max: number; perMs: number }> = {
  aim: { max: 40, perMs: 1000 },
  chat: { max: 3, perMs: 3000 },
};

type ShotInFlight = "none" | "human" | "bot";

/** The strike a report must follow: who struck, in which turn, and with what. */
interface StruckShot extends Strike {
  by: string;
  turn: number;
  /** Its replay was relayed. */
  replayed?: boolean;
}

function freshSeat() {
  return { drops: 0, pausedMs: 0, awayAt: 0, recent: new Map<string, number[]>() };
}

/** Largest list accepted in a shot report. */
const MAX_REPORT_ENTRIES = 64;
/** Clock resolution of the turn timer. */
const TICK_MS = 100;
/** Unreported bot strikes in a row after which the bot's turn is given up. */
const MAX_BOT_RETRIES = 2;
/** Spread of the bot's aim, radians. */
const BOT_AIM_SCATTER = 0.02;

/** A reported board value within a tenth of the known board's, else undefined. */
function near(v: unknown, known: number): number | undefined {
  const n = num(v);
  return n !== undefined && Math.abs(n - known) <= known * 0.1 ? n : undefined;
}

export function matchRoom(hub: RoomHub, kind: "match" | "bot"): RoomClass {
  const settings = hub.settings;

  return class MatchRoom extends Room<{ state: CarromState }> {
    private config!: MatchConfig;
    private seats: Seat[] = [];
    private board!: MatchBoard;
    private started = false;
    private finished = false;
    private shuttingDown = false;
    /** Turns that ended (shots resolved and turns lost); a match left before the first one is voided. */
    private turnsPlayed = 0;
    private turnDeadline = 0;
    /** Counts turns begun, so that a strike belongs to exactly one turn. */
    private turnSeq = 0;
    private shot: ShotInFlight = "none";
    private struck: StruckShot | null = null;
    private shotDeadline = 0;
    private botRetries = 0;
    private botTimer: Timer | null = null;
    private botReadyBy = 0;
    private pausedAt = 0;
    private geometry: BotGeometry = { ...DEFAULT_GEOMETRY, pockets: DEFAULT_GEOMETRY.pockets.map((p) => ({ ...p })) };
    private boardReported = false;
    private geometryTaken = false;
    private baselineTaken = false;
    private rematch: { from: string; timer: Timer } | null = null;
    /** The rematch room is being opened or was opened: answers that crossed the go are moot. */
    private rematchStarting = false;
    private joinTimer: Timer | null = null;
    private watcher = { onMaintenance: () => this.onMaintenance() };

    /** The open-room slot of the bot room's creator, given back when the match ends or the room goes. */
    private slot: RoomSlot | undefined;

    static async onAuth(token: string, options: Record<string, unknown>, context?: { ip?: string }): Promise<{ userId: string }> {
      if (hub.isMaintenance()) throw new JoinRefused("maintenance");
      const userId = hub.authenticate(options, token).id;
      // Anyone can open a bot room: count it against its account and address before it exists.
      if (kind === "bot") hub.claimRoomSlot(options, userId, String(context?.ip ?? ""));
      return { userId };
    }

    async onCreate(options: Record<string, unknown>): Promise<void> {
      this.slot = hub.takeRoomSlot(options);
      try {
        await this.create(options);
      } catch (e) {
        this.slot?.release();
        throw e;
      }
    }

    private async create(options: Record<string, unknown>): Promise<void> {
      if (kind === "bot") {
        const room = hub.resolveRoom("");
        if (!room) throw new JoinRefused("room_unavailable");
        this.config = { ...hub.configFor(room, [], true, "BOT_1V1"), entryFee: 0, reward: 0, staked: false, minElo: 0 };
      } else {
        const config = await hub.takeConfig(options?.ticket);
        if (!config) throw new JoinRefused("room_unavailable", "match rooms are opened by the server");
        this.config = config;
      }
      void this.setPrivate(true);
      this.maxClients = this.config.withBot ? 1 : 2;
      // Until both seats are in, a refused join must not close the room on the players it waits for;
      // the join wait closes it instead.
      this.autoDispose = false;
      this.joinTimer = this.clock.setTimeout(() => this.abortUnstarted("opponent_unavailable"), settings.joinWaitMs);

      const s = new CarromState();
      s.matchType = this.config.matchType;
      s.turnTimeLimit = settings.turnSeconds;
      s.turnTimeRemaining = settings.turnSeconds;
      s.reward = this.config.reward;
      s.gameMode = this.config.gameMode;
      s.targetScore = this.config.targetScore;
      const pieces = openingPieces();
      s.pieces = new ArraySchema<PieceState>(...pieces.map((p) => new PieceState().assign(p)));
      this.state = s;
      this.board = {
        mode: this.config.gameMode,
        targetScore: this.config.targetScore,
        pieces,
        queen: { covered: false, pendingCover: false, by: "" },
        tiebreak: false,
        seats: [
          { sid: "", color: "white", score: 0 },
          { sid: "", color: "black", score: 0 },
        ],
        rack: pieces.map((p) => ({ id: p.id, x: p.x, y: p.y })),
        coinRadius: DEFAULT_COIN_RADIUS,
      };
      if (this.config.withBot) this.addBotSeat();

      this.registerMessages();
      this.clock.setInterval(() => this.tick(), TICK_MS);
      hub.watch(this.watcher);
    }

    // ---- seats --------------------------------------------------------------------------------

    private addBotSeat(): void {
      const sid = `bot_${this.roomId}`;
      this.seats.push({ sid, userId: "", isBot: true, client: null, connected: true, lockId: "", ...freshSeat() });
      const p = new PlayerState().assign({ id: sid, userId: "", username: settings.botName, isBot: true, elo: 1000, level: 1, strikerCode: "" });
      this.state.players.set(sid, p);
    }

    private seatOf(client: Client): Seat | undefined {
      return this.seats.find((s) => s.sid === client.sessionId && !s.isBot);
    }

    private humans(): Seat[] {
      return this.seats.filter((s) => !s.isBot);
    }

    private other(sid: string): Seat | undefined {
      return this.seats.find((s) => s.sid !== sid);
    }

    private sendTo(seat: Seat | undefined, type: string, payload?: unknown): void {
      if (!seat?.client || !seat.connected || this.cutOffIfBacklogged(seat)) return;
      seat.client.send(type, payload);
    }

    /**
     * A client that stops reading must not make the server hold its messages without bound: past the
     * backlog cap its connection is cut, which is a drop like any other (the seat waits for a return).
     */
    private cutOffIfBacklogged(seat: Seat): boolean {
      const ws = seat.client?.ref as { bufferedAmount?: number; terminate?: () => void } | undefined;
      if (!ws || (ws.bufferedAmount ?? 0) <= settings.maxClientBacklogBytes) return false;
      log("Match", `${this.roomId}: ${seat.sid} stopped reading (${ws.bufferedAmount} bytes queued); connection cut`, "warn");
      ws.terminate?.();
      return true;
    }

    /** Counts one relayed message of a kind; false when the seat is over its rate. */
    private withinRate(seat: Seat, kind: string): boolean {
      const rate = RELAY_RATES[kind];
      const now = Date.now();
      const times = (seat.recent.get(kind) ?? []).filter((t) => now - t < rate.perMs);
      const ok = times.length < rate.max;
      if (ok) times.push(now);
      seat.recent.set(kind, times);
      return ok;
    }

    private sendToOthers(sid: string, type: string, payload?: unknown): void {
      for (const s of this.humans()) if (s.sid !== sid) this.sendTo(s, type, payload);
    }

    private sendToAll(type: string, payload?: unknown): void {
      for (const s of this.humans()) this.sendTo(s, type, payload);
    }

    async onJoin(client: Client, _options: unknown, auth: { userId: string }): Promise<void> {
      // Read first: every check below then runs without a pause, on what the room holds at that moment.
      const seatedElsewhere = await hub.isSeated(auth.userId, this.roomId);
      const user = this.ctxUser(auth.userId);
      if (this.finished && !this.started) throw new JoinRefused("room_unavailable", "the match was called off");
      if (this.started) throw new JoinRefused(this.seats.some((s) => s.userId === user.userId) ? "already_in_room" : "room_unavailable");
      if (kind === "bot" && this.config.userIds.length === 0) this.config.userIds = [user.userId];
      if (!this.config.userIds.includes(user.userId)) throw new JoinRefused("room_unavailable", "this match is for other players");
      if (this.seats.some((s) => s.userId === user.userId)) throw new JoinRefused("already_in_room");
      if (seatedElsewhere) throw new JoinRefused("already_in_match");
      const unable = user.elo < this.config.minElo ? "elo_too_low" : !hub.canAfford(user.userId, this.config) ? "insufficient_funds" : "";
      if (unable) {
        // A player the match was made for cannot take the seat: it can never start.
        this.clock.setTimeout(() => this.abortUnstarted("opponent_unavailable"), 0);
        throw new JoinRefused(unable);
      }

      // The bot seat, when there is one, always comes second so that people join in their own order.
      const seat: Seat = { sid: client.sessionId, userId: user.userId, isBot: false, client, connected: true, lockId: "", ...freshSeat() };
      const bot = this.seats.findIndex((s) => s.isBot);
      if (bot >= 0) this.seats.splice(bot, 0, seat);
      else this.seats.push(seat);
      const p = new PlayerState().assign({ id: client.sessionId, ...user });
      this.state.players.set(client.sessionId, p);
      hub.setSeated(user.userId, this.roomId, true);

      if (this.humans().length === this.config.userIds.length) this.start();
    }

    /** The account whose seat a reconnection token reclaims, or undefined when no seat has it. */
    reconnectionOwner(token: string): string | undefined {
      return this.seats.find((s) => !s.isBot && s.client?.reconnectionToken === token)?.userId;
    }

    private ctxUser(userId: string): SeatUser {
      const row = hub.ctx.services.accounts.get(userId);
      if (!row) throw new JoinRefused("room_unavailable", "no game profile");
      return hub.seatUser(row);
    }

    // ---- start and turns ------------------------------------------------------------------------

    private start(): void {
      this.joinTimer?.clear();
      this.joinTimer = null;
      const humans = this.humans();
      if (this.config.staked) {
        try {
          for (const s of humans) s.lockId = hub.matches.holdStake(s.userId, this.config.entryFee, this.config.currency, this.roomId);
        } catch {
          for (const s of humans) {
            hub.matches.releaseStake(s.lockId);
            s.lockId = "";
          }
          this.abortUnstarted("insufficient_funds");
          return;
        }
      }
      this.started = true;
      this.autoDispose = true;
      this.lock().catch(() => {});
      this.seats.forEach((s, i) => (this.state.players.get(s.sid)!.team = i));
      const opener = this.seats[randomInt(this.seats.length)].sid;
      const colors: Record<string, CoinColor> = {};
      for (const s of this.seats) colors[s.sid] = s.sid === opener ? "white" : "black";
      this.board.seats = [
        { sid: this.seats[0].sid, color: colors[this.seats[0].sid], score: 0 },
        { sid: this.seats[1].sid, color: colors[this.seats[1].sid], score: 0 },
      ];
      for (const s of this.seats) {
        const p = this.state.players.get(s.sid)!;
        p.assignedColor = colors[s.sid];
        p.colorAssigned = true;
      }
      this.state.colorsAssigned = true;
      this.state.openingPlayer = opener;
      this.state.phase = "playing";
      this.botReadyBy = Date.now() + settings.botFirstShotWaitMs;
      log("Match", `${this.roomId} started (${this.config.gameMode}, ${this.config.roomCode}), ${opener} opens`);
      this.sendWallets();
      this.beginTurn(opener);
    }

    private beginTurn(sid: string): void {
      this.state.currentTurn = sid;
      this.turnSeq++;
      this.struck = null;
      // A turn that begins during a pause starts its clock when play resumes (the resume adds the time away).
      this.turnDeadline = (this.state.paused ? this.pausedAt : Date.now()) + settings.turnSeconds * 1000;
      this.state.turnTimeRemaining = settings.turnSeconds;
      this.shot = "none";
      this.state.striker.inMotion = false;
      if (this.seats.find((s) => s.sid === sid)?.isBot) this.scheduleBot();
    }

    private tick(): void {
      if (!this.started || this.finished) return;
      const now = Date.now();
      for (const s of this.humans()) if (s.connected) this.cutOffIfBacklogged(s);
      if (this.state.paused) this.resumeIfPauseSpent(now);
      if (this.state.paused) return;
      if (this.shot !== "none") {
        if (now >= this.shotDeadline) this.onShotTimeout();
        return;
      }
      const left = this.turnDeadline - now;
      const shown = Math.max(0, Math.ceil(left / 1000));
      if (this.state.turnTimeRemaining !== shown) this.state.turnTimeRemaining = shown;
      if (left <= 0) this.loseTurn();
    }

    /** The clock ran out, or a strike was never reported: the turn passes. */
    private loseTurn(): void {
      const sid = this.state.currentTurn;
      this.sendToAll("turn_timeout", { sessionId: sid });
      this.applyOutcome(applyLostTurn(this.board, sid), sid);
    }

    private onShotTimeout(): void {
      if (this.shot === "bot" && this.botRetries < MAX_BOT_RETRIES) {
        // The human's client never reported the bot's strike (it may not have had its board yet): strike again.
        this.botRetries++;
        this.shot = "none";
        this.scheduleBot();
        return;
      }
      log("Match", `${this.roomId}: no report for the strike of ${this.state.currentTurn}`, "warn");
      this.loseTurn();
    }

    private applyOutcome(o: ShotOutcome, shooter: string): void {
      this.board = o.board;
      this.turnsPlayed++;
      this.syncBoard();
      if (o.foul) this.sendToAll("foul", { by: shooter });
      if (o.tiebreakStarted) this.sendToAll("tiebreak_started", {});
      if (o.winner) this.finish(o.winner, "");
      else this.beginTurn(o.nextTurn);
      // Both boards wait on this state to go on: it goes out now, not at the next patch tick (up to 50 ms on).
      this.broadcastPatch();
    }

    private syncBoard(): void {
      const b = this.board;
      b.pieces.forEach((p, i) => {
        const ps = this.state.pieces[i];
        if (ps.x !== p.x) ps.x = p.x;
        if (ps.y !== p.y) ps.y = p.y;
        if (ps.pocketed !== p.pocketed) ps.pocketed = p.pocketed;
      });
      for (const seat of b.seats) {
        const p = this.state.players.get(seat.sid);
        if (p && p.score !== seat.score) p.score = seat.score;
      }
      this.state.queenPocketed = b.queen.covered;
      this.state.queenPendingCover = b.queen.pendingCover;
      this.state.queenPocketedBy = b.queen.by;
      this.state.tiebreak = b.tiebreak;
    }

    // ---- messages -------------------------------------------------------------------------------

    private registerMessages(): void {
      const on = (type: string, fn: (seat: Seat, payload: Record<string, unknown>, client: Client) => void) =>
        this.onMessage(
          type,
          guarded("Match", (client: Client, payload: unknown) => {
            const seat = this.seatOf(client);
            if (seat) fn(seat, rec(payload), client);
          }),
        );
      on("strike", (seat, m, client) => this.onStrike(seat, m, client));
      on("sim_done", (seat, m) => this.onSimDone(seat, m));
      on("shot_replay", (seat, m) => {
        // One replay per strike, from the seat that struck: a replay is the shooter's record of its shot.
        const s = this.struck;
        if (!this.isPlaying() || this.state.currentTurn !== seat.sid || !s || s.by !== seat.sid || s.turn !== this.turnSeq || s.replayed) return;
        s.replayed = true;
        this.sendToOthers(seat.sid, "opponent_shot_replay", m);
      });
      on("striker_pos", (seat, m) => {
        const x = num(m.x);
        const y = num(m.y);
        if (!this.isPlaying() || this.state.currentTurn !== seat.sid || x === undefined || y === undefined) return;
        if (!this.withinRate(seat, "aim")) return;
        this.state.striker.x = x;
        this.state.striker.y = y;
        this.sendToOthers(seat.sid, "opponent_striker_pos", { x, y });
      });
      on("striker_aim", (seat, m) => {
        const v = [num(m.x), num(m.y), num(m.dx), num(m.dy)];
        if (!this.isPlaying() || this.state.currentTurn !== seat.sid || v.some((n) => n === undefined)) return;
        if (!this.withinRate(seat, "aim")) return;
        const [x, y, dx, dy] = v as number[];
        this.sendToOthers(seat.sid, "opponent_striker_aim", { x, y, dx, dy, aiming: m.aiming === true });
      });
      on("init_positions", (seat, m) => this.onInitPositions(seat, m));
      on("striker_baseline", (seat, m) => {
        if (!this.isBoardSeat(seat, "striker_baseline") || this.baselineTaken) return;
        this.baselineTaken = true;
        this.geometry.baseline = near(m.magnitude, DEFAULT_GEOMETRY.baseline) ?? this.geometry.baseline;
        this.geometry.sliderMax = near(m.sliderMax, DEFAULT_GEOMETRY.sliderMax) ?? this.geometry.sliderMax;
      });
      on("board_geometry", (seat, m) => {
        if (!this.isBoardSeat(seat, "board_geometry") || this.geometryTaken) return;
        this.geometryTaken = true;
        this.onBoardGeometry(m);
      });
      on("chat_send", (seat, m) => {
        const id = str(m.id, 64);
        if (id && this.withinRate(seat, "chat")) this.sendToAll("chat_message", { bySessionId: seat.sid, id });
      });
      on("quit_match", (seat) => {
        if (this.started && !this.finished) this.forfeit(seat.sid);
      });
      on("rematch_request", (seat) => this.onRematchRequest(seat));
      on("rematch_accept", (seat) => this.onRematchAccept(seat));
      on("rematch_decline", (seat) => this.onRematchDecline(seat));
      this.onMessage("*", () => {});
    }

    private isPlaying(): boolean {
      return this.started && !this.finished;
    }

    private onStrike(seat: Seat, m: Record<string, unknown>, client: Client): void {
      const refuse = (reason: string) => client.send("invalidStrike", reason);
      if (!this.isPlaying()) return refuse("not_playing");
      if (this.state.paused) return refuse("paused");
      if (this.state.currentTurn !== seat.sid) return refuse("not_your_turn");
      if (this.shot !== "none") return refuse("shot_in_progress");
      const v = [num(m.forceX), num(m.forceY), num(m.posX), num(m.posY)];
      if (v.some((n) => n === undefined)) return refuse("bad_strike");
      const [forceX, forceY, posX, posY] = v as number[];
      const problem = strikeProblem({ forceX, forceY, posX, posY });
      if (problem) {
        log("Match", `${this.roomId}: strike from ${seat.sid} refused: ${problem}`, "warn");
        return refuse("bad_strike");
      }
      this.struck = { by: seat.sid, turn: this.turnSeq, forceX, forceY, posX, posY };
      this.shot = "human";
      this.shotDeadline = Date.now() + settings.shotTimeoutMs;
      this.state.striker.x = posX;
      this.state.striker.y = posY;
      this.state.striker.inMotion = true;
      this.sendToOthers(seat.sid, "strike_visual", { forceX, forceY, posX, posY });
    }

    /**
     * A shot report: from the shooter after its own strike in this turn, or in a bot match from the
     * person whose board simulated the bot's strike. Coins follow it, so it must be something that
     * strike could have done on the server's board; anything else is refused and pays nothing.
     */
    private onSimDone(seat: Seat, m: Record<string, unknown>): void {
      // A shot struck before the opponent dropped still settles on the shooter's board: its report counts.
      if (!this.isPlaying()) return;
      const turn = this.state.currentTurn;
      const botTurn = this.seats.find((s) => s.sid === turn)?.isBot === true;
      if (!botTurn && turn !== seat.sid) {
        // Not this seat's shot (a late resend, or a forgery): nothing to hand back to it.
        log("Match", `${this.roomId}: sim_done from ${seat.sid} ignored (turn of ${turn})`, "warn");
        return;
      }
      const s = this.struck;
      const expected = botTurn ? "bot" : "human";
      if (this.shot !== expected || !s || s.turn !== this.turnSeq || s.by !== turn) {
        this.refuseReport(seat, botTurn, "report_without_strike", "no strike of this turn to report");
        return;
      }
      const checked = checkShot(this.board.pieces, s, m, MAX_REPORT_ENTRIES);
      if (typeof checked === "string") {
        this.refuseReport(seat, botTurn, "implausible_report", checked);
        return;
      }
      for (const pos of checked.positions) {
        const p = this.board.pieces.find((x) => x.id === pos.id)!;
        p.x = pos.x;
        p.y = pos.y;
      }
      if (botTurn) this.botRetries = 0;
      this.struck = null;
      const e = checked.energy!;
      log("Match", `${this.roomId}: shot of ${turn} reported by ${seat.sid}: ${checked.pocketed.length} pocketed, ` +
        `${checked.positions.length} moved, ${e.spent.toFixed(2)} of ${e.given.toFixed(2)} energy`);
      this.applyOutcome(applyShot(this.board, { shooter: turn, pocketed: checked.pocketed, strikerFoul: checked.strikerFoul }), turn);
    }

    /**
     * A refused report changes nothing on the server's board, which the clients resynchronise from. The
     * shooter is told (it keeps its turn and its running clock and may strike again); a refused report of a
     * bot strike counts as no report, so the bot strikes again.
     */
    private refuseReport(seat: Seat, botTurn: boolean, reason: string, detail: string): void {
      log("Match", `${this.roomId}: sim_done from ${seat.sid} (user ${seat.userId}) refused: ${detail}`, "warn");
      if (botTurn) {
        if (this.shot === "bot") this.onShotTimeout();
        return;
      }
      if (this.shot === "human") {
        this.shot = "none";
        this.struck = null;
        this.state.striker.inMotion = false;
      }
      this.sendTo(seat, "invalidStrike", reason);
    }

    private onInitPositions(seat: Seat, m: Record<string, unknown>): void {
      if (!this.isBoardSeat(seat, "init_positions") || this.boardReported) return;
      const list = Array.isArray(m.positions) ? m.positions.slice(0, MAX_REPORT_ENTRIES) : [];
      this.boardReported = true;
      // The opening layout is the board's own; once play has moved a piece it is the server's record.
      if (this.turnsPlayed > 0 || this.shot !== "none" || this.finished) return;
      let moved = 0;
      for (const e of list) {
        const r = rec(e);
        const p = this.board.pieces.find((x) => x.id === r.id);
        const x = num(r.x);
        const y = num(r.y);
        if (!p || p.pocketed || x === undefined || y === undefined || !onBoard(x, y)) continue;
        p.x = x;
        p.y = y;
        const spot = this.board.rack.find((s) => s.id === p.id);
        if (spot) {
          spot.x = x;
          spot.y = y;
        }
        moved++;
      }
      if (moved) this.syncBoard();
    }

    /**
     * The board reports ("init_positions", "board_geometry", "striker_baseline") come from one seat: the
     * opener, or the person when the bot opens. The other seat's are logged and dropped.
     */
    private isBoardSeat(seat: Seat, what: string): boolean {
      if (!this.isPlaying()) return false;
      const opener = this.seats.find((s) => s.sid === this.state.openingPlayer);
      const named = opener && !opener.isBot ? opener : this.humans()[0];
      if (named === seat) return true;
      log("Match", `${this.roomId}: ${what} from ${seat.sid} ignored (reported by ${named?.sid})`, "warn");
      return false;
    }

    /** The reported geometry, each value kept only when it is close to the known board's. */
    private onBoardGeometry(m: Record<string, unknown>): void {
      const g = this.geometry;
      const d = DEFAULT_GEOMETRY;
      g.coinRadius = near(m.coinRadius, d.coinRadius) ?? g.coinRadius;
      g.strikerRadius = near(m.strikerRadius, d.strikerRadius) ?? g.strikerRadius;
      const force = num(m.maxForce);
      if (force !== undefined && force > 0 && force <= d.maxForce) g.maxForce = force;
      g.boardHalf = near(m.boardHalf, d.boardHalf) ?? g.boardHalf;
      const pockets = (Array.isArray(m.pockets) ? m.pockets : [])
        .slice(0, 16)
        .map((p) => ({ x: num(rec(p).x), y: num(rec(p).y) }))
        .filter((p): p is { x: number; y: number } => p.x !== undefined && p.y !== undefined)
        .filter((p) => d.pockets.some((k) => Math.hypot(k.x - p.x, k.y - p.y) <= 0.3));
      if (pockets.length >= 4) g.pockets = pockets;
      this.board.coinRadius = g.coinRadius;
    }

    // ---- the server bot -----------------------------------------------------------------------

    private scheduleBot(): void {
      this.botTimer?.clear();
      this.botTimer = this.clock.setTimeout(() => this.botStrike(), settings.botThinkMs);
    }

    private botStrike(): void {
      this.botTimer = null;
      const bot = this.seats.find((s) => s.isBot);
      if (!bot || !this.isPlaying() || this.state.paused || this.state.currentTurn !== bot.sid || this.shot !== "none") return;
      // The human's board simulates the bot's shot; wait for it to report its layout first.
      if (!this.boardReported && Date.now() < this.botReadyBy) {
        this.botTimer = this.clock.setTimeout(() => this.botStrike(), 200);
        return;
      }
      const seat = this.board.seats.find((s) => s.sid === bot.sid)!;
      const team = this.state.players.get(bot.sid)!.team;
      const queenFree = !this.board.queen.covered && !this.board.queen.pendingCover;
      const plan = planStrike(this.board.pieces, team, botValue(this.board.mode, seat.color, queenFree), this.geometry, (Math.random() - 0.5) * BOT_AIM_SCATTER);
      this.shot = "bot";
      this.struck = { by: bot.sid, turn: this.turnSeq, forceX: plan.forceX, forceY: plan.forceY, posX: plan.posX, posY: plan.posY };
      this.shotDeadline = Date.now() + settings.shotTimeoutMs;
      this.state.striker.x = plan.posX;
      this.state.striker.y = plan.posY;
      this.state.striker.inMotion = true;
      this.sendToAll("strike_visual", { forceX: plan.forceX, forceY: plan.forceY, posX: plan.posX, posY: plan.posY });
    }

    // ---- the end --------------------------------------------------------------------------------

    private forfeit(sid: string): void {
      if (this.turnsPlayed === 0) this.finish("", sid);
      else this.finish(this.other(sid)!.sid, sid);
    }

    /** Ends the match: an empty winner voids it (fees back), otherwise the stakes are settled. */
    private finish(winnerSid: string, leftBy: string): void {
      if (this.finished) return;
      this.finished = true;
      this.slot?.release();
      this.shot = "none";
      this.botTimer?.clear();
      const voided = winnerSid === "";
      this.state.winnerId = winnerSid;
      this.state.leftBySessionId = leftBy;
      if (voided) this.state.reward = 0;
      this.state.striker.inMotion = false;
      this.state.paused = false;
      this.state.phase = "finished";
      const winner = this.seats.find((s) => s.sid === winnerSid);
      const holder = (s: Seat) => ({ userId: s.userId, lockId: s.lockId });
      try {
        hub.matches.settle({
          matchId: this.roomId,
          roomCode: this.config.roomCode,
          gameMode: this.config.gameMode,
          currency: this.config.currency,
          reward: this.config.reward,
          winner: winner && !winner.isBot ? holder(winner) : null,
          losers: this.humans().filter((s) => s.sid !== winnerSid).map(holder),
          voided,
          // A forfeit of a match barely begun is paid (the stake was at risk) but neither rated nor counted as
          // played: two accounts could otherwise farm ratings and referral rewards with one shot and a quit.
          rated: !this.config.withBot && !(leftBy && this.turnsPlayed < settings.minTurnsForRated),
          details: { leftBy, turns: this.turnsPlayed, scores: this.board.seats.map((s) => ({ sid: s.sid, color: s.color, score: s.score })) },
        });
      } catch (e) {
        log("Match", `${this.roomId}: settlement failed: ${(e as Error)?.stack ?? e}`, "error");
      }
      for (const s of this.seats) s.lockId = "";
      log("Match", `${this.roomId} finished: ${voided ? "voided" : `winner ${winnerSid}`}${leftBy ? `, left by ${leftBy}` : ""}`);
      this.sendWallets();
      for (const s of this.humans()) hub.setSeated(s.userId, this.roomId, false);
      this.clock.setTimeout(() => void this.disconnect().catch(() => {}), settings.postMatchLingerMs);
    }

    private sendWallets(): void {
      for (const s of this.humans()) {
        try {
          const w = hub.ctx.services.wallet.get(s.userId);
          this.sendTo(s, "wallet", { coins: w.coins, gems: w.gems });
        } catch {
          // no wallet to report for a profile deleted meanwhile
        }
      }
    }

    /** The match cannot begin: tell whoever is here, release everything and close. */
    private abortUnstarted(reason: string): void {
      if (this.started || this.finished) return;
      this.finished = true;
      this.slot?.release();
      this.joinTimer?.clear();
      this.sendToAll("match_aborted", { reason });
      for (const s of this.humans()) hub.setSeated(s.userId, this.roomId, false);
      log("Match", `${this.roomId} aborted before the start: ${reason}`);
      this.clock.setTimeout(() => void this.disconnect().catch(() => {}), 3000);
    }

    // ---- connections ----------------------------------------------------------------------------

    onDrop(client: Client): void {
      const seat = this.seatOf(client);
      if (!seat || !this.isPlaying() || this.shuttingDown) return;
      seat.connected = false;
      this.state.players.get(seat.sid)!.connected = false;
      seat.drops++;
      seat.awayAt = Date.now();
      // Drops are windows of grace, not a way to hold the turn: past the caps the clock runs on.
      if (seat.drops <= settings.maxDropsPerMatch && seat.pausedMs < settings.maxPauseSecondsPerMatch * 1000) this.pause();
      else log("Match", `${this.roomId}: ${seat.sid} dropped again (${seat.drops} drops, ${seat.pausedMs} ms paused); the clock runs`);
      this.sendToOthers(seat.sid, "opponent_disconnected", { seconds: Math.ceil(settings.reconnectSeconds) });
      this.allowReconnection(client, settings.reconnectSeconds).catch(() => {
        // The window closed without a return; onLeave forfeits the seat.
      });
    }

    onReconnect(client: Client): void {
      const seat = this.seatOf(client);
      if (!seat) return;
      seat.client = client;
      if (this.state.paused) seat.pausedMs += Date.now() - Math.max(seat.awayAt, this.pausedAt);
      seat.connected = true;
      this.state.players.get(seat.sid)!.connected = true;
      if (this.isPlaying()) {
        this.resumeIfAllBack();
        this.sendToOthers(seat.sid, "opponent_reconnected", {});
      }
    }

    private pause(): void {
      if (this.state.paused) return;
      this.state.paused = true;
      this.pausedAt = Date.now();
    }

    private resumeIfAllBack(): void {
      if (!this.state.paused || this.humans().some((s) => !s.connected)) return;
      this.resumeClock();
    }

    /** A seat still away has used up its pause: the clock runs again without it. */
    private resumeIfPauseSpent(now: number): void {
      const away = this.humans().filter((s) => !s.connected);
      const spent = (s: Seat) => s.pausedMs + now - Math.max(s.awayAt, this.pausedAt) >= settings.maxPauseSecondsPerMatch * 1000;
      if (!away.some(spent)) return;
      for (const s of away) {
        s.pausedMs += now - Math.max(s.awayAt, this.pausedAt);
        s.awayAt = now;
      }
      log("Match", `${this.roomId}: pause time used up; the clock runs while ${away.map((s) => s.sid).join(", ")} is away`);
      this.resumeClock();
    }

    private resumeClock(): void {
      const away = Date.now() - this.pausedAt;
      this.turnDeadline += away;
      this.shotDeadline += away;
      this.state.paused = false;
      const bot = this.seats.find((s) => s.isBot);
      if (bot && this.state.currentTurn === bot.sid && this.shot === "none") this.scheduleBot();
    }

    onLeave(client: Client): void {
      const seat = this.seatOf(client);
      if (!seat || this.shuttingDown) return;
      seat.connected = false;
      seat.client = null;
      const p = this.state.players.get(seat.sid);
      if (!this.started) {
        // Before the start the seat is simply given up; the match cannot go ahead without it.
        this.seats.splice(this.seats.indexOf(seat), 1);
        this.state.players.delete(seat.sid);
        hub.setSeated(seat.userId, this.roomId, false);
        this.abortUnstarted("opponent_unavailable");
        return;
      }
      if (p) p.connected = false;
      if (!this.finished) {
        this.forfeit(seat.sid);
        return;
      }
      if (this.rematch) {
        this.rematch.timer.clear();
        this.rematch = null;
        this.sendToOthers(seat.sid, "rematch_unavailable", { reason: "opponent_gone", bySessionId: seat.sid });
      }
    }

    onMaintenance(): void {
      this.sendToAll("maintenance", {});
      if (!this.started) this.abortUnstarted("maintenance");
      else if (!this.finished) this.finish("", "");
      this.clock.setTimeout(() => void this.disconnect().catch(() => {}), settings.maintenanceKickDelayMs);
    }

    onBeforeShutdown(): void {
      this.shuttingDown = true;
      this.releaseStakes();
      void this.disconnect().catch(() => {});
    }

    onDispose(): void {
      this.slot?.release();
      this.releaseStakes();
      for (const s of this.humans()) hub.setSeated(s.userId, this.roomId, false);
      this.rematch?.timer.clear();
      hub.unwatch(this.watcher);
    }

    /** Stakes still held when the room goes away unfinished are given back. */
    private releaseStakes(): void {
      for (const s of this.seats) {
        if (!s.lockId) continue;
        hub.matches.releaseStake(s.lockId);
        s.lockId = "";
      }
    }

    // ---- rematch --------------------------------------------------------------------------------

    private onRematchRequest(seat: Seat): void {
      if (!this.finished || !this.started || this.rematchStarting) return;
      const unavailable = (reason: string, by: string) => this.sendTo(seat, "rematch_unavailable", { reason, bySessionId: by });
      if (this.config.withBot) return unavailable("bot_match", "");
      const other = this.other(seat.sid);
      if (!other || !other.connected) return unavailable("opponent_gone", other?.sid ?? "");
      if (this.rematch?.from === other.sid) return this.rematchGo();
      if (this.rematch?.from === seat.sid) {
        this.sendTo(seat, "rematch_waiting", { timeoutMs: settings.rematchTimeoutMs });
        return;
      }
      if (!hub.canAfford(seat.userId, this.config)) return unavailable("insufficient_funds", seat.sid);
      const timer = this.clock.setTimeout(() => {
        this.rematch = null;
        this.sendToAll("rematch_expired", {});
      }, settings.rematchTimeoutMs);
      this.rematch = { from: seat.sid, timer };
      this.sendTo(other, "rematch_offered", {
        fromSessionId: seat.sid,
        entryFee: this.config.entryFee,
        currency: this.config.currency,
        timeoutMs: settings.rematchTimeoutMs,
      });
      this.sendTo(seat, "rematch_waiting", { timeoutMs: settings.rematchTimeoutMs });
    }

    private onRematchAccept(seat: Seat): void {
      // Both asking at once: the second request starts the rematch and the accept of the crossed offer follows it.
      if (this.rematchStarting) return;
      if (!this.rematch || this.rematch.from === seat.sid) {
        this.sendTo(seat, "rematch_unavailable", { reason: "no_offer", bySessionId: "" });
        return;
      }
      this.rematchGo();
    }

    private onRematchDecline(seat: Seat): void {
      if (!this.rematch || this.rematch.from === seat.sid) return;
      const from = this.seats.find((s) => s.sid === this.rematch!.from);
      this.rematch.timer.clear();
      this.rematch = null;
      this.sendTo(from, "rematch_declined", { reason: "declined", bySessionId: seat.sid });
    }

    private rematchGo(): void {
      if (!this.rematch) return;
      this.rematch.timer.clear();
      this.rematch = null;
      const humans = this.humans();
      const unavailable = (reason: string, by: string) => this.sendToAll("rematch_unavailable", { reason, bySessionId: by });
      if (hub.isMaintenance()) return unavailable("maintenance", "");
      const broke = humans.find((s) => !hub.canAfford(s.userId, this.config));
      if (broke) return unavailable("insufficient_funds", broke.sid);
      const room = hub.resolveRoom(this.config.roomCode);
      const config = room
        ? hub.configFor(room, humans.map((s) => s.userId), false, this.config.matchType)
        : { ...this.config, userIds: humans.map((s) => s.userId) };
      this.rematchStarting = true;
      hub.createMatch(config).then(
        (roomId) => this.sendToAll("rematch_go", { roomId }),
        (e) => {
          log("Match", `${this.roomId}: rematch room failed: ${(e as Error)?.stack ?? e}`, "error");
          this.rematchStarting = false;
          unavailable("server_error", "");
        },
      );
    }
  };
}
