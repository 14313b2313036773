// Honest play against the shot checks: autoplayed online matches between headless game clients on one
// reference server, counting accepted and refused shot reports.
//
//   npm run build && node --experimental-websocket bench/honest-play.mjs [MATCHES=9] [PARALLEL=3] [CLIENT]
//
// CLIENT defaults to ../build/debug/carrom. Prints one line per match and a summary: shots reported,
// reports refused, the largest share of a strike's energy an accepted report used, the most pieces one
// shot pocketed.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const matches = Number(process.argv[2] ?? 9);
const parallel = Number(process.argv[3] ?? 3);
const client = path.resolve(process.argv[4] ?? path.join(here, "..", "..", "build", "debug", "carrom"));
const { startServer } = await import(path.join(here, "..", "dist", "index.js"));

// The client's built-in development key.
const KEY = "carrom-local-anon-key";
const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "honest-play-"));
const lines = [];
for (const level of ["log", "warn"]) {
  const write = console[level].bind(console);
  console[level] = (...args) => {
    const line = args.join(" ");
    if (line.includes("sim_done") || line.includes("shot of")) lines.push(line);
    else if (level === "warn") write(line);
  };
}
// Every player of this bench comes from one address: the per-address caps would count them as one.
const perAddress = { authMaxPerWindow: 100000, smsMaxPerAddress: 100000, phoneLookupsPerMinute: 100000 };
process.env.MAX_OPEN_ROOMS_PER_ADDRESS ??= "100000";
const server = await startServer({ host: "127.0.0.1", port: 0, dataDir, anonKey: KEY, devSms: true, rooms: true, ...perAddress });

let phoneSeq = 0;
async function signUp() {
  const seq = ++phoneSeq;
  const phone = `+9477${String(process.pid % 1000).padStart(3, "0")}${String(seq).padStart(4, "0")}`;
  const headers = { apikey: KEY, Authorization: `Bearer ${KEY}`, "Content-Type": "application/json" };
  const post = (p, body, h = headers) => fetch(server.url + p, { method: "POST", headers: h, body: JSON.stringify(body) }).then((r) => r.json());
  const made0 = await post("/auth/v1/signup", { phone, password: "secret123" });
  if (!made0.id) throw new Error(`sign-up refused: ${JSON.stringify(made0)}`);
  const { code } = await fetch(`${server.url}/dev/sms?phone=${encodeURIComponent(phone)}`).then((r) => r.json());
  const session = await post("/auth/v1/verify", { phone, token: code, type: "sms" });
  const made = await post("/users", { username: `honest${process.pid % 1000}_${seq}`, referralCode: "" }, { "Content-Type": "application/json", Authorization: `Bearer ${session.access_token}` });
  if (!made.id) throw new Error(`no game profile: ${JSON.stringify(made)}`);
  return session.refresh_token;
}

/** One headless client signed in through its profile's stored refresh token, playing one match itself. */
async function player(refreshToken) {
  const dir = fs.mkdtempSync(path.join(dataDir, "profile-"));
  fs.mkdirSync(path.join(dir, "data", "carrom"), { recursive: true });
  fs.writeFileSync(path.join(dir, "data", "carrom", "secure-store.json"), JSON.stringify({ auth_refresh_token: refreshToken }));
  const args = ["--headless", "--profile", dir, "--server", server.url, "--online", "FREE", "--autoplay", "--seconds", "900"];
  const p = spawn(client, args, { env: { ...process.env, SDL_AUDIODRIVER: "dummy" } });
  let out = "";
  p.stdout.on("data", (d) => (out += d));
  p.stderr.on("data", (d) => (out += d));
  const code = await new Promise((resolve) => p.on("exit", resolve));
  const shots = Number(/online match: result=\w+ mode=\w+ shots=(\d+)/.exec(out)?.[1] ?? 0);
  if (code !== 0) console.info(`a client ended with ${code}:\n${out.split("\n").filter((l) => /^[EW] /.test(l)).slice(-8).join("\n")}`);
  return { code, shots, refusals: (out.match(/invalidStrike/g) ?? []).length };
}

async function match(i) {
  const [a, b] = [await signUp(), await signUp()];
  const first = player(a);
  await new Promise((r) => setTimeout(r, 300));
  const r = await Promise.all([first, player(b)]);
  console.info(`match ${i + 1}: ${r.map((x) => `exit ${x.code}, ${x.shots} shots, ${x.refusals} refused`).join(" | ")}`);
}

for (let m = 0; m < matches; m += parallel) await Promise.all(Array.from({ length: Math.min(parallel, matches - m) }, (_, k) => match(m + k)));
await server.close();

const accepted = lines.filter((l) => l.includes("shot of"));
const refused = lines.filter((l) => l.includes("refused"));
let share = 0;
let pockets = 0;
for (const l of accepted) {
  const m = /: (\d+) pocketed, \d+ moved, ([\d.]+) of ([\d.]+) energy/.exec(l);
  if (!m) continue;
  pockets = Math.max(pockets, Number(m[1]));
  if (Number(m[3]) > 0) share = Math.max(share, Number(m[2]) / Number(m[3]));
}
console.info(`shots reported ${accepted.length + refused.length}, refused ${refused.length}; largest energy share ${share.toFixed(3)}, most pockets in one shot ${pockets}`);
for (const l of refused) console.info(l);
fs.rmSync(dataDir, { recursive: true, force: true });
process.exit(refused.length === 0 ? 0 : 1);
