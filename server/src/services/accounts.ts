// Game profiles: creation, lookup, the PlayerProfile record, match results, levels and referrals.
import type { AppContext } from "../context.js";
import type { AccessClaims } from "../auth/jwt.js";
import { HttpError, fail } from "../http/errors.js";
import type { WalletService } from "./wallet.js";
import { nowIso, randomCode } from "./util.js";

export interface UserRow {
  id: string;
  username: string;
  first_name: string;
  last_name: string;
  avatar_image_id: string | null;
  elo: number;
  level: number;
  xp: number;
  wins: number;
  losses: number;
  matches_played: number;
  coins: number;
  gems: number;
  locked_coins: number;
  referral_code: string;
  referred_by: string | null;
  referral_rewarded: number;
  friend_code: string;
  equipped_striker: string | null;
  bank_name: string;
  bank_branch: string;
  bank_account_number: string;
  bank_account_name: string;
  deactivated_at: string | null;
  created_at: string;
}

export interface PlayerProfile {
  id: string;
  username: string;
  firstName: string;
  lastName: string;
  avatarUrl: string;
  elo: number;
  level: number;
  wins: number;
  losses: number;
  coins: number;
  gems: number;
  lockedCoins: number;
  matchesPlayed: number;
  strikerCode: string;
  referralCode: string;
  friendCode: string;
}

export type MatchOutcome = "win" | "loss" | "draw";

const USERNAME_RE = /^[A-Za-z0-9_]{3,16}$/;
export const XP_PER_LEVEL = 100;
export const MAX_NAME_LENGTH = 50;

export function levelForXp(xp: number): number {
  return Math.min(100, 1 + Math.floor(Math.max(0, xp) / XP_PER_LEVEL));
}

/** Elo change for player A against B; scoreA is 1 (win), 0.5 (draw) or 0 (loss). */
export function eloDelta(eloA: number, eloB: number, scoreA: number, k = 32): number {
  const expected = 1 / (1 + Math.pow(10, (eloB - eloA) / 400));
  return Math.round(k * (scoreA - expected));
}

export class AccountService {
  private q;
  constructor(private ctx: AppContext, private wallet: WalletService) {
    const db = ctx.db;
    this.q = {
      byId: db.prepare("SELECT * FROM users WHERE id = ? AND deactivated_at IS NULL"),
      byUsername: db.prepare("SELECT * FROM users WHERE username = ? AND deactivated_at IS NULL"),
      anyByUsername: db.prepare("SELECT id FROM users WHERE username = ?"),
      byFriendCode: db.prepare("SELECT * FROM users WHERE friend_code = ? AND deactivated_at IS NULL"),
      byReferralCode: db.prepare("SELECT * FROM users WHERE referral_code = ? AND deactivated_at IS NULL"),
      anyById: db.prepare("SELECT id FROM users WHERE id = ?"),
      codeTaken: db.prepare("SELECT 1 FROM users WHERE referral_code = ? OR friend_code = ?"),
      insert: db.prepare(`INSERT INTO users (id, username, referral_code, friend_code, referred_by, equipped_striker, created_at)
        VALUES (?, ?, ?, ?, ?, ?, ?)`),
      defaultStriker: db.prepare("SELECT code FROM strikers WHERE is_default = 1 ORDER BY sort_order LIMIT 1"),
      ownStriker: db.prepare("INSERT INTO user_strikers (user_id, code, acquired_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
      getMeta: db.prepare("SELECT user_metadata FROM auth_users WHERE id = ?"),
      setMeta: db.prepare("UPDATE auth_users SET user_metadata = ?, updated_at = ? WHERE id = ?"),
      names: db.prepare("UPDATE users SET first_name = ?, last_name = ? WHERE id = ?"),
      avatar: db.prepare("UPDATE users SET avatar_image_id = ? WHERE id = ?"),
      result: db.prepare(`UPDATE users SET wins = wins + ?, losses = losses + ?, matches_played = matches_played + 1,
        elo = MAX(0, elo + ?), xp = xp + ?, level = ? WHERE id = ?`),
      markRewarded: db.prepare("UPDATE users SET referral_rewarded = 1 WHERE id = ? AND referral_rewarded = 0"),
      deactivate: db.prepare("UPDATE users SET deactivated_at = ? WHERE id = ?"),
      referralCounts: db.prepare(`SELECT COUNT(*) AS invited, COALESCE(SUM(referral_rewarded), 0) AS qualified
        FROM users WHERE referred_by = ?`),
    };
  }

  get(userId: string): UserRow | undefined {
    return this.q.byId.get(userId) as UserRow | undefined;
  }

  /** The active profile or a 404 "Not registered" refusal. */
  require(userId: string): UserRow {
    const u = this.get(userId);
    if (!u) throw new HttpError(404, "Not registered");
    return u;
  }

  byUsername(username: string): UserRow | undefined {
    return this.q.byUsername.get(username) as UserRow | undefined;
  }

  byFriendCode(code: string): UserRow | undefined {
    return this.q.byFriendCode.get(code.trim().toUpperCase()) as UserRow | undefined;
  }

  /** Access token → claims and active profile, or null (the rooms' join check). */
  authenticate(token: string): { claims: AccessClaims; user: UserRow } | null {
    const claims = this.ctx.verifyAccessToken(token);
    if (!claims) return null;
    const user = this.get(claims.sub);
    return user ? { claims, user } : null;
  }

  usernameProblem(username: string): string | null {
    if (typeof username !== "string" || !USERNAME_RE.test(username))
      return "Username must be 3-16 letters, digits or underscores";
    if (this.q.anyByUsername.get(username)) return "Username taken";
    return null;
  }

  private uniqueCode(length: number): string {
    for (;;) {
      const c = randomCode(length);
      if (!this.q.codeTaken.get(c, c)) return c;
    }
  }

  create(userId: string, username: string, referralCode: string): UserRow {
    const problem = this.usernameProblem(username);
    if (problem) throw fail(problem === "Username taken" ? 409 : 400, problem);
    return this.ctx.db.transaction(() => {
      if (this.q.anyById.get(userId)) throw fail(409, "Profile already exists");
      const code = (referralCode ?? "").trim().toUpperCase();
      const referrer = code ? (this.q.byReferralCode.get(code) as UserRow | undefined) : undefined;
      const striker = (this.q.defaultStriker.get() as { code: string } | undefined)?.code ?? null;
      const now = nowIso();
      this.q.insert.run(userId, username, this.uniqueCode(6), this.uniqueCode(8), referrer?.id ?? null, striker, now);
      if (striker) this.q.ownStriker.run(userId, striker, now);
      this.setMetaUsername(userId, username, now);
      const s = this.ctx.settings;
      if (s.startingCoins > 0 || s.startingGems > 0)
        this.wallet.credit(userId, { coins: s.startingCoins, gems: s.startingGems }, "signup_bonus");
      return this.get(userId)!;
    })();
  }

  private setMetaUsername(userId: string, username: string, now: string): void {
    let meta: Record<string, unknown> = {};
    try {
      meta = JSON.parse((this.q.getMeta.get(userId) as { user_metadata: string } | undefined)?.user_metadata || "{}");
    } catch {
      meta = {};
    }
    this.q.setMeta.run(JSON.stringify({ ...meta, username }), now, userId);
  }

  setNames(userId: string, firstName: string, lastName: string): UserRow {
    this.require(userId);
    this.q.names.run(firstName, lastName, userId);
    return this.get(userId)!;
  }

  setAvatar(userId: string, imageId: string): UserRow {
    const previous = this.require(userId).avatar_image_id;
    this.q.avatar.run(imageId, userId);
    if (previous && previous !== imageId) this.ctx.services.images.remove(previous);
    return this.get(userId)!;
  }

  avatarUrl(row: UserRow, origin?: string): string {
    return row.avatar_image_id ? this.ctx.services.images.url(row.avatar_image_id, origin) : "";
  }

  profile(row: UserRow, origin?: string): PlayerProfile {
    return {
      id: row.id,
      username: row.username,
      firstName: row.first_name,
      lastName: row.last_name,
      avatarUrl: this.avatarUrl(row, origin),
      elo: row.elo,
      level: row.level,
      wins: row.wins,
      losses: row.losses,
      coins: row.coins,
      gems: row.gems,
      lockedCoins: row.locked_coins,
      matchesPlayed: row.matches_played,
      strikerCode: row.equipped_striker ?? "",
      referralCode: row.referral_code,
      friendCode: row.friend_code,
    };
  }

  /**
   * Records one finished match for a player: win/loss counts, matches played, rating change, experience
   * and level; pays the referrer once the player reaches the referral match threshold.
   */
  recordMatch(userId: string, outcome: MatchOutcome, ratingChange: number, xpGain = outcome === "win" ? 50 : 20): UserRow {
    return this.ctx.db.transaction(() => {
      const u = this.require(userId);
      const xp = u.xp + Math.max(0, Math.trunc(xpGain));
      this.q.result.run(outcome === "win" ? 1 : 0, outcome === "loss" ? 1 : 0, Math.trunc(ratingChange), Math.max(0, Math.trunc(xpGain)), levelForXp(xp), userId);
      const after = this.get(userId)!;
      this.maybeRewardReferrer(after);
      return this.get(userId)!;
    })();
  }

  private maybeRewardReferrer(u: UserRow): void {
    const s = this.ctx.settings;
    if (!u.referred_by || u.referral_rewarded || u.matches_played < s.referralMatchThreshold) return;
    if (this.q.markRewarded.run(u.id).changes === 0) return;
    if (s.referralReward > 0 && this.get(u.referred_by))
      this.wallet.credit(u.referred_by, { coins: s.referralReward }, "referral_reward", u.id);
  }

  referralSummary(userId: string) {
    const u = this.require(userId);
    const c = this.q.referralCounts.get(userId) as { invited: number; qualified: number };
    return {
      referralCode: u.referral_code,
      friendsInvited: c.invited,
      friendsQualified: c.qualified,
      coinsEarned: this.wallet.totalCredited(userId, "referral_reward"),
      matchThreshold: this.ctx.settings.referralMatchThreshold,
      rewardPerReferral: this.ctx.settings.referralReward,
    };
  }

  /** Deletes the account for play: the profile is hidden, the auth user barred and its sessions revoked. */
  deactivate(userId: string): void {
    this.ctx.db.transaction(() => {
      this.require(userId);
      this.q.deactivate.run(nowIso(), userId);
      this.ctx.services.auth.deactivateUser(userId);
    })();
    this.ctx.events.emit("deactivated", userId);
  }
}
