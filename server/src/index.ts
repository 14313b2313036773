// Entry point: settings from the environment, then the server; also the library surface for tests and rooms.
import { loadSettingsFromEnv } from "./config.js";
import { startServer } from "./server.js";
import { log } from "./log.js";
import path from "node:path";
import { fileURLToPath } from "node:url";

export { startServer, buildApp, WS_MAX_PAYLOAD } from "./server.js";
export type { RunningServer, StartOptions } from "./server.js";
export type { AppContext } from "./context.js";
export { verifyJwt as verifyAccessTokenWithSecret } from "./auth/jwt.js";
export { defaultSettings, loadSettingsFromEnv } from "./config.js";

/** SCALE_PROCESSES=N (2 or more): N processes with PostgreSQL and Redis behind one front door (src/scale/cluster.ts). */
async function cluster(n: number): Promise<void> {
  const { startCluster } = await import("./scale/cluster.js");
  const settings = loadSettingsFromEnv();
  // The processes' lines follow the front door's own "listening" line, which names the address to use.
  let pending: string[] | null = [];
  const c = await startCluster({
    processes: n,
    dataDir: settings.dataDir ?? path.resolve("data"),
    port: settings.port ?? 2567,
    postgresUrl: process.env.SCALE_POSTGRES_URL || undefined,
    onLine: (name, line) => (pending ? pending.push(`[${name}] ${line}\n`) : process.stdout.write(`[${name}] ${line}\n`)),
  });
  log("Server", `listening on ${c.url} (front door of ${c.processes.map((p) => `${p.name} ${p.url}`).join(", ")})`);
  for (const l of pending) process.stdout.write(l);
  pending = null;
  let stopping = false;
  const stop = (signal: string) => {
    if (stopping) return;
    stopping = true;
    log("Server", `${signal} received, stopping ${n} processes`);
    c.stop(false).then(() => process.exit(0), () => process.exit(1));
  };
  process.on("SIGINT", () => stop("SIGINT"));
  process.on("SIGTERM", () => stop("SIGTERM"));
}

async function main(): Promise<void> {
  const processes = Number(process.env.SCALE_PROCESSES ?? "");
  if (processes >= 2) return cluster(processes);
  const server = await startServer(loadSettingsFromEnv());
  let stopping = false;
  const stop = (signal: string) => {
    if (stopping) return;
    stopping = true;
    log("Server", `${signal} received, shutting down`);
    server.close().then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.on("SIGINT", () => stop("SIGINT"));
  process.on("SIGTERM", () => stop("SIGTERM"));
  if (process.env.SCALE_MEMBER === "1") {
    // A member of a cluster outlives neither its front door nor the one who started it.
    process.stdin.on("end", () => stop("front door gone"));
    process.stdin.resume();
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  main().catch((e) => {
    log("Server", `failed to start: ${(e as Error)?.stack ?? e}`, "error");
    process.exit(1);
  });
}
