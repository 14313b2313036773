// Load harness: N two-player matches at once on one server process and on two (each on PostgreSQL and
// Redis, behind the front door), every player on the official SDK: matchmaking, joining the match room,
// then scripted turns to the end of the match. Reports join latency (matchmaking call to seated in the
// match room) and turn round trips (shot report sent to the state that applies it) as p50/p99, errors,
// and the CPU and peak memory of each server process; then the knee where p99 join latency passes 250 ms.
//
//   node --experimental-websocket bench/load.mjs [levels, e.g. 10,100,500] [process counts, e.g. 1,2]
//
// Needs a built server (npm run build) and Debian's postgresql and redis-server. Traffic stays on 127.0.0.1.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawn } from "node:child_process";
import { Client } from "@colyseus/sdk";
import { startCluster } from "../dist/scale/cluster.js";

const LEVELS = (process.argv[2] ?? "10,25,50,100,200,300,500").split(",").map(Number);
const LAYOUTS = (process.argv[3] ?? "1,2").split(",").map(Number);
const KNEE_MS = 250;
const ANON = "bench-anon-key";
const ADMIN = "bench-admin-token";
const MATCH_DEADLINE_MS = 180_000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** p50 and p99 of a list of times (nearest rank); NaN for an empty list. */
function percentiles(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const at = (p) => (s.length ? s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))] : NaN);
  return { p50: at(50), p99: at(99) };
}
const ms = ({ p50, p99 }, digits = 0) => `${p50.toFixed(digits)} / ${p99.toFixed(digits)}`;

async function call(base, method, p, { body, token, headers = {} } = {}) {
  const h = { ...headers };
  if (body !== undefined) h["Content-Type"] = "application/json";
  if (token) h.Authorization = `Bearer ${token}`;
  const r = await fetch(base + p, { method, headers: h, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await r.text();
  let json;
  try {
    json = text ? JSON.parse(text) : undefined;
  } catch {
    json = undefined;
  }
  return { status: r.status, body: json, text };
}

let phoneSeq = 0;
async function signUp(base) {
  const seq = ++phoneSeq;
  const phone = "+9477" + String(process.pid % 100).padStart(2, "0") + String(seq).padStart(6, "0");
  const auth = { apikey: ANON, Authorization: `Bearer ${ANON}` };
  const su = await call(base, "POST", "/auth/v1/signup", { body: { phone, password: "secret123" }, headers: auth });
  if (su.status !== 200) throw new Error(`signup ${su.status} ${su.text}`);
  const code = (await call(base, "GET", `/dev/sms?phone=${encodeURIComponent(phone)}`)).body.code;
  const v = await call(base, "POST", "/auth/v1/verify", { body: { phone, token: code, type: "sms" }, headers: auth });
  if (v.status !== 200) throw new Error(`verify ${v.status} ${v.text}`);
  const token = v.body.access_token;
  const p = await call(base, "POST", "/users", { token, body: { username: `b${process.pid % 1000}_${seq}`.slice(0, 16) } });
  if (p.status >= 400) throw new Error(`profile ${p.status} ${p.text}`);
  return { token, userId: v.body.user.id };
}

/** CPU time (s) and resident memory (bytes) of a process, from /proc. */
function usage(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const ticks = 100; // USER_HZ on Linux
    return { cpu: (Number(f[11]) + Number(f[12])) / ticks, rss: Number(f[21]) * 4096 };
  } catch {
    return { cpu: 0, rss: 0 };
  }
}

function waitFor(get, ms, label) {
  return new Promise((resolve, reject) => {
    const end = Date.now() + ms;
    const tick = () => {
      const v = get();
      if (v) return resolve(v);
      if (Date.now() > end) return reject(new Error(`timed out: ${label}`));
      setTimeout(tick, 5);
    };
    tick();
  });
}

function digest(st) {
  let s = `${st.currentTurn}|${st.phase}|`;
  st.pieces.forEach((p) => (s += p.pocketed ? "1" : "0"));
  return s;
}

function report(st, pocketed) {
  const positions = [];
  st.pieces.forEach((p) => positions.push({ id: p.id, x: p.x, y: p.y, pocketed: p.pocketed || pocketed.includes(p.id) }));
  return { piecePositions: positions, strikerX: 0, strikerY: -3, pocketEvents: pocketed.map((id) => ({ id })), strikerFoul: false };
}

/** One player: search, join the room it is paired into, and play its turns to the end. */
async function playOne(url, player, stats) {
  const sdk = new Client(url);
  sdk.auth.token = player.token;
  const t0 = performance.now();
  const mm = await sdk.joinOrCreate("matchmaking_room", { matchType: "REAL_1V1", roomCode: "FREE", token: player.token });
  const t1 = performance.now();
  const where = `${new URL(mm.connection.url).port}/${mm.roomId}`;
  stats.rooms.set(where, (stats.rooms.get(where) ?? 0) + 1);
  const found = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no matchFound (searching at ${where})`)), 60_000);
    mm.onMessage("matchFound", (m) => {
      clearTimeout(timer);
      resolve(m);
    });
    mm.onMessage("searchError", (m) => reject(new Error(`searchError ${m.reason}`)));
    mm.onMessage("*", () => {});
  });
  const t2 = performance.now();
  await mm.leave();
  const t3 = performance.now();
  const room = await sdk.joinById(found.roomId, { token: player.token });
  stats.join.push(performance.now() - t0);
  if (process.env.BENCH_STEPS) console.log(`steps: search ${(t1 - t0).toFixed(0)} found ${(t2 - t1).toFixed(0)} leave ${(t3 - t2).toFixed(0)} join ${(performance.now() - t3).toFixed(0)}`);
  room.reconnection.enabled = false;
  room.onMessage("*", (type) => {
    if (type === "invalidStrike") stats.invalid++;
  });
  const st = room.state;
  await waitFor(() => st.phase === "playing" || st.phase === "finished", 60_000, "match start");
  const me = room.sessionId;
  let justPocketed = false;
  const end = Date.now() + MATCH_DEADLINE_MS;
  while (st.phase !== "finished") {
    await waitFor(() => st.phase === "finished" || (st.currentTurn === me && !st.striker.inMotion), end - Date.now(), "my turn");
    if (st.phase === "finished") break;
    const color = st.players.get(me).assignedColor;
    const own = [];
    let queenOn = false;
    st.pieces.forEach((p) => {
      if (p.pocketed) return;
      if (p.color === color) own.push(p.id);
      if (p.id === "piece_0") queenOn = true;
    });
    let pocket;
    if (own.length <= 5) pocket = queenOn ? ["piece_0", own[0]] : own;
    else pocket = justPocketed ? [] : [own[0]];
    justPocketed = pocket.length > 0;
    const before = digest(st);
    const s0 = performance.now();
    room.send("strike", { forceX: 0, forceY: 20, posX: 0, posY: -3.05 });
    room.send("sim_done", report(st, pocket));
    await waitFor(() => digest(st) !== before, 30_000, "shot applied");
    stats.turn.push(performance.now() - s0);
  }
  if (st.winnerId === me) stats.finished++;
  await room.leave().catch(() => {});
}

async function runLevel(cluster, players, n) {
  const stats = { join: [], turn: [], invalid: 0, errors: 0, finished: 0, errorKinds: new Map(), rooms: new Map() };
  const pids = cluster.processes.map((p) => p.child.pid);
  const before = pids.map(usage);
  const peak = pids.map(() => 0);
  const sample = () => pids.forEach((pid, i) => (peak[i] = Math.max(peak[i], usage(pid).rss)));
  const sampler = setInterval(sample, 200);
  const t0 = performance.now();
  const harness0 = process.cpuUsage();
  await Promise.all(
    players.slice(0, 2 * n).map((p) =>
      playOne(cluster.url, p, stats).catch((e) => {
        stats.errors++;
        const k = String(e?.message ?? e).slice(0, 90);
        stats.errorKinds.set(k, (stats.errorKinds.get(k) ?? 0) + 1);
      }),
    ),
  );
  const wall = (performance.now() - t0) / 1000;
  const harness = process.cpuUsage(harness0);
  clearInterval(sampler);
  // A level shorter than the sampling interval still reports its memory.
  sample();
  const after = pids.map(usage);
  if (process.env.BENCH_TRACE) console.log(`  searchers per matchmaking room (port/room): ${[...stats.rooms].map(([k, c]) => `${k} ${c}`).join(", ")}`);
  // Finished rooms linger a while; let them go before the next level.
  await sleep(500);
  return {
    n,
    wall,
    join: percentiles(stats.join),
    turn: percentiles(stats.turn),
    turns: stats.turn.length,
    finished: stats.finished,
    errors: stats.errors,
    invalid: stats.invalid,
    errorKinds: [...stats.errorKinds.entries()],
    // The players' own process: near 100 % it, not the server, sets the pace.
    harnessCpu: (100 * (harness.user + harness.system)) / 1e6 / wall,
    procs: pids.map((_, i) => ({ cpu: (100 * (after[i].cpu - before[i].cpu)) / wall, rssMb: peak[i] / 1048576 })),
  };
}

// BENCH_NODE_ARGS: more options for each server process's node (e.g. --cpu-prof --cpu-prof-dir=/tmp/prof).
const extra = (process.env.BENCH_NODE_ARGS ?? "").split(" ").filter(Boolean);

/** The embedded default for comparison: one process on SQLite with its presence in memory. */
async function startEmbedded(dataDir, env) {
  const port = 20000 + (process.pid % 20000);
  const child = spawn(process.execPath, ["--experimental-websocket", "--no-warnings", ...extra, path.resolve(import.meta.dirname, "../dist/index.js")], {
    env: { ...process.env, ...env, PORT: String(port), HOST: "127.0.0.1", DATA_DIR: dataDir },
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => /listening on/.test(d.toString()) && resolve());
    child.once("exit", () => reject(new Error("the server exited")));
  });
  child.stdout.resume();
  return {
    url: `http://127.0.0.1:${port}`,
    processes: [{ child }],
    stop: () => new Promise((resolve) => (child.once("exit", resolve), child.kill("SIGTERM"))),
  };
}

/** processes 0: the embedded default (SQLite, one process); 1 or more: that many on PostgreSQL and Redis. */
async function runLayout(processes) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "carrom-bench-"));
  const benchEnv = {
    ANON_KEY: ANON,
    ADMIN_TOKEN: ADMIN,
    DEV_SMS: "1",
    AUTH_MAX_PER_MINUTE: "1000000",
    SMS_MAX_PER_ADDRESS: "1000000",
    SMS_MAX_GLOBAL: "1000000",
    PHONE_LOOKUPS_PER_MINUTE: "1000000",
    MATCHMAKING_BOT_WAIT_MS: "600000",
    POST_MATCH_LINGER_MS: "1000",
    MAX_OPEN_ROOMS_PER_ADDRESS: "1000000",
  };
  const cluster = processes === 0 ? await startEmbedded(dataDir, benchEnv) : await startCluster({
    processes,
    dataDir,
    env: benchEnv,
    nodeArgs: extra,
    onLine: (name, line) => {
      if (process.env.BENCH_TRACE && /matchmaking/.test(line)) process.stderr.write(`  [${name}] ${line.slice(0, 300)}\n`);
      if (/error|\bwarn/i.test(line) && !/DevSMS/.test(line)) process.stderr.write(`  [${name}] ${line.slice(0, 200)}\n`);
    },
  });
  try {
    const need = 2 * Math.max(...LEVELS);
    const players = [];
    for (let i = 0; i < need; i += 50) {
      players.push(...(await Promise.all(Array.from({ length: Math.min(50, need - i) }, () => signUp(cluster.url)))));
    }
    // A first round warms the server's code paths up; it is not reported.
    await runLevel(cluster, players, Math.min(5, Math.max(...LEVELS)));
    const rows = [];
    for (const n of LEVELS) {
      const r = await runLevel(cluster, players, n);
      rows.push(r);
      console.log(
        `${layoutName(processes)}, ${n} matches: join p50/p99 ${ms(r.join)} ms; turn p50/p99 ${ms(r.turn, 1)} ms (${r.turns} turns); ` +
          `${r.finished}/${n} finished, ` +
          `${r.errors} errors, ${r.invalid} refused reports; ` +
          r.procs.map((p, i) => `s${i + 1} ${p.cpu.toFixed(0)}% CPU ${p.rssMb.toFixed(0)} MB`).join(", ") +
          `; players' process ${r.harnessCpu.toFixed(0)}% CPU; ${r.wall.toFixed(1)} s` +
          (r.errorKinds.length ? ` [${r.errorKinds.map(([k, c]) => `${c}× ${k}`).join("; ")}]` : ""),
      );
    }
    return rows;
  } finally {
    await cluster.stop();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

const layoutName = (n) => (n === 0 ? "embedded (SQLite, 1 process)" : `${n} process${n > 1 ? "es" : ""} (PostgreSQL + Redis)`);

function knee(rows) {
  const i = rows.findIndex((r) => r.join.p99 > KNEE_MS);
  if (i < 0) return `p99 join stays under ${KNEE_MS} ms up to ${rows.at(-1).n} matches`;
  if (i === 0) return `p99 join is over ${KNEE_MS} ms already at ${rows[0].n} matches`;
  return `p99 join passes ${KNEE_MS} ms between ${rows[i - 1].n} and ${rows[i].n} matches`;
}

const results = new Map();
console.log(`load harness: levels ${LEVELS.join(", ")}; ${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
for (const n of LAYOUTS) results.set(n, await runLayout(n));

console.log("\n| matches | " + LAYOUTS.map((n) => `${layoutName(n)}: join p50/p99 ms | turn p50/p99 ms | errors | CPU % / peak MB per process`).join(" | ") + " |");
console.log("|---|" + LAYOUTS.map(() => "---|---|---|---|").join("") );
for (let i = 0; i < LEVELS.length; i++) {
  const cells = LAYOUTS.map((n) => {
    const r = results.get(n)[i];
    return `${ms(r.join)} | ${ms(r.turn, 1)} | ${r.errors + r.invalid} | ` +
      r.procs.map((p) => `${p.cpu.toFixed(0)} / ${p.rssMb.toFixed(0)}`).join(", ");
  });
  console.log(`| ${LEVELS[i]} | ${cells.join(" | ")} |`);
}
for (const n of LAYOUTS) console.log(`knee, ${layoutName(n)}: ${knee(results.get(n))}`);
console.log(`load average at the end ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
process.exit(0);
