// What every route and room shares: settings, the database, secrets, events and the services.
import { EventEmitter } from "node:events";
import type { Presence } from "@colyseus/core";
import type { ServerSettings } from "./config.js";
import type { DB } from "./db/database.js";
import { verifyJwt, type AccessClaims } from "./auth/jwt.js";
import type { SmsSender } from "./auth/sms.js";
import { createServices, type Services } from "./services/index.js";

/**
 * Events raised by the REST side that the rooms may follow:
 * "maintenance" (on: boolean, message: string) when the switch changes;
 * "wallet" (userId: string) when a user's wallet changed outside a room;
 * "friends" (userIdA: string, userIdB: string) when a friendship is made or removed;
 * "deactivated" (userId: string) when an account is deleted.
 */
export type ServerEvents = EventEmitter;

const EVENTS_CHANNEL = "carrom:events";

/**
 * Events reach the listeners of every process sharing the presence, this one included, in the order they
 * were raised; a process alone delivers them at once.
 */
class SharedEvents extends EventEmitter {
  constructor(private presence: Presence) {
    super();
    void presence.subscribe(EVENTS_CHANNEL, (m: { name: string; args: unknown[] }) => super.emit(m.name, ...m.args));
  }
  override emit(name: string, ...args: unknown[]): boolean {
    Promise.resolve(this.presence.publish(EVENTS_CHANNEL, { name, args })).catch(() => {
      // the presence is closing with the server
    });
    return true;
  }
}

export interface AppContext {
  settings: ServerSettings;
  db: DB;
  jwtSecret: Buffer;
  adminToken: string;
  sms: SmsSender;
  events: ServerEvents;
  /** The room server's presence: state every process of the server shares (one process alone: in memory). */
  presence: Presence;
  services: Services;
  /** Claims of a valid, unexpired access token whose session and user are still active, or null. */
  verifyAccessToken(token: string): AccessClaims | null;
  /** Origin put into image addresses: the publicUrl setting, else (when trusted) the request's origin, else the listening address. */
  origin(requestOrigin?: string): string;
  /** Set by startServer once the server listens. */
  listeningPort: number;
}

export function createContext(
  settings: ServerSettings,
  db: DB,
  jwtSecret: Buffer,
  adminToken: string,
  sms: SmsSender,
  presence: Presence,
): AppContext {
  const events = new SharedEvents(presence);
  events.setMaxListeners(100);
  const sessionActive = db.prepare(
    `SELECT 1 FROM auth_sessions s JOIN auth_users u ON u.id = s.user_id
     WHERE s.id = ? AND s.user_id = ? AND s.revoked = 0 AND u.banned = 0`,
  );
  const ctx: AppContext = {
    settings,
    db,
    jwtSecret,
    adminToken,
    sms,
    events,
    presence,
    services: undefined as unknown as Services,
    listeningPort: settings.port,
    origin(requestOrigin?: string): string {
      if (settings.publicUrl) return settings.publicUrl.replace(/\/+$/, "");
      // A Host header is the caller's to choose: it names the pictures' origin only when a proxy sets it.
      if (requestOrigin && settings.trustHostHeader) return requestOrigin;
      const host = settings.host === "0.0.0.0" || settings.host === "::" ? "127.0.0.1" : settings.host;
      return `http://${host.includes(":") ? `[${host}]` : host}:${ctx.listeningPort}`;
    },
    verifyAccessToken(token: string): AccessClaims | null {
      const claims = verifyJwt(token, jwtSecret);
      if (!claims) return null;
      if (!sessionActive.get(claims.session_id, claims.sub)) return null;
      return claims;
    },
  };
  ctx.services = createServices(ctx);
  return ctx;
}
