// Several room-server processes on this machine sharing one PostgreSQL database and one Redis, behind a
// front door that hands each new connection to the next process in turn (as a load balancer would).
// Each process announces its own address in seat reservations, so a room's WebSocket goes straight to
// the process that holds the room; REST and matchmaking calls may land on any of them.
import { spawn, type ChildProcess } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createDatabase, dropDatabase, freePort, startPostgres, startRedis, type LocalService } from "./services.js";

const entry = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "index.js");

export interface ClusterOptions {
  processes: number;
  /** Shared by the processes: stored pictures, logs. */
  dataDir: string;
  /** Settings of every process (PORT, HOST, PUBLIC_ADDRESS, INSTANCE_ID, REDIS_URL and DATABASE_URL are the cluster's). */
  env?: Record<string, string | undefined>;
  /** Port of the front door; 0 or absent: any free one. */
  port?: number;
  /** An existing PostgreSQL server (its maintenance database's address) and Redis; absent: started here. */
  postgresUrl?: string;
  redisUrl?: string;
  /** Each line a process prints, with its name. */
  onLine?: (name: string, line: string) => void;
  /** More options for each process's node (a benchmark's --cpu-prof). */
  nodeArgs?: string[];
}

export interface ServerProcess {
  name: string;
  port: number;
  url: string;
  child: ChildProcess | null;
}

export interface Cluster {
  /** The front door: http://127.0.0.1:port. */
  url: string;
  port: number;
  processes: ServerProcess[];
  databaseUrl: string;
  redisUrl: string;
  /** Kills process i at once (SIGKILL: no clean-up of any kind). */
  kill(i: number): Promise<void>;
  /** Starts process i again under the same name and port. */
  restart(i: number): Promise<void>;
  /** Stops the processes, drops the database and stops the services started here (waited for, unless told not to). */
  stop(waitForServices?: boolean): Promise<void>;
}

function waitForListening(p: ServerProcess, log: () => string): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = p.child!;
    const timer = setTimeout(() => reject(new Error(`${p.name} did not start within 60 s:\n${log()}`)), 60_000);
    const onExit = () => {
      clearTimeout(timer);
      reject(new Error(`${p.name} exited before listening:\n${log()}`));
    };
    child.once("exit", onExit);
    const check = (chunk: Buffer) => {
      if (!/listening on http:\/\//.test(chunk.toString())) return;
      clearTimeout(timer);
      child.off("exit", onExit);
      child.stdout!.off("data", check);
      resolve();
    };
    child.stdout!.on("data", check);
  });
}

export async function startCluster(o: ClusterOptions): Promise<Cluster> {
  fs.mkdirSync(o.dataDir, { recursive: true });
  const owned: LocalService[] = [];
  let pgUrl = o.postgresUrl;
  let redisUrl = o.redisUrl;
  if (!pgUrl) {
    const pg = await startPostgres();
    owned.push(pg);
    pgUrl = pg.url;
  }
  if (!redisUrl) {
    const r = await startRedis();
    owned.push(r);
    redisUrl = r.url;
  }
  const dbName = `carrom_${crypto.randomBytes(6).toString("hex")}`;
  const databaseUrl = createDatabase(pgUrl, dbName);
  // Every process signs and checks the same tokens: the secrets are settled before any of them starts.
  const env: Record<string, string | undefined> = {
    ...process.env,
    ...o.env,
    JWT_SECRET: o.env?.JWT_SECRET || process.env.JWT_SECRET || crypto.randomBytes(32).toString("hex"),
    ADMIN_TOKEN: o.env?.ADMIN_TOKEN || process.env.ADMIN_TOKEN || crypto.randomBytes(16).toString("hex"),
    DATA_DIR: o.dataDir,
    REDIS_URL: redisUrl,
    DATABASE_URL: databaseUrl,
  };
  delete env.SCALE_PROCESSES;
  delete env.SCALE_POSTGRES_URL;
  const processes: ServerProcess[] = [];
  for (let i = 0; i < o.processes; i++) {
    const port = await freePort();
    processes.push({ name: `s${i + 1}`, port, url: `http://127.0.0.1:${port}`, child: null });
  }

  const launch = async (p: ServerProcess) => {
    const logFile = path.join(o.dataDir, `${p.name}.log`);
    const child = spawn(process.execPath, ["--experimental-websocket", "--no-warnings", ...(o.nodeArgs ?? []), entry], {
      env: { ...env, HOST: "127.0.0.1", PORT: String(p.port), PUBLIC_ADDRESS: `127.0.0.1:${p.port}`, INSTANCE_ID: p.name, SCALE_MEMBER: "1" },
      // Its standard input closes when this process ends in any way: the member then stops too.
      stdio: ["pipe", "pipe", "pipe"],
    });
    p.child = child;
    const out = fs.createWriteStream(logFile, { flags: "a" });
    let partial = "";
    const onData = (chunk: Buffer) => {
      out.write(chunk);
      if (!o.onLine) return;
      const text = partial + chunk.toString();
      const lines = text.split("\n");
      partial = lines.pop() ?? "";
      for (const l of lines) o.onLine(p.name, l);
    };
    child.stdout!.on("data", onData);
    child.stderr!.on("data", onData);
    child.once("exit", () => out.end());
    await waitForListening(p, () => (fs.existsSync(logFile) ? fs.readFileSync(logFile, "utf8").slice(-3000) : ""));
  };
  // The first process migrates and seeds the fresh database; the others then find it ready.
  await launch(processes[0]);
  await Promise.all(processes.slice(1).map(launch));

  const front = await startFrontDoor(o.port ?? 0, () =>
    processes.filter((p) => p.child && p.child.exitCode === null && p.child.signalCode === null).map((p) => p.port),
  );
  const port = front.port;

  const killProcess = async (p: ServerProcess, signal: NodeJS.Signals) => {
    const child = p.child;
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    await new Promise<void>((resolve) => {
      const hard = setTimeout(() => child.kill("SIGKILL"), 15_000);
      child.once("exit", () => {
        clearTimeout(hard);
        resolve();
      });
      child.kill(signal);
    });
  };

  let stopped: Promise<void> | undefined;
  return {
    url: `http://127.0.0.1:${port}`,
    port,
    processes,
    databaseUrl,
    redisUrl,
    kill: (i) => killProcess(processes[i], "SIGKILL"),
    restart: (i) => launch(processes[i]),
    stop: (waitForServices = true) =>
      (stopped ??= (async () => {
        await front.close();
        await Promise.all(processes.map((p) => killProcess(p, "SIGTERM")));
        try {
          dropDatabase(pgUrl!, dbName);
        } catch {
          // the server itself is going away with owned services
        }
        // Each service stops on its own once told; a front door that exits need not stay for it.
        const stops = Promise.all(owned.map((s) => s.stop()));
        if (waitForServices) await stops;
      })()),
  };
}

export interface FrontDoor {
  port: number;
  close(): Promise<void>;
}

/** Listens on 127.0.0.1:port and hands each new connection to the next of the live ports in turn. */
export async function startFrontDoor(port: number, livePorts: () => number[]): Promise<FrontDoor> {
  let next = 0;
  const sockets = new Set<net.Socket>();
  const front = net.createServer((client) => {
    sockets.add(client);
    let upstream: net.Socket | null = null;
    client.on("error", () => upstream?.destroy());
    client.once("close", () => {
      sockets.delete(client);
      upstream?.destroy();
    });
    client.pause();
    const tryConnect = (attempt: number) => {
      const live = livePorts();
      if (live.length === 0 || attempt > live.length) return client.destroy();
      const up = net.connect(live[next++ % live.length], "127.0.0.1");
      let connected = false;
      upstream = up;
      sockets.add(up);
      up.once("connect", () => {
        connected = true;
        up.pipe(client);
        client.pipe(up);
        client.resume();
      });
      // A process that cannot be reached (killed a moment ago): the next one takes the connection.
      up.on("error", () => (connected ? client.destroy() : tryConnect(attempt + 1)));
      up.once("close", () => {
        sockets.delete(up);
        if (connected) client.destroy();
      });
    };
    tryConnect(0);
  });
  await new Promise<void>((resolve, reject) => {
    front.once("error", reject);
    front.listen(port, "127.0.0.1", () => resolve());
  });
  return {
    port: (front.address() as net.AddressInfo).port,
    close: () =>
      new Promise<void>((resolve) => {
        front.close(() => resolve());
        for (const s of sockets) s.destroy();
      }),
  };
}
