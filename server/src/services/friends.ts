// Friendships and friend requests.
import type { AppContext } from "../context.js";
import { HttpError, fail } from "../http/errors.js";
import type { UserRow } from "./accounts.js";
import { newId, nowIso } from "./util.js";

export type Relationship = "friends" | "pending_outgoing" | "pending_incoming" | "none" | "self";

interface RequestRow {
  id: string;
  from_user: string;
  to_user: string;
  status: string;
  created_at: string;
}

export class FriendService {
  private q;
  constructor(private ctx: AppContext) {
    const db = ctx.db;
    this.q = {
      isFriend: db.prepare("SELECT 1 FROM friendships WHERE user_a = ? AND user_b = ?"),
      addFriend: db.prepare("INSERT INTO friendships (user_a, user_b, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
      removeFriend: db.prepare("DELETE FROM friendships WHERE user_a = ? AND user_b = ?"),
      friendsOf: db.prepare(`SELECT u.* FROM users u JOIN friendships f
        ON (f.user_a = ? AND u.id = f.user_b) OR (f.user_b = ? AND u.id = f.user_a)
        WHERE u.deactivated_at IS NULL ORDER BY u.username COLLATE NOCASE`),
      pendingBetween: db.prepare("SELECT * FROM friend_requests WHERE from_user = ? AND to_user = ? AND status = 'PENDING'"),
      insertRequest: db.prepare("INSERT INTO friend_requests (id, from_user, to_user, status, created_at) VALUES (?, ?, ?, 'PENDING', ?)"),
      request: db.prepare("SELECT * FROM friend_requests WHERE id = ?"),
      decide: db.prepare("UPDATE friend_requests SET status = ?, decided_at = ? WHERE id = ? AND status = 'PENDING'"),
      closeBetween: db.prepare(`UPDATE friend_requests SET status = ?, decided_at = ?
        WHERE status = 'PENDING' AND ((from_user = ? AND to_user = ?) OR (from_user = ? AND to_user = ?))`),
      incoming: db.prepare(`SELECT r.id AS "requestId", r.created_at AS "createdAt", u.* FROM friend_requests r
        JOIN users u ON u.id = r.from_user WHERE r.to_user = ? AND r.status = 'PENDING' AND u.deactivated_at IS NULL
        ORDER BY r.created_at DESC`),
      outgoing: db.prepare(`SELECT r.id AS "requestId", r.created_at AS "createdAt", u.* FROM friend_requests r
        JOIN users u ON u.id = r.to_user WHERE r.from_user = ? AND r.status = 'PENDING' AND u.deactivated_at IS NULL
        ORDER BY r.created_at DESC`),
      incomingCount: db.prepare(`SELECT COUNT(*) AS n FROM friend_requests r JOIN users u ON u.id = r.from_user
        WHERE r.to_user = ? AND r.status = 'PENDING' AND u.deactivated_at IS NULL`),
      search: db.prepare(`SELECT * FROM users WHERE deactivated_at IS NULL AND id != ?
        AND username LIKE ? ESCAPE '\\' ORDER BY (username = ? COLLATE NOCASE) DESC, length(username), username LIMIT 20`),
    };
  }

  private static pair(a: string, b: string): [string, string] {
    return a < b ? [a, b] : [b, a];
  }

  /** True when the two users are friends (the challenge check of the presence room). */
  areFriends(a: string, b: string): boolean {
    return !!this.q.isFriend.get(...FriendService.pair(a, b));
  }

  friendsOf(userId: string): UserRow[] {
    return this.q.friendsOf.all(userId, userId) as UserRow[];
  }

  relationship(me: string, other: string): Relationship {
    if (me === other) return "self";
    if (this.areFriends(me, other)) return "friends";
    if (this.q.pendingBetween.get(me, other)) return "pending_outgoing";
    if (this.q.pendingBetween.get(other, me)) return "pending_incoming";
    return "none";
  }

  private makeFriends(a: string, b: string): void {
    const now = nowIso();
    this.q.addFriend.run(...FriendService.pair(a, b), now);
    this.q.closeBetween.run("ACCEPTED", now, a, b, b, a);
  }

  /**
   * Sends a request from one user to another. A request to someone who already asked makes the two
   * friends at once. Returns the request id and whether a friendship resulted.
   */
  sendRequest(from: string, to: UserRow | undefined): { requestId: string; status: "pending" | "accepted" } {
    if (!to || to.deactivated_at) throw fail(404, "User not found");
    if (to.id === from) throw fail(400, "You can't add yourself");
    const result = this.ctx.db.transaction(() => {
      if (this.areFriends(from, to.id)) throw fail(409, "You are already friends");
      if (this.q.pendingBetween.get(from, to.id)) throw fail(409, "Friend request already sent");
      const reverse = this.q.pendingBetween.get(to.id, from) as RequestRow | undefined;
      if (reverse) {
        this.makeFriends(from, to.id);
        return { requestId: reverse.id, status: "accepted" as const };
      }
      const id = newId();
      this.q.insertRequest.run(id, from, to.id, nowIso());
      return { requestId: id, status: "pending" as const };
    })();
    if (result.status === "accepted") this.ctx.events.emit("friends", from, to.id);
    return result;
  }

  private pendingRequest(id: string): RequestRow {
    const r = this.q.request.get(id) as RequestRow | undefined;
    if (!r || r.status !== "PENDING") throw new HttpError(404, "Friend request not found");
    return r;
  }

  accept(userId: string, requestId: string): void {
    this.ctx.db.transaction(() => {
      const r = this.pendingRequest(requestId);
      if (r.to_user !== userId) throw new HttpError(404, "Friend request not found");
      this.makeFriends(r.from_user, r.to_user);
    })();
    const r = this.q.request.get(requestId) as RequestRow;
    this.ctx.events.emit("friends", r.from_user, r.to_user);
  }

  decline(userId: string, requestId: string): void {
    const r = this.pendingRequest(requestId);
    if (r.to_user !== userId) throw new HttpError(404, "Friend request not found");
    this.q.decide.run("DECLINED", nowIso(), requestId);
  }

  cancel(userId: string, requestId: string): void {
    const r = this.pendingRequest(requestId);
    if (r.from_user !== userId) throw new HttpError(404, "Friend request not found");
    this.q.decide.run("CANCELLED", nowIso(), requestId);
  }

  remove(userId: string, friendId: string): void {
    if (this.q.removeFriend.run(...FriendService.pair(userId, friendId)).changes === 0)
      throw new HttpError(404, "Not friends");
    this.ctx.events.emit("friends", userId, friendId);
  }

  incoming(userId: string) {
    return this.q.incoming.all(userId) as (UserRow & { requestId: string; createdAt: string })[];
  }

  outgoing(userId: string) {
    return this.q.outgoing.all(userId) as (UserRow & { requestId: string; createdAt: string })[];
  }

  incomingCount(userId: string): number {
    return (this.q.incomingCount.get(userId) as { n: number }).n;
  }

  search(userId: string, query: string): UserRow[] {
    const q = query.trim();
    if (!q) return [];
    const pattern = "%" + q.replace(/[\\%_]/g, (c) => "\\" + c) + "%";
    return this.q.search.all(userId, pattern, q) as UserRow[];
  }
}
