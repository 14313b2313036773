// "matchmaking_room": one shared queue per stake room; two searchers of one room code are paired into a
// new match room, a lone searcher of a bot-enabled room gets the server bot after a wait.
import { CloseCode, Room, type Client } from "@colyseus/core";
import { log } from "../log.js";
import { MatchmakingState } from "./schema.js";
import { JoinRefused, type RoomClass, type RoomHub } from "./hub.js";

interface SearchAuth {
  userId: string;
  roomCode: string;
  matchType: string;
}

interface Searcher extends SearchAuth {
  client: Client;
  botTimer?: { clear(): void };
}

export function matchmakingRoom(hub: RoomHub): RoomClass {
  return class MatchmakingRoom extends Room<{ state: MatchmakingState }> {
    private queues = new Map<string, Searcher[]>();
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
        return { userId: user.id, roomCode: room.code, matchType };
      } catch (e) {
        if (e instanceof JoinRefused) throw e;
        log("Matchmaking", `search refused: ${(e as Error)?.stack ?? e}`, "error");
        throw new JoinRefused("server_error");
      }
    }

    onCreate(): void {
      this.state = new MatchmakingState();
      this.onMessage("*", () => {});
      hub.watch(this.watcher);
    }

    onJoin(client: Client, _options: unknown, auth: SearchAuth): void {
      const queue = this.queues.get(auth.roomCode) ?? [];
      this.queues.set(auth.roomCode, queue);
      // One search per account: the newer search replaces the older one.
      for (const old of queue.filter((s) => s.userId === auth.userId)) {
        this.drop(old);
        old.client.send("searchError", { reason: "duplicate_player", message: "searching from another connection" });
        old.client.leave(CloseCode.CONSENTED);
      }
      const me: Searcher = { ...auth, client };
      const partner = queue.find((s) => s.userId !== me.userId);
      if (partner) {
        this.drop(partner);
        this.countSearching();
        void this.pair([partner, me], false);
        return;
      }
      queue.push(me);
      const room = hub.resolveRoom(auth.roomCode);
      if (room?.botEnabled) {
        me.botTimer = this.clock.setTimeout(() => {
          if (!this.drop(me)) return;
          this.countSearching();
          void this.pair([me], true);
        }, hub.settings.botWaitMs);
      }
      this.countSearching();
    }

    onLeave(client: Client): void {
      for (const queue of this.queues.values()) {
        const s = queue.find((x) => x.client === client);
        if (s) this.drop(s);
      }
      this.countSearching();
    }

    onDispose(): void {
      hub.unwatch(this.watcher);
    }

    private drop(s: Searcher): boolean {
      s.botTimer?.clear();
      const queue = this.queues.get(s.roomCode);
      const i = queue ? queue.indexOf(s) : -1;
      if (i < 0) return false;
      queue!.splice(i, 1);
      return true;
    }

    private countSearching(): void {
      let n = 0;
      for (const q of this.queues.values()) n += q.length;
      this.state.searching = n;
    }

    private async pair(searchers: Searcher[], withBot: boolean): Promise<void> {
      const fail = (reason: string, message: string) => {
        for (const s of searchers) s.client.send("searchError", { reason, message });
      };
      try {
        const room = hub.resolveRoom(searchers[0].roomCode);
        if (!room) return fail("room_unavailable", "");
        if (hub.isMaintenance()) return fail("maintenance", "");
        const matchType = withBot ? "BOT_1V1" : searchers[0].matchType;
        const config = hub.configFor(room, searchers.map((s) => s.userId), withBot, matchType);
        const roomId = await hub.createMatch(config);
        log("Matchmaking", `${room.code}: ${withBot ? "bot" : "pair"} match ${roomId}`);
        for (const s of searchers) s.client.send("matchFound", { roomId });
      } catch (e) {
        log("Matchmaking", `pairing failed: ${(e as Error)?.stack ?? e}`, "error");
        fail("server_error", "could not open the match room");
      }
    }

    private onMaintenance(): void {
      for (const queue of this.queues.values()) {
        for (const s of [...queue]) {
          this.drop(s);
          s.client.send("searchError", { reason: "maintenance", message: "" });
        }
      }
      this.countSearching();
      this.clock.setTimeout(() => void this.disconnect().catch(() => {}), hub.settings.maintenanceKickDelayMs);
    }
  };
}
