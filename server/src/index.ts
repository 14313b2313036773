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

async function main(): Promise<void> {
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
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  main().catch((e) => {
    log("Server", `failed to start: ${(e as Error)?.stack ?? e}`, "error");
    process.exit(1);
  });
}
