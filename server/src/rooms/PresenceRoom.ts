// "lobby_presence": one shared room in which every signed-in player sits with a status, one device per
// account; it also carries friend challenges, which end in a match room opened for both friends.
import { randomUUID } from "node:crypto";
import { CloseCode, Room, type Client } from "@colyseus/core";
import { log } from "../log.js";
import { PresenceEntry, PresenceRoomState } from "./schema.js";
import { CLAIM_SECONDS } from "../services/sessions.js";
import { JoinRefused, guarded, inBackground, rec, str, type PresenceDirectory, type RoomClass, type RoomHub } from "./hub.js";

interface Member {
  userId: string;
  deviceId: string;
  client: Client;
}

interface Challenge {
  id: string;
  from: string;
  to: string;
  roomCode: string;
  timer: { clear(): void };
  accepted: boolean;
}

export function presenceRoom(hub: RoomHub): RoomClass {
  return class PresenceRoom extends Room<{ state: PresenceRoomState }> implements PresenceDirectory {
    private members = new Map<string, Member>();
    private challenges = new Map<string, Challenge>();
    private watcher = { onMaintenance: () => this.onMaintenance() };

    static async onAuth(token: string, options: Record<string, unknown>): Promise<{ userId: string; deviceId: string }> {
      if (hub.isMaintenance()) throw new JoinRefused("maintenance");
      const user = hub.authenticate(options, token);
      const deviceId = typeof options?.deviceId === "string" ? options.deviceId.slice(0, 200) : "";
      if (await PresenceRoom.signedInElsewhere(user.id, deviceId)) throw new JoinRefused("already_logged_in", "this account is signed in on another device");
      return { userId: user.id, deviceId };
    }

    /** True when the account is live in the presence room on another device (asked of any process). */
    private static async signedInElsewhere(userId: string, deviceId: string): Promise<boolean> {
      const live = await hub.ctx.services.devices.activeDevice(userId);
      return live !== undefined && live !== deviceId;
    }

    onCreate(): void {
      // A second presence room would split the directory: there is one per server.
      if (hub.presence) throw new JoinRefused("room_unavailable", "the presence room already exists");
      this.state = new PresenceRoomState();
      hub.presence = this;
      hub.watch(this.watcher);
      const on = (type: string, fn: (m: Member, payload: Record<string, unknown>) => unknown) =>
        this.onMessage(
          type,
          guarded("Presence", (client: Client, payload: unknown) => {
            const m = [...this.members.values()].find((x) => x.client === client);
            if (m) return fn(m, rec(payload));
          }),
        );
      // The claims of the devices here lapse unless renewed: a process that dies lets its players back in.
      this.clock.setInterval(() => {
        for (const m of this.members.values()) inBackground("device claim", hub.ctx.services.devices.claim(m.userId, m.deviceId));
      }, (CLAIM_SECONDS * 1000) / 3);
      on("challenge_invite", (m, p) => this.invite(m, p));
      on("challenge_cancel", (m, p) => this.cancel(m, p));
      on("challenge_response", (m, p) => this.respond(m, p));
      this.onMessage("*", () => {});
    }

    async onJoin(client: Client, _options: unknown, auth: { userId: string; deviceId: string }): Promise<void> {
      const devices = hub.ctx.services.devices;
      const elsewhere = await PresenceRoom.signedInElsewhere(auth.userId, auth.deviceId);
      const status = await this.statusOf(auth.userId);
      // From here on nothing waits. Checked again: two devices may have passed the join check at the same moment.
      const current = this.members.get(auth.userId);
      if (elsewhere || (current && current.deviceId !== auth.deviceId))
        throw new JoinRefused("already_logged_in", "this account is signed in on another device");
      if (current) {
        // The same device again (a stale connection after a network change): the new one takes over.
        this.members.delete(auth.userId);
        current.client.leave(CloseCode.CONSENTED);
      }
      this.members.set(auth.userId, { userId: auth.userId, deviceId: auth.deviceId, client });
      inBackground("device claim", devices.claim(auth.userId, auth.deviceId));
      this.state.users.set(auth.userId, new PresenceEntry().assign({ status }));
    }

    onLeave(client: Client): void {
      const m = [...this.members.values()].find((x) => x.client === client);
      if (!m) return;
      this.members.delete(m.userId);
      inBackground("device release", hub.ctx.services.devices.release(m.userId, m.deviceId));
      this.state.users.delete(m.userId);
      for (const c of [...this.challenges.values()]) {
        if (c.accepted) continue;
        if (c.from === m.userId) this.closeChallenge(c, { to: ["challenge_cancelled", {}] });
        else if (c.to === m.userId) this.closeChallenge(c, { from: ["challenge_failed", { reason: "friend_offline" }] });
      }
    }

    onDispose(): void {
      if (hub.presence === this) hub.presence = null;
      hub.unwatch(this.watcher);
      for (const m of this.members.values()) inBackground("device release", hub.ctx.services.devices.release(m.userId, m.deviceId));
      for (const c of this.challenges.values()) c.timer.clear();
    }

    isOnline(userId: string): boolean {
      return this.members.has(userId);
    }

    refreshStatus(userId: string): void {
      if (!this.state.users.get(userId)) return;
      inBackground("status", this.statusOf(userId).then((status) => {
        const e = this.state.users.get(userId);
        if (e && e.status !== status) e.status = status;
      }));
    }

    private async statusOf(userId: string): Promise<string> {
      return (await hub.isSeated(userId)) ? "in_game" : "online";
    }

    private tell(userId: string, type: string, payload: unknown): void {
      this.members.get(userId)?.client.send(type, payload);
    }

    // ---- friend challenges ------------------------------------------------------------------------

    /** Why a challenge between the two cannot go ahead now, or null when it can. */
    private async problem(from: string, to: string, roomCode: string): Promise<string | null> {
      const { accounts, friends } = hub.ctx.services;
      const [toSeated, fromSeated] = await Promise.all([hub.isSeated(to), hub.isSeated(from)]);
      if (hub.isMaintenance()) return "maintenance";
      if (!to || to === from || !accounts.get(to)) return "invalid_target";
      if (!friends.areFriends(from, to)) return "not_friends";
      if (!this.members.has(to)) return "friend_offline";
      if (toSeated) return "friend_in_game";
      if (fromSeated) return "already_in_match";
      const room = hub.resolveRoom(roomCode);
      if (!room || !roomCode) return "room_unavailable";
      const config = hub.configFor(room, [from, to], false, "REAL_1V1");
      const fromUser = accounts.get(from);
      if (!fromUser) return "invalid_target";
      if (fromUser.elo < room.minElo) return "elo_too_low";
      if (!hub.canAfford(from, config)) return "insufficient_funds";
      if (accounts.get(to)!.elo < room.minElo) return "friend_elo_too_low";
      if (!hub.canAfford(to, config)) return "friend_insufficient_funds";
      return null;
    }

    private async invite(m: Member, p: Record<string, unknown>): Promise<void> {
      const to = str(p.toUserId, 64) ?? "";
      const roomCode = str(p.roomCode, 64) ?? "";
      const fail = (reason: string) => this.tell(m.userId, "challenge_failed", { challengeId: "", reason });
      const pending = () => [...this.challenges.values()].some((c) => c.from === m.userId);
      if (pending()) return fail("already_pending");
      const problem = await this.problem(m.userId, to, roomCode);
      // Asked again after the wait: a second invite may have gone ahead meanwhile, or the friend left.
      if (pending()) return fail("already_pending");
      if (problem) return fail(problem);
      if (!this.members.has(m.userId) || !this.members.has(to)) return fail("friend_offline");
      const room = hub.resolveRoom(roomCode)!;
      const from = hub.ctx.services.accounts.get(m.userId)!;
      const id = randomUUID();
      const expiresInMs = hub.settings.challengeTimeoutMs;
      const timer = this.clock.setTimeout(() => {
        const c = this.challenges.get(id);
        if (c && !c.accepted) this.closeChallenge(c, { from: ["challenge_expired", {}], to: ["challenge_expired", {}] });
      }, expiresInMs);
      this.challenges.set(id, { id, from: m.userId, to, roomCode: room.code, timer, accepted: false });
      const config = hub.configFor(room, [], false, "");
      this.tell(m.userId, "challenge_sent", { challengeId: id, expiresInMs });
      this.tell(to, "challenge_invite", {
        challengeId: id,
        fromUsername: from.username,
        fromAvatarUrl: hub.ctx.services.accounts.avatarUrl(from, hub.ctx.origin()),
        roomCode: room.code,
        roomName: room.name,
        entryFee: config.entryFee,
        currency: config.currency,
        expiresInMs,
      });
      log("Challenge", `${id}: ${m.userId} challenged ${to} (${room.code})`);
    }

    private cancel(m: Member, p: Record<string, unknown>): void {
      const c = this.challenges.get(str(p.challengeId, 64) ?? "");
      if (!c || c.from !== m.userId || c.accepted) return;
      this.closeChallenge(c, { to: ["challenge_cancelled", {}] });
    }

    private async respond(m: Member, p: Record<string, unknown>): Promise<void> {
      const c = this.challenges.get(str(p.challengeId, 64) ?? "");
      if (!c || c.to !== m.userId || c.accepted) return;
      if (p.accept !== true) {
        this.closeChallenge(c, { from: ["challenge_declined", {}] });
        return;
      }
      const problem = await this.problem(c.from, c.to, c.roomCode);
      // The challenge may have ended, or been answered twice, while the answer was checked.
      if (this.challenges.get(c.id) !== c || c.accepted) return;
      const both = (type: string, payload: Record<string, unknown>) => ({ from: [type, payload] as const, to: [type, payload] as const });
      if (problem) {
        const reason = problem === "friend_offline" ? "challenger_offline" : problem;
        this.closeChallenge(c, both("challenge_failed", { reason }));
        return;
      }
      c.accepted = true;
      c.timer.clear();
      const room = hub.resolveRoom(c.roomCode)!;
      hub.createMatch(hub.configFor(room, [c.from, c.to], false, "REAL_1V1")).then(
        (roomId) => this.closeChallenge(c, both("challenge_ready", { roomId })),
        (e) => {
          log("Challenge", `${c.id}: match room failed: ${(e as Error)?.stack ?? e}`, "error");
          this.closeChallenge(c, both("challenge_failed", { reason: "server_error" }));
        },
      );
    }

    /** Ends a challenge, telling each side (challenger "from", invited "to") what it is owed. */
    private closeChallenge(c: Challenge, notify: { from?: readonly [string, Record<string, unknown>]; to?: readonly [string, Record<string, unknown>] }): void {
      c.timer.clear();
      this.challenges.delete(c.id);
      if (notify.from) this.tell(c.from, notify.from[0], { challengeId: c.id, ...notify.from[1] });
      if (notify.to) this.tell(c.to, notify.to[0], { challengeId: c.id, ...notify.to[1] });
    }

    private onMaintenance(): void {
      for (const c of [...this.challenges.values()]) {
        this.closeChallenge(c, { from: ["challenge_failed", { reason: "maintenance" }], to: ["challenge_failed", { reason: "maintenance" }] });
      }
      this.broadcast("maintenance", {});
      this.clock.setTimeout(() => {
        for (const m of [...this.members.values()]) m.client.leave(CloseCode.CONSENTED);
      }, hub.settings.maintenanceKickDelayMs);
    }
  };
}
