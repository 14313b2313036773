// "matchmaking_room": searchers wait here for a partner of the same stake room; two are paired into a new
// match room, a lone searcher of a bot-enabled room gets the server bot after a wait. Each process has its
// own room, and every room pairs from one shared queue per stake room (searchQueue.ts): the room that takes
// a partner out of the queue opens the match and tells the partner's room, wherever it is.
import { randomUUID } from "node:crypto";
import { CloseCode, Room, matchMaker, type Client } from "@colyseus/core";
import { log } from "../log.js";
import { MatchmakingState } from "./schema.js";
import { JoinRefused, inBackground, type RoomClass, type RoomHub } from "./hub.js";
import { RENEW_EVERY_MS, type QueueEntry } from "./searchQueue.js";

/** The join option naming the process whose matchmaking room a search joins (set by the server, never the client's). */
export const PROCESS_OPTION = "_searchProcess";

interface SearchAuth {
  userId: string;
  roomCode: string;
  matchType: string;
}

interface Searcher extends SearchAuth {
  id: string;
  client: Client;
  /** In the queue, or being paired: no answer sent yet. */
  waiting: boolean;
  /** Its offer found no partner: it waits in the queue. */
  queued?: boolean;
  botTimer?: { clear(): void };
}

/** What one matchmaking room tells another (or itself) about a searcher it holds. */
type Notice =
  | { id: string; kind: "found"; roomId: string }
  | { id: string; kind: "error"; reason: string; message: string }
  | { id: string; kind: "replaced" };

export function matchmakingRoom(hub: RoomHub): RoomClass {
  return class MatchmakingRoom extends Room<{ state: MatchmakingState }> {
    /** The searchers connected here, by queue entry id. */
    private searchers = new Map<string, Searcher>();
    private channel = "";
    private watcher = { onMaintenance: () => this.onMaintenance() };

    static async onAuth(token: string, options: Record<string, unknown>): Promise<SearchAuth> {
      try {
        if (hub.isMaintenance()) throw new JoinRefused("maintenance");
        const user = hub.authenticate(options, token);
        const room = hub.resolveRoom(options?.roomCode);
        if (!room) throw new JoinRefused("room_unavailable");
        if (user.elo < room.minElo) throw new JoinRefused("elo_too_low", `needs a rating of ${room.minElo}`);
        if (!hub.canAfford(user.id, hub.configFor(room, [user.id], false, ""))) throw new JoinRefused("insufficient_funds");
        if (await hub.isSeated(user.id)) throw new JoinRefused("already_in_match");
        const matchType = typeof options?.matchType === "string" && options.matchType ? options.matchType.slice(0, 32) : "REAL_1V1";
        // The search stays on the process it reached: its room there is the one it joins.
        options[PROCESS_OPTION] = matchMaker.processId;
        return { userId: user.id, roomCode: room.code, matchType };
      } catch (e) {
        if (e instanceof JoinRefused) throw e;
        log("Matchmaking", `search refused: ${(e as Error)?.stack ?? e}`, "error");
        throw new JoinRefused("server_error");
      }
    }

    onCreate(): void {
      this.state = new MatchmakingState();
      // It stands for the process's searches: an empty room waits for the next one.
      this.autoDispose = false;
      this.onMessage("*", () => {});
      hub.watch(this.watcher);
      this.channel = `carrom:matchmaking:${this.roomId}`;
      void this.presence.subscribe(this.channel, (n: Notice) => this.onNotice(n));
      this.clock.setInterval(() => this.renew(), RENEW_EVERY_MS);
    }

    onJoin(client: Client, _options: unknown, auth: SearchAuth): void {
      const me: Searcher = { ...auth, id: randomUUID(), client, waiting: true };
      this.searchers.set(me.id, me);
      void this.place(this.entryOf(me), me.roomCode);
    }

    onLeave(client: Client): void {
      for (const s of this.searchers.values()) {
        if (s.client !== client) continue;
        this.searchers.delete(s.id);
        s.botTimer?.clear();
        if (s.waiting) inBackground("search withdrawal", hub.searchQueue.withdraw(s.roomCode, s.id));
      }
      this.countSearching();
    }

    onDispose(): void {
      hub.unwatch(this.watcher);
    }

    private entryOf(s: Searcher): QueueEntry {
      return { id: s.id, userId: s.userId, matchType: s.matchType, channel: this.channel };
    }

    /** An entry of this room whose searcher has left. */
    private left(e: QueueEntry): boolean {
      return e.channel === this.channel && !this.searchers.get(e.id)?.waiting;
    }

    /** Offers a search to the queue: paired with the searcher it takes out, or left waiting there. */
    private async place(entry: QueueEntry, roomCode: string): Promise<void> {
      try {
        const { partner, replaced } = await hub.searchQueue.offer(roomCode, entry);
        for (const old of replaced) this.tell(old, { id: old.id, kind: "replaced" });
        if (!partner) return this.waitForBot(entry);
        // Either side may have gone meanwhile: the other one searches on.
        if (this.left(entry)) return this.place(partner, roomCode);
        if (this.left(partner)) return this.place(entry, roomCode);
        await this.pair(roomCode, [partner, entry], false);
      } catch (e) {
        log("Matchmaking", `search failed: ${(e as Error)?.stack ?? e}`, "error");
        this.tell(entry, { id: entry.id, kind: "error", reason: "server_error", message: "the search could not be queued" });
      }
    }

    /** A searcher of this room left waiting; in a bot-enabled room it gets the bot unless paired first. */
    private waitForBot(entry: QueueEntry): void {
      const s = this.searchers.get(entry.id);
      if (!s?.waiting) return;
      s.queued = true;
      this.countSearching();
      if (s.botTimer || !hub.resolveRoom(s.roomCode)?.botEnabled) return;
      s.botTimer = this.clock.setTimeout(() => {
        s.botTimer = undefined;
        void (async () => {
          if (!s.waiting || !(await hub.searchQueue.withdraw(s.roomCode, s.id))) return;
          await this.pair(s.roomCode, [this.entryOf(s)], true);
        })().catch((e) => log("Matchmaking", `bot pairing failed: ${(e as Error)?.stack ?? e}`, "error"));
      }, hub.settings.botWaitMs);
    }

    private async pair(roomCode: string, entries: QueueEntry[], withBot: boolean): Promise<void> {
      const fail = (reason: string, message: string) => {
        for (const e of entries) this.tell(e, { id: e.id, kind: "error", reason, message });
      };
      try {
        const room = hub.resolveRoom(roomCode);
        if (!room) return fail("room_unavailable", "");
        if (hub.isMaintenance()) return fail("maintenance", "");
        const matchType = withBot ? "BOT_1V1" : entries[0].matchType;
        const config = hub.configFor(room, entries.map((e) => e.userId), withBot, matchType);
        const roomId = await hub.createMatch(config);
        log("Matchmaking", `${room.code}: ${withBot ? "bot" : "pair"} match ${roomId}`);
        for (const e of entries) this.tell(e, { id: e.id, kind: "found", roomId });
      } catch (e) {
        log("Matchmaking", `pairing failed: ${(e as Error)?.stack ?? e}`, "error");
        fail("server_error", "could not open the match room");
      }
    }

    /** Delivers a notice to the room holding the entry's searcher: this one directly, another through the presence. */
    private tell(entry: QueueEntry, notice: Notice): void {
      if (entry.channel === this.channel) this.onNotice(notice);
      else inBackground("matchmaking notice", hub.ctx.presence.publish(entry.channel, notice));
    }

    private onNotice(n: Notice): void {
      const s = this.searchers.get(n?.id);
      if (!s?.waiting) return;
      s.waiting = false;
      s.botTimer?.clear();
      if (n.kind === "found") s.client.send("matchFound", { roomId: n.roomId });
      else if (n.kind === "error") s.client.send("searchError", { reason: n.reason, message: n.message });
      else {
        // One search per account: the newer search replaced this one.
        s.client.send("searchError", { reason: "duplicate_player", message: "searching from another connection" });
        s.client.leave(CloseCode.CONSENTED);
      }
      this.countSearching();
    }

    private renew(): void {
      const byCode = new Map<string, string[]>();
      for (const s of this.searchers.values()) if (s.waiting) byCode.set(s.roomCode, [...(byCode.get(s.roomCode) ?? []), s.id]);
      for (const [code, ids] of byCode) inBackground("search renewal", hub.searchQueue.renew(code, ids));
    }

    private countSearching(): void {
      let n = 0;
      for (const s of this.searchers.values()) if (s.waiting && s.queued) n++;
      this.state.searching = n;
    }

    private onMaintenance(): void {
      for (const s of this.searchers.values()) {
        if (!s.waiting) continue;
        inBackground("search withdrawal", hub.searchQueue.withdraw(s.roomCode, s.id));
        this.onNotice({ id: s.id, kind: "error", reason: "maintenance", message: "" });
      }
      this.clock.setTimeout(() => {
        // Switched off again meanwhile: the searches made since are kept, and the room goes on standing.
        if (hub.isMaintenance()) void this.disconnect().catch(() => {});
      }, hub.settings.maintenanceKickDelayMs);
    }
  };
}
