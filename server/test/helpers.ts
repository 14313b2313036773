// Test harness: a server on a free port with a temporary data directory, and small HTTP helpers.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawn, type ChildProcess } from "node:child_process";
import crypto from "node:crypto";
import { startServer, type RunningServer, type StartOptions } from "#src/index.js";
import { createDatabase, dropDatabase, freePort, startPostgres, startRedis, type LocalService } from "#src/scale/services.js";
import { startFrontDoor, type FrontDoor } from "#src/scale/cluster.js";

export const ANON_KEY = "test-anon-key";
export const ADMIN_TOKEN = "test-admin-token";

export interface TestServer {
  server: RunningServer;
  url: string;
  /** The address of each server process (one, or the two behind the front door). */
  processUrls: string[];
  /** Two processes: kills the second at once (SIGKILL), and starts it again under its name and port. */
  killSecond(): Promise<void>;
  restartSecond(): Promise<void>;
  dataDir: string;
  call(method: string, path: string, opts?: CallOptions): Promise<Reply>;
  auth(method: string, path: string, body?: unknown, headers?: Record<string, string>): Promise<Reply>;
  admin(method: string, path: string, body?: unknown): Promise<Reply>;
  stop(): Promise<void>;
}

export interface CallOptions {
  body?: unknown;
  token?: string;
  headers?: Record<string, string>;
  raw?: string;
}

export interface Reply {
  status: number;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  body: any;
  text: string;
  headers: Headers;
}

/**
 * CARROM_TEST_SCALE=1 runs the suite on two server processes (this one and a child) sharing PostgreSQL and
 * Redis behind a front door that hands connections to them in turn: one PostgreSQL server per test file,
 * a fresh database and Redis per test server (the embedded SQLite file and one process otherwise).
 */
export const scaleRun = process.env.CARROM_TEST_SCALE === "1";
let postgres: Promise<LocalService> | undefined;

/** A fresh database and Redis for one test server (none: SQLite and memory). */
async function freshServices(): Promise<{ databaseUrl: string; redisUrl: string; stop(): Promise<void> }> {
  if (!scaleRun) return { databaseUrl: "", redisUrl: "", stop: async () => undefined };
  postgres ??= startPostgres();
  const [pg, redis] = await Promise.all([postgres, startRedis()]);
  const name = `carrom_test_${crypto.randomBytes(6).toString("hex")}`;
  return {
    databaseUrl: createDatabase(pg.url, name),
    redisUrl: redis.url,
    async stop() {
      dropDatabase(pg.url, name);
      await redis.stop();
    },
  };
}

/**
 * `single`: one process even in the two-process run, for tests of what each process counts or holds on
 * its own (rate limits, open-room caps, body handling, its memory).
 */
export async function startTestServer(options: StartOptions = {}, layout: { single?: boolean } = {}): Promise<TestServer> {
  const two = scaleRun && !layout.single;
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "carrom-server-test-"));
  const services = await freshServices();
  const ports = two ? [await freePort(), await freePort()] : [0];
  const frontPort = two ? await freePort() : 0;
  const instance = (i: number) => (two ? { port: ports[i], publicAddress: `127.0.0.1:${ports[i]}`, instanceId: `s${i + 1}` } : {});
  const settings: StartOptions = {
    host: "127.0.0.1",
    port: 0,
    dataDir,
    anonKey: ANON_KEY,
    adminToken: ADMIN_TOKEN,
    devSms: true,
    quiet: true,
    rooms: false,
    // Every test signs its players up from this one address; the tests of these caps set their own.
    smsMaxPerAddress: 100000,
    phoneLookupsPerMinute: 100000,
    databaseUrl: services.databaseUrl,
    redisUrl: services.redisUrl,
    // Behind the front door, the address players know is the front door's.
    ...(two ? { publicUrl: `http://127.0.0.1:${frontPort}` } : {}),
    ...options,
  };
  const server = await startServer({ ...settings, ...instance(0) });
  let second: ChildProcess | null = null;
  let front: FrontDoor | null = null;
  // The same settings (the signing secret this process settled on included) in the second process.
  const { sms: _sms, ...plain } = settings;
  let secondOptions = { ...plain, ...instance(1), jwtSecret: server.ctx.jwtSecret.toString() };
  if (two) {
    try {
      // A port found free a moment ago may be taken by another test meanwhile: another one, then.
      for (let attempt = 1; ; attempt++) {
        try {
          second = await startWorker(secondOptions);
          break;
        } catch (e) {
          if (attempt >= 3) throw e;
          ports[1] = await freePort();
          secondOptions = { ...secondOptions, ...instance(1) };
        }
      }
    } catch (e) {
      await server.close();
      await services.stop();
      fs.rmSync(dataDir, { recursive: true, force: true });
      throw e;
    }
    front = await startFrontDoor(frontPort, () => (second!.exitCode === null && second!.signalCode === null ? ports : [ports[0]]));
  }
  const url = front ? `http://127.0.0.1:${front.port}` : server.url;
  const call = async (method: string, p: string, opts: CallOptions = {}): Promise<Reply> => {
    const headers: Record<string, string> = { ...(opts.headers ?? {}) };
    let body: string | undefined;
    if (opts.raw !== undefined) body = opts.raw;
    else if (opts.body !== undefined) body = JSON.stringify(opts.body);
    if (body !== undefined && !headers["Content-Type"]) headers["Content-Type"] = "application/json";
    if (opts.token) headers.Authorization = `Bearer ${opts.token}`;
    const res = await fetch(url + p, { method, headers, body });
    const text = await res.text();
    let json: unknown = undefined;
    try {
      json = text ? JSON.parse(text) : undefined;
    } catch {
      json = undefined;
    }
    return { status: res.status, body: json, text, headers: res.headers };
  };
  return {
    server,
    url,
    processUrls: two ? ports.map((p) => `http://127.0.0.1:${p}`) : [server.url],
    async killSecond() {
      if (!second || second.exitCode !== null) throw new Error("no second process");
      const exited = new Promise((resolve) => second!.once("exit", resolve));
      second.kill("SIGKILL");
      await exited;
    },
    async restartSecond() {
      second = await startWorker(secondOptions);
    },
    dataDir,
    call,
    auth: (method, p, body, headers = {}) =>
      call(method, p, { body, headers: { apikey: ANON_KEY, Authorization: `Bearer ${ANON_KEY}`, ...headers } }),
    admin: (method, p, body) => call(method, p, { body, token: ADMIN_TOKEN }),
    async stop() {
      await front?.close();
      if (second && second.exitCode === null && second.signalCode === null) {
        const exited = new Promise((resolve) => second!.once("exit", resolve));
        second.kill("SIGTERM");
        await exited;
      }
      await server.close();
      await services.stop();
      fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

async function startWorker(options: StartOptions): Promise<ChildProcess> {
  const worker = path.join(path.dirname(new URL(import.meta.url).pathname), "scaleWorker.js");
  const child = spawn(process.execPath, ["--experimental-websocket", "--no-warnings", worker], {
    env: { ...process.env, CARROM_TEST_WORKER_OPTIONS: JSON.stringify(options) },
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((resolve, reject) => {
    let out = "";
    child.stdout!.on("data", (d: Buffer) => {
      out += d.toString();
      if (out.includes("worker listening on")) resolve();
    });
    child.once("exit", (code) => reject(new Error(`the second server process exited (${code}): ${out}`)));
  });
  child.stdout!.resume();
  return child;
}

let phoneCounter = 0;
/** A fresh Sri Lankan mobile number in E.164 form. */
export function newPhone(): string {
  phoneCounter++;
  const n = (process.pid % 1000) * 10000 + phoneCounter + Math.floor(Math.random() * 50) * 100000;
  return "+947" + String(n % 100000000).padStart(8, "0");
}

export interface TestUser {
  phone: string;
  password: string;
  username: string;
  userId: string;
  accessToken: string;
  refreshToken: string;
}

let nameCounter = 0;
export function newUsername(prefix = "p"): string {
  nameCounter++;
  return `${prefix}${process.pid % 10000}_${nameCounter}`.slice(0, 16);
}

/** Signs up a phone, verifies its code and, unless told otherwise, creates the game profile. */
export async function signUp(t: TestServer, opts: { username?: string; referralCode?: string; profile?: boolean } = {}): Promise<TestUser> {
  const phone = newPhone();
  const password = "secret123";
  const su = await t.auth("POST", "/auth/v1/signup", { phone, password });
  if (su.status !== 200) throw new Error(`signup failed: ${su.status} ${su.text}`);
  const code = (await t.call("GET", `/dev/sms?phone=${encodeURIComponent(phone)}`)).body.code;
  const v = await t.auth("POST", "/auth/v1/verify", { phone, token: code, type: "sms" });
  if (v.status !== 200) throw new Error(`verify failed: ${v.status} ${v.text}`);
  const username = opts.username ?? newUsername();
  if (opts.profile !== false) {
    const p = await t.call("POST", "/users", { token: v.body.access_token, body: { username, referralCode: opts.referralCode ?? "" } });
    if (p.status >= 400) throw new Error(`profile failed: ${p.status} ${p.text}`);
  }
  return {
    phone,
    password,
    username,
    userId: v.body.user.id,
    accessToken: v.body.access_token,
    refreshToken: v.body.refresh_token,
  };
}

/** A tiny valid JPEG (header bytes are all the server checks), as Base64. */
export const TINY_JPEG_B64 = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0xff, 0xd9]).toString("base64");

/** The code the development SMS sender last texted to a number. */
export async function smsCode(t: TestServer, phone: string): Promise<string> {
  const r = await t.call("GET", `/dev/sms?phone=${encodeURIComponent(phone)}`);
  if (r.status !== 200) throw new Error(`no code for ${phone}: ${r.status}`);
  return r.body.code;
}

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
