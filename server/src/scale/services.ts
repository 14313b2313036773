// Throw-away PostgreSQL and Redis servers on 127.0.0.1 for a run of several room-server processes on one
// machine: each keeps its data in a folder of its own and stops with its owner.
import { spawn, spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

import { endNative } from "../db/database.js";
const require = createRequire(import.meta.url);

export interface LocalService {
  /** Address to connect with (PostgreSQL: the maintenance database "postgres"). */
  url: string;
  port: number;
  stop(): Promise<void>;
}

/** A port free on 127.0.0.1 right now. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const port = (s.address() as net.AddressInfo).port;
      s.close(() => resolve(port));
    });
  });
}

function postgresBin(): string {
  const root = "/usr/lib/postgresql";
  const versions = fs.existsSync(root) ? fs.readdirSync(root).filter((v) => fs.existsSync(path.join(root, v, "bin", "postgres"))) : [];
  if (versions.length === 0) throw new Error("PostgreSQL is not installed (Debian's postgresql package)");
  versions.sort((a, b) => Number(b) - Number(a));
  return path.join(root, versions[0], "bin");
}

/** PostgreSQL refuses to run as root: as root the server runs as the package's "postgres" user. */
function asServerUser(): string[] {
  return process.getuid?.() === 0 ? ["runuser", "-u", "postgres", "--"] : [];
}

function run(argv: string[], what: string): void {
  const r = spawnSync(argv[0], argv.slice(1), { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`${what} failed: ${r.stderr || r.stdout || r.error?.message}`);
}

async function waitForPort(port: number, alive: () => boolean, what: string, log: () => string): Promise<void> {
  const deadline = Date.now() + 30_000;
  for (;;) {
    if (!alive()) throw new Error(`${what} exited: ${log()}`);
    const ok = await new Promise<boolean>((resolve) => {
      const s = net.connect(port, "127.0.0.1", () => {
        s.destroy();
        resolve(true);
      });
      s.once("error", () => resolve(false));
    });
    if (ok) return;
    if (Date.now() > deadline) throw new Error(`${what} did not start: ${log()}`);
    await new Promise((r) => setTimeout(r, 30));
  }
}

/**
 * Runs a shell script that starts a service and then waits on its standard input: when that closes (stop(),
 * or the owning process ending in any way, a crash included) the script stops the service and removes its
 * folder. The owner's event loop is not held up by it.
 */
function supervise(script: string): { alive: () => boolean; stop: () => Promise<void> } {
  const child = spawn("bash", ["-c", script], { stdio: ["pipe", "ignore", "inherit"] });
  let exited = false;
  const done = new Promise<void>((resolve) => child.once("exit", () => ((exited = true), resolve())));
  child.unref();
  (child.stdin as unknown as { unref(): void }).unref();
  return {
    alive: () => !exited,
    stop: async () => {
      child.ref();
      child.stdin!.end();
      await done;
    },
  };
}

const q = (s: string) => `'${s.replace(/'/g, `'\\''`)}'`;

/**
 * A fresh PostgreSQL cluster in a temporary folder of its own (under the system's, which the server's
 * user can reach), with a generated password for its one role "carrom"; stop() removes the folder.
 */
export async function startPostgres(): Promise<LocalService> {
  const bin = postgresBin();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "carrom-pg-"));
  const password = crypto.randomBytes(18).toString("hex");
  const pwfile = path.join(dir, "pwfile");
  fs.writeFileSync(pwfile, password + "\n", { mode: 0o600 });
  const data = path.join(dir, "data");
  const user = asServerUser();
  if (user.length) {
    const id = (flag: string) => Number(spawnSync("id", [flag, "postgres"], { encoding: "utf8" }).stdout.trim());
    fs.chownSync(dir, id("-u"), id("-g"));
    fs.chownSync(pwfile, id("-u"), id("-g"));
  }
  run([...user, path.join(bin, "initdb"), "-D", data, "-U", "carrom", "--auth=scram-sha-256", `--pwfile=${pwfile}`, "-E", "UTF8",
    "--no-sync", "--no-instructions"], "initdb");
  fs.rmSync(pwfile);
  const port = await freePort();
  const logFile = path.join(dir, "postgres.log");
  // In the foreground of the supervising shell (not daemonised): whatever ends the owner's process group
  // ends the server with it.
  const server = [...user, path.join(bin, "postgres"), "-D", data, "-p", String(port), "-c", "listen_addresses=127.0.0.1",
    "-c", "unix_socket_directories=", "-c", "max_connections=300"].map(q).join(" ");
  const svc = supervise(`${server} >${q(logFile)} 2>&1 & p=$!; read -r _; ` +
    `kill -INT "$(head -1 ${q(path.join(data, "postmaster.pid"))} 2>/dev/null || echo $p)" 2>/dev/null; wait $p; rm -rf ${q(dir)}`);
  const log = () => (fs.existsSync(logFile) ? fs.readFileSync(logFile, "utf8").slice(-2000) : "");
  await waitForPort(port, svc.alive, "postgres", log);
  const url = `postgresql://carrom:${password}@127.0.0.1:${port}/postgres`;
  // Accepting connections on the port comes a moment before accepting logins.
  for (let i = 0; ; i++) {
    try {
      withClient(url, () => undefined);
      break;
    } catch (e) {
      if (i > 100) throw e;
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  return { url, port, stop: svc.stop };
}

/** A Redis server without persistence, password-protected, on a free port, in a temporary folder. */
export async function startRedis(): Promise<LocalService> {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "carrom-redis-"));
  const port = await freePort();
  const password = crypto.randomBytes(18).toString("hex");
  const conf = path.join(dir, "redis.conf");
  const logFile = path.join(dir, "redis.log");
  fs.writeFileSync(conf, [`port ${port}`, "bind 127.0.0.1", `dir ${dir}`, 'save ""', "appendonly no", `requirepass ${password}`,
    "protected-mode yes", `logfile ${logFile}`].join("\n") + "\n", { mode: 0o600 });
  const svc = supervise(`command -v redis-server >/dev/null || { echo "redis-server is not installed (Debian's redis-server package)" >&2; exit 1; }; ` +
    `redis-server ${q(conf)} & p=$!; read -r _; kill $p; wait $p; rm -rf ${q(dir)}`);
  const log = () => (fs.existsSync(logFile) ? fs.readFileSync(logFile, "utf8").slice(-2000) : "");
  await waitForPort(port, svc.alive, "redis-server", log);
  return { url: `redis://:${password}@127.0.0.1:${port}`, port, stop: svc.stop };
}

interface Native {
  connectSync(url: string): void;
  querySync(text: string, values?: unknown[]): Record<string, unknown>[];
  escapeIdentifier(v: string): string;
  end(): void;
}

function withClient<T>(url: string, fn: (c: Native) => T): T {
  const Client = require("pg-native") as new () => Native;
  const c = new Client();
  c.connectSync(url);
  try {
    return fn(c);
  } finally {
    endNative(c);
  }
}

/** The address of another database on the same server as url. */
export function databaseUrl(url: string, name: string): string {
  const u = new URL(url);
  u.pathname = "/" + name;
  return u.toString();
}

/** Creates a database on the server of adminUrl; returns its address. */
export function createDatabase(adminUrl: string, name: string): string {
  withClient(adminUrl, (c) => c.querySync(`CREATE DATABASE ${c.escapeIdentifier(name)}`));
  return databaseUrl(adminUrl, name);
}

export function dropDatabase(adminUrl: string, name: string): void {
  withClient(adminUrl, (c) => c.querySync(`DROP DATABASE IF EXISTS ${c.escapeIdentifier(name)} WITH (FORCE)`));
}
