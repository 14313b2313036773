// Builds the HTTP server: REST (express), auth service, admin API, and the Colyseus room server on the same port.
import http from "node:http";
import type { AddressInfo } from "node:net";
import express, { type NextFunction, type Request, type Response } from "express";
import { LocalPresence, Server as ColyseusServer, matchMaker, type Presence } from "@colyseus/core";
import { RedisPresence } from "@colyseus/redis-presence";
import { RedisDriver } from "@colyseus/redis-driver";
import { WebSocketTransport } from "@colyseus/ws-transport";
import { defaultSettings, type ServerSettings } from "./config.js";
import { openDatabase, type DB } from "./db/database.js";
import { loadOrCreateSecret } from "./auth/secrets.js";
import { DevSmsSender, NoSmsSender, type SmsSender } from "./auth/sms.js";
import { createContext, type AppContext } from "./context.js";
import { HttpError } from "./http/errors.js";
import { authRouter } from "./routes/auth.js";
import { apiRouter } from "./routes/api.js";
import { adminRouter } from "./routes/admin.js";
import { checkReconnectUpgrade, openStandingRooms, registerRooms } from "./rooms/index.js";
import type { ScriptRunner } from "./rooms/searchQueue.js";
import { STAKE_LOCK } from "./services/wallet.js";
import { frameworkLogger, log, setQuiet } from "./log.js";
import { capRequestBodies } from "./http/bodyLimits.js";

export interface StartOptions extends Partial<ServerSettings> {
  /** Replaces the SMS sender chosen by devSms. */
  sms?: SmsSender;
}

export interface RunningServer {
  httpServer: http.Server;
  app: express.Express;
  db: DB;
  ctx: AppContext;
  /** The Colyseus server when rooms are attached. */
  gameServer?: ColyseusServer;
  port: number;
  /** http://host:port of the listening server. */
  url: string;
  close(): Promise<void>;
}

/** Largest WebSocket frame the room server accepts (shot replays exceed the 4 KiB default). */
export const WS_MAX_PAYLOAD = 1024 * 1024;

export function buildApp(ctx: AppContext): express.Express {
  const app = express();
  app.disable("x-powered-by");
  app.use("/auth/v1", authRouter(ctx));
  app.use("/admin", adminRouter(ctx));
  app.use(apiRouter(ctx));
  app.use((err: unknown, req: Request, res: Response, _next: NextFunction) => {
    if (err instanceof HttpError) {
      res.status(err.status).json(err.body());
      return;
    }
    const e = err as { type?: string; status?: number; message?: string };
    const isAuth = req.originalUrl.startsWith("/auth/");
    const send = (status: number, msg: string) =>
      res.status(status).json(isAuth ? { code: status, error_code: "bad_json", msg } : { error: msg });
    if (e?.type === "entity.parse.failed") return send(400, "Malformed JSON body");
    if (e?.type === "entity.too.large") return send(413, "Request body too large");
    if (typeof e?.status === "number" && e.status >= 400 && e.status < 500) return send(e.status, e.message ?? "Bad request");
    log("HTTP", `${req.method} ${req.path} failed: ${(err as Error)?.stack ?? String(err)}`, "error");
    send(500, "Internal server error");
  });
  return app;
}

/**
 * The framework answers CORS for every path of the port, by default any origin with credentials. The API
 * takes bearer tokens, never cookies: credentials are never allowed, and only the configured origins are.
 */
function limitCors(settings: ServerSettings): void {
  const controller = matchMaker.controller as unknown as {
    DEFAULT_CORS_HEADERS: Record<string, string>;
    getCorsHeaders(headers: Headers): Record<string, string>;
  };
  const defaults = { ...controller.DEFAULT_CORS_HEADERS };
  delete defaults["Access-Control-Allow-Credentials"];
  delete defaults["Access-Control-Allow-Origin"];
  controller.DEFAULT_CORS_HEADERS = defaults;
  controller.getCorsHeaders = (headers: Headers): Record<string, string> => {
    const origin = headers.get("origin");
    return origin && settings.corsOrigins.includes(origin) ? { "Access-Control-Allow-Origin": origin, Vary: "Origin" } : {};
  };
}

/** The in-memory presence of a process alone, whose expiry timers do not keep a finished process alive. */
class ProcessPresence extends LocalPresence {
  private get timers(): Record<string, NodeJS.Timeout> {
    return (this as unknown as { timeouts: Record<string, NodeJS.Timeout> }).timeouts;
  }
  override expire(key: string, seconds: number): void {
    super.expire(key, seconds);
    this.timers[key]?.unref();
  }
  override shutdown(): void {
    for (const t of Object.values(this.timers)) clearTimeout(t);
    super.shutdown();
  }
}

/**
 * Redis presence whose closing cannot fail loudly when a late command of a disposing room crossed it, and
 * which runs the scripts of the shared matchmaking queue.
 */
class SharedPresence extends RedisPresence implements ScriptRunner {
  runScript(lua: string, keys: string[], args: (string | number)[]): Promise<unknown> {
    return (this as unknown as { pub: { eval(...a: (string | number)[]): Promise<unknown> } }).pub.eval(lua, keys.length, ...keys, ...args);
  }
  override shutdown(): void {
    for (const k of ["sub", "pub"]) (this as unknown as Record<string, { quit(): Promise<unknown> }>)[k]?.quit().catch(() => {});
  }
}

/** The framework asks Redis to close without waiting: wait (a second at most) until both connections ended. */
async function redisClosed(presence: Presence): Promise<void> {
  const clients = ["pub", "sub"].map((k) => (presence as unknown as Record<string, { status?: string } | undefined>)[k]).filter(Boolean);
  for (let i = 0; i < 100 && clients.some((c) => c!.status !== "end"); i++) await new Promise((r) => setTimeout(r, 10));
}

/**
 * Where a new room opens: a bot room on the process whose request opened it (its open-room count is kept
 * there), a matchmaking room there too (each process has its own), any other on the process with the
 * fewest rooms.
 */
async function pickProcess(roomName: string): Promise<string> {
  if (roomName === "bot_room" || roomName === "matchmaking_room") return matchMaker.processId;
  const all = await matchMaker.stats.fetchAll();
  return all.sort((a, b) => a.roomCount - b.roomCount)[0]?.processId ?? matchMaker.processId;
}

export async function startServer(options: StartOptions = {}): Promise<RunningServer> {
  const { sms: smsOverride, ...overrides } = options;
  const given = Object.fromEntries(Object.entries(overrides).filter(([, v]) => v !== undefined));
  const settings: ServerSettings = { ...defaultSettings, ...given };
  setQuiet(settings.quiet);
  const db = openDatabase(settings.dataDir, settings.databaseUrl);
  const jwtSecret = Buffer.from(loadOrCreateSecret(settings.dataDir, "jwt_secret", settings.jwtSecret, "the token signing secret"));
  const adminToken = loadOrCreateSecret(settings.dataDir, "admin_token", settings.adminToken, "the admin token");
  // Several processes share matchmaking, seats and presence through Redis; one alone keeps them in memory.
  const presence: Presence = settings.redisUrl ? new SharedPresence(settings.redisUrl) : new ProcessPresence();
  const sms = smsOverride ?? (settings.devSms ? new DevSmsSender(presence) : new NoSmsSender());
  const ctx = createContext(settings, db, jwtSecret, adminToken, sms, presence);
  const released = ctx.services.wallet.releaseAll(STAKE_LOCK);
  if (released > 0) log("Wallet", `released ${released} stake locks left from a previous run`);

  const app = buildApp(ctx);
  const httpServer = http.createServer(app);
  httpServer.keepAliveTimeout = 5000;

  let gameServer: ColyseusServer | undefined;
  if (settings.rooms) {
    gameServer = new ColyseusServer({
      transport: new WebSocketTransport({
        server: httpServer,
        maxPayload: WS_MAX_PAYLOAD,
        beforeUpgrade: (request, context) => checkReconnectUpgrade(request.url, context.token),
      }),
      gracefullyShutdown: false,
      greet: false,
      logger: frameworkLogger,
      presence,
      driver: settings.redisUrl ? new RedisDriver(settings.redisUrl) : undefined,
      // The address the seat reservations name, so that a join reaches the process that holds the room.
      publicAddress: settings.publicAddress || undefined,
      selectProcessIdToCreateRoom: pickProcess,
    });
    limitCors(settings);
    registerRooms(gameServer, ctx);
    await gameServer.listen(settings.port, settings.host);
    await openStandingRooms();
    capRequestBodies(httpServer);
  } else {
    capRequestBodies(httpServer);
    await new Promise<void>((resolve, reject) => {
      httpServer.once("error", reject);
      httpServer.listen(settings.port, settings.host, () => {
        httpServer.off("error", reject);
        resolve();
      });
    });
  }
  const port = (httpServer.address() as AddressInfo).port;
  ctx.listeningPort = port;
  const host = settings.host.includes(":") ? `[${settings.host}]` : settings.host;
  const url = `http://${host}:${port}`;
  log("Server", `listening on ${url}${settings.devSms ? " (development SMS)" : ""}${gameServer ? " with rooms" : ""}`);

  let closed: Promise<void> | undefined;
  const close = () =>
    (closed ??= (async () => {
      if (gameServer) await gameServer.gracefullyShutdown(false);
      else presence.shutdown();
      await redisClosed(presence);
      await new Promise<void>((resolve) => {
        if (!httpServer.listening) return resolve();
        httpServer.close(() => resolve());
        httpServer.closeAllConnections();
      });
      db.close();
    })());
  return { httpServer, app, db, ctx, gameServer, port, url, close };
}
