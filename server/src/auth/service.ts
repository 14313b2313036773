// The auth service: phone accounts, SMS codes, sessions with rotating refresh tokens, password changes.
import crypto from "node:crypto";
import type { AppContext } from "../context.js";
import { HttpError } from "../http/errors.js";
import { nowIso, newId } from "../services/util.js";
import { signJwt, type AccessClaims } from "./jwt.js";
import { hashPassword, sha256, verifyPassword } from "./passwords.js";
import { RateLimiter, type Limit } from "./rateLimit.js";
import { log } from "../log.js";

export interface AuthUserRow {
  id: string;
  phone: string | null;
  email: string | null;
  password_hash: string;
  phone_confirmed_at: string | null;
  user_metadata: string;
  banned: number;
  created_at: string;
  updated_at: string;
}

interface OtpRow {
  phone: string;
  purpose: string;
  code_hash: string;
  expires_at: number;
  attempts: number;
  sent_at: number;
}

interface RefreshRow {
  token_hash: string;
  session_id: string;
  user_id: string;
  expires_at: number;
  rotated_at: number | null;
}

/** A refusal in the auth service's body shape ({code, error_code, msg}). */
export const authError = (status: number, errorCode: string, msg: string) =>
  new HttpError(status, msg, {}, true, errorCode);

const E164 = /^\+[1-9][0-9]{7,14}$/;
const NO_PASSWORD = "!";
export const MIN_PASSWORD_LENGTH = 6;
/** Longest password sign-up takes; a longer one is refused before it is hashed. */
export const MAX_PASSWORD_LENGTH = 256;
/** A session opened by an SMS code may set a new password without the current one for this long (the reset flow). */
export const CODE_SESSION_PASSWORD_SECONDS = 15 * 60;

export function normalizePhone(raw: unknown): string {
  if (typeof raw !== "string") throw authError(400, "validation_failed", "Invalid phone number format (E.164 required)");
  let p = raw.trim().replace(/[\s-]/g, "");
  if (!p.startsWith("+")) p = "+" + p;
  if (!E164.test(p)) throw authError(400, "validation_failed", "Invalid phone number format (E.164 required)");
  return p;
}

function checkPassword(password: unknown): string {
  if (typeof password !== "string" || password.length < MIN_PASSWORD_LENGTH)
    throw authError(422, "weak_password", `Password should be at least ${MIN_PASSWORD_LENGTH} characters.`);
  if (password.length > MAX_PASSWORD_LENGTH) throw authError(422, "weak_password", "Password is too long.");
  return password;
}

export class AuthService {
  readonly limiter: RateLimiter;
  private q;

  constructor(private ctx: AppContext) {
    this.limiter = new RateLimiter(ctx.presence);
    const db = ctx.db;
    this.q = {
      userByPhone: db.prepare("SELECT * FROM auth_users WHERE phone = ?"),
      userByEmail: db.prepare("SELECT * FROM auth_users WHERE email = ? COLLATE NOCASE"),
      userById: db.prepare("SELECT * FROM auth_users WHERE id = ?"),
      insertUser: db.prepare(`INSERT INTO auth_users (id, phone, email, password_hash, phone_confirmed_at, user_metadata, created_at, updated_at)
        VALUES (?, ?, NULL, ?, NULL, '{}', ?, ?)`),
      setPassword: db.prepare("UPDATE auth_users SET password_hash = ?, updated_at = ? WHERE id = ?"),
      confirm: db.prepare("UPDATE auth_users SET phone_confirmed_at = COALESCE(phone_confirmed_at, ?), updated_at = ? WHERE id = ?"),
      ban: db.prepare("UPDATE auth_users SET banned = 1, updated_at = ? WHERE id = ?"),
      otp: db.prepare("SELECT * FROM auth_otps WHERE phone = ?"),
      putOtp: db.prepare(`INSERT INTO auth_otps (phone, purpose, code_hash, expires_at, attempts, sent_at) VALUES (?, ?, ?, ?, 0, ?)
        ON CONFLICT(phone) DO UPDATE SET purpose = excluded.purpose, code_hash = excluded.code_hash,
        expires_at = excluded.expires_at, attempts = 0, sent_at = excluded.sent_at`),
      otpAttempt: db.prepare("UPDATE auth_otps SET attempts = attempts + 1 WHERE phone = ?"),
      deleteOtp: db.prepare("DELETE FROM auth_otps WHERE phone = ?"),
      insertSession: db.prepare("INSERT INTO auth_sessions (id, user_id, created_at, method) VALUES (?, ?, ?, ?)"),
      sessionOrigin: db.prepare("SELECT method, created_at FROM auth_sessions WHERE id = ?"),
      revokeSession: db.prepare("UPDATE auth_sessions SET revoked = 1 WHERE id = ?"),
      revokeUserSessions: db.prepare("UPDATE auth_sessions SET revoked = 1 WHERE user_id = ?"),
      revokeOtherSessions: db.prepare("UPDATE auth_sessions SET revoked = 1 WHERE user_id = ? AND id != ? AND revoked = 0"),
      sessionActive: db.prepare("SELECT revoked FROM auth_sessions WHERE id = ?"),
      insertRefresh: db.prepare(`INSERT INTO auth_refresh_tokens (token_hash, session_id, user_id, created_at, expires_at)
        VALUES (?, ?, ?, ?, ?)`),
      refresh: db.prepare("SELECT * FROM auth_refresh_tokens WHERE token_hash = ?"),
      rotate: db.prepare("UPDATE auth_refresh_tokens SET rotated_at = ? WHERE token_hash = ? AND rotated_at IS NULL"),
    };
  }

  userByPhone(phone: string): AuthUserRow | undefined {
    return this.q.userByPhone.get(phone) as AuthUserRow | undefined;
  }

  /** True when a confirmed (verified) account holds this number. */
  isPhoneRegistered(phone: string): boolean {
    const u = this.userByPhone(phone);
    return !!u && !!u.phone_confirmed_at;
  }

  userJson(u: AuthUserRow) {
    let meta: Record<string, unknown> = {};
    try {
      meta = JSON.parse(u.user_metadata || "{}");
    } catch {
      meta = {};
    }
    return {
      id: u.id,
      aud: "authenticated",
      role: "authenticated",
      email: u.email ?? "",
      phone: u.phone ? u.phone.replace(/^\+/, "") : "",
      phone_confirmed_at: u.phone_confirmed_at ?? undefined,
      confirmed_at: u.phone_confirmed_at ?? undefined,
      app_metadata: { provider: "phone", providers: ["phone"] },
      user_metadata: meta,
      created_at: u.created_at,
      updated_at: u.updated_at,
    };
  }

  // --- SMS codes ---

  private smsLimits(phone: string, ip: string): Limit[] {
    const s = this.ctx.settings;
    return [
      { key: `sms-interval:${phone}`, max: 1, windowSeconds: s.smsMinIntervalSeconds },
      { key: `sms-window:${phone}`, max: s.smsMaxPerWindow, windowSeconds: s.smsWindowSeconds },
      { key: `sms-ip:${ip}`, max: s.smsMaxPerAddress, windowSeconds: s.smsWindowSeconds },
      { key: "sms-all", max: s.smsMaxGlobal, windowSeconds: s.smsWindowSeconds },
    ];
  }

  private static smsRefusal(wait: number) {
    return authError(429, "over_sms_send_rate_limit", `SMS rate limit exceeded: you can request a new code after ${wait} seconds`);
  }

  private async smsAllowed(phone: string, ip: string): Promise<void> {
    const wait = await this.limiter.wait(...this.smsLimits(phone, ip));
    if (wait > 0) throw AuthService.smsRefusal(wait);
  }

  /** Counts the code against every cap before it is sent (checked and counted in one step, on every process). */
  private async sendCode(phone: string, purpose: string, ip: string): Promise<void> {
    const s = this.ctx.settings;
    const wait = await this.limiter.take(...this.smsLimits(phone, ip));
    if (wait > 0) throw AuthService.smsRefusal(wait);
    const code = crypto.randomInt(0, 1000000).toString().padStart(6, "0");
    const now = Date.now();
    this.q.putOtp.run(phone, purpose, sha256(`${phone}:${code}`), now + s.otpTtlSeconds * 1000, now);
    await this.ctx.sms.send(phone, code, purpose);
  }

  // --- sessions ---

  /** A new session (method says how the user proved who they are: "password" or "sms"), or a refresh of sessionId. */
  private issueSession(u: AuthUserRow, sessionId?: string, method: "password" | "sms" = "password") {
    const s = this.ctx.settings;
    const now = Math.floor(Date.now() / 1000);
    if (!sessionId) {
      sessionId = newId();
      this.q.insertSession.run(sessionId, u.id, Date.now(), method);
    }
    const claims: AccessClaims = {
      sub: u.id,
      aud: "authenticated",
      role: "authenticated",
      iat: now,
      exp: now + s.accessTokenTtlSeconds,
      session_id: sessionId,
      phone: u.phone ? u.phone.replace(/^\+/, "") : "",
      email: u.email ?? "",
      iss: "carrom-auth",
    };
    const refresh = crypto.randomBytes(32).toString("base64url");
    this.q.insertRefresh.run(sha256(refresh), sessionId, u.id, Date.now(), Date.now() + s.refreshTokenTtlSeconds * 1000);
    return {
      access_token: signJwt(claims, this.ctx.jwtSecret),
      token_type: "bearer",
      expires_in: s.accessTokenTtlSeconds,
      expires_at: claims.exp,
      refresh_token: refresh,
      user: this.userJson(u),
    };
  }

  // --- the endpoints ---

  async signup(body: { phone?: unknown; password?: unknown }, ip: string) {
    const phone = normalizePhone(body.phone);
    const password = checkPassword(body.password);
    const existing = this.userByPhone(phone);
    if (existing?.phone_confirmed_at) throw authError(422, "user_already_exists", "User already registered");
    if (existing?.banned) throw authError(422, "user_already_exists", "User already registered");
    await this.smsAllowed(phone, ip);
    const hash = await hashPassword(password);
    const now = nowIso();
    let id = existing?.id;
    if (existing) this.q.setPassword.run(hash, now, existing.id);
    else {
      id = newId();
      this.q.insertUser.run(id, phone, hash, now, now);
    }
    await this.sendCode(phone, "signup", ip);
    log("Auth", `sign-up code sent for user ${id}`);
    return this.userJson(this.q.userById.get(id) as AuthUserRow);
  }

  async verify(body: { phone?: unknown; token?: unknown; type?: unknown }) {
    const phone = normalizePhone(body.phone);
    if (body.type !== "sms") throw authError(400, "validation_failed", "Verify requires type sms");
    const token = typeof body.token === "string" ? body.token.trim() : "";
    const s = this.ctx.settings;
    const expired = () => authError(403, "otp_expired", "Token has expired or is invalid");
    const row = this.q.otp.get(phone) as OtpRow | undefined;
    if (!row || row.expires_at <= Date.now() || row.attempts >= s.otpMaxAttempts) {
      if (row) this.q.deleteOtp.run(phone);
      throw expired();
    }
    const given = Buffer.from(sha256(`${phone}:${token}`));
    if (!/^[0-9]{6}$/.test(token) || !crypto.timingSafeEqual(given, Buffer.from(row.code_hash))) {
      this.q.otpAttempt.run(phone);
      if (row.attempts + 1 >= s.otpMaxAttempts) this.q.deleteOtp.run(phone);
      throw expired();
    }
    this.q.deleteOtp.run(phone);
    const u = this.userByPhone(phone);
    if (!u) throw expired();
    if (u.banned) throw authError(400, "user_banned", "User is banned");
    const now = nowIso();
    this.q.confirm.run(now, now, u.id);
    return this.issueSession(this.q.userById.get(u.id) as AuthUserRow, undefined, "sms");
  }

  async resend(body: { phone?: unknown; type?: unknown }, ip: string) {
    const phone = normalizePhone(body.phone);
    if (body.type !== "sms") throw authError(400, "validation_failed", "Resend requires type sms");
    const u = this.userByPhone(phone);
    if (!u || u.banned) throw authError(404, "user_not_found", "User not found");
    const pending = this.q.otp.get(phone) as OtpRow | undefined;
    await this.sendCode(phone, u.phone_confirmed_at ? pending?.purpose ?? "recovery" : "signup", ip);
    return {};
  }

  async otp(body: { phone?: unknown; create_user?: unknown }, ip: string) {
    const phone = normalizePhone(body.phone);
    let u = this.userByPhone(phone);
    if (u?.banned) throw authError(400, "user_banned", "User is banned");
    if (!u) {
      if (body.create_user === false) throw authError(422, "otp_disabled", "Signups not allowed for otp");
      await this.smsAllowed(phone, ip);
      const now = nowIso();
      const id = newId();
      this.q.insertUser.run(id, phone, NO_PASSWORD, now, now);
      u = this.q.userById.get(id) as AuthUserRow;
    }
    await this.sendCode(phone, u.phone_confirmed_at ? "recovery" : "signup", ip);
    return {};
  }

  /**
   * Counts a sign-in attempt before its password is checked, so that parallel guesses cannot all pass a
   * check made before any of them is counted. Two counters: the number from this address (the owner's
   * own typing), and the number from everywhere (a spread-out attack). Neither touches sign-in by SMS
   * code, so a number's owner always has a way in.
   */
  private async countAttempt(key: string, ip: string): Promise<void> {
    const s = this.ctx.settings;
    const wait = await this.limiter.take(
      { key: `login:${key}:${ip}`, max: s.loginMaxFailures, windowSeconds: s.loginWindowSeconds },
      { key: `login:${key}`, max: s.loginMaxPerIdentity, windowSeconds: s.loginIdentityWindowSeconds },
    );
    if (wait > 0) throw authError(429, "over_request_rate_limit", "Request rate limit reached: too many sign-in attempts");
  }

  async passwordGrant(body: { phone?: unknown; email?: unknown; password?: unknown }, ip: string) {
    let u: AuthUserRow | undefined;
    let key: string;
    if (body.phone !== undefined && body.phone !== "") {
      const phone = normalizePhone(body.phone);
      key = phone;
      u = this.userByPhone(phone);
    } else if (typeof body.email === "string" && body.email) {
      key = body.email.toLowerCase().slice(0, 320);
      u = this.q.userByEmail.get(body.email) as AuthUserRow | undefined;
    } else throw authError(400, "validation_failed", "Sign in requires a phone or an email");
    await this.countAttempt(key, ip);
    const password = typeof body.password === "string" ? body.password : "";
    const ok =
      !!u && u.password_hash !== NO_PASSWORD && password.length <= MAX_PASSWORD_LENGTH && (await verifyPassword(password, u.password_hash));
    if (!ok || !u) throw authError(400, "invalid_credentials", "Invalid login credentials");
    if (u.banned) throw authError(400, "user_banned", "User is banned");
    if (u.phone && !u.phone_confirmed_at) throw authError(400, "phone_not_confirmed", "Phone not confirmed");
    // The owner's success clears this address's count; the count from everywhere runs its window out.
    await this.limiter.reset(`login:${key}:${ip}`);
    return this.issueSession(u);
  }

  refreshGrant(body: { refresh_token?: unknown }) {
    const token = typeof body.refresh_token === "string" ? body.refresh_token : "";
    if (!token) throw authError(400, "validation_failed", "Invalid Refresh Token: Refresh Token Not Found");
    const hash = sha256(token);
    return this.ctx.db.transaction(() => {
      const r = this.q.refresh.get(hash) as RefreshRow | undefined;
      if (!r) throw authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
      const session = this.q.sessionActive.get(r.session_id) as { revoked: number } | undefined;
      const u = this.q.userById.get(r.user_id) as AuthUserRow | undefined;
      if (!session || session.revoked || !u || u.banned)
        throw authError(400, "session_expired", "Invalid Refresh Token: Session Expired");
      if (r.expires_at <= Date.now())
        throw authError(400, "refresh_token_expired", "Invalid Refresh Token: Refresh Token Expired");
      if (r.rotated_at !== null) {
        if (Date.now() - r.rotated_at > this.ctx.settings.refreshReuseIntervalSeconds * 1000) {
          this.q.revokeSession.run(r.session_id);
          log("Auth", `refresh token reused; session of user ${r.user_id} revoked`, "warn");
          throw authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
        }
      } else this.q.rotate.run(Date.now(), hash);
      return this.issueSession(u, r.session_id);
    })();
  }

  async updateUser(claims: AccessClaims, body: { password?: unknown; current_password?: unknown }) {
    const u = this.q.userById.get(claims.sub) as AuthUserRow | undefined;
    if (!u || u.banned) throw authError(401, "bad_jwt", "invalid JWT: user not found");
    if (body.password === undefined) return this.userJson(u);
    const password = checkPassword(body.password);
    const current = typeof body.current_password === "string" ? body.current_password : "";
    if (current) await this.countAttempt(`user:${u.id}`, "session");
    if (current && !(u.password_hash !== NO_PASSWORD && current.length <= MAX_PASSWORD_LENGTH && (await verifyPassword(current, u.password_hash))))
      throw authError(403, "invalid_credentials", "Current password is incorrect");
    // Without the current password only a fresh code-verified session may set one: a stolen token alone must not.
    if (!current && !this.freshCodeSession(claims.session_id))
      throw authError(403, "reauthentication_needed", "Enter your current password, or verify a new SMS code to reset it");
    if (u.password_hash !== NO_PASSWORD && (await verifyPassword(password, u.password_hash)))
      throw authError(422, "same_password", "New password should be different from the old password.");
    const hash = await hashPassword(password);
    // The new password ends every other session: their refresh tokens and access tokens stop working.
    const ended = this.ctx.db.transaction(() => {
      this.q.setPassword.run(hash, nowIso(), u.id);
      return this.q.revokeOtherSessions.run(u.id, claims.session_id).changes;
    })();
    log("Auth", `password changed for user ${u.id}; ${ended} other sessions ended`);
    return this.userJson(this.q.userById.get(u.id) as AuthUserRow);
  }

  private freshCodeSession(sessionId: string): boolean {
    const s = this.q.sessionOrigin.get(sessionId) as { method: string; created_at: number } | undefined;
    return !!s && s.method === "sms" && Date.now() - s.created_at <= CODE_SESSION_PASSWORD_SECONDS * 1000;
  }

  getUser(claims: AccessClaims) {
    const u = this.q.userById.get(claims.sub) as AuthUserRow | undefined;
    if (!u || u.banned) throw authError(401, "bad_jwt", "invalid JWT: user not found");
    return this.userJson(u);
  }

  /** Bars the account from signing in and revokes its sessions. */
  deactivateUser(userId: string): void {
    this.q.ban.run(nowIso(), userId);
    this.q.revokeUserSessions.run(userId);
  }
}
