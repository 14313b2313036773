// Bodies before identity: uploads are capped before they are read on every route, the framework's
// matchmaking routes included, and big bodies are parsed only after the caller is known. Each scenario
// samples the process's peak resident memory while it runs (server and client share this process).
import http from "node:http";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { ANON_KEY, startTestServer, type TestServer } from "./helpers.js";

let t: TestServer;
before(async () => {
  // How one process reads request bodies: one process.
  t = await startTestServer({ rooms: true, authMaxPerWindow: 100000 }, { single: true });
});
after(async () => {
  await t.stop();
});

const MB = 1024 * 1024;

/** Runs fn while sampling resident memory; resolves with fn's result and the peak growth in MiB. */
async function peakGrowth<T>(fn: () => Promise<T>): Promise<{ result: T; peakMb: number }> {
  global.gc?.();
  const base = process.memoryUsage().rss;
  let peak = base;
  const timer = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 5);
  try {
    const result = await fn();
    peak = Math.max(peak, process.memoryUsage().rss);
    return { result, peakMb: (peak - base) / MB };
  } finally {
    clearInterval(timer);
  }
}

/**
 * Streams `total` bytes to a path, chunked unless `declare` is set (then with that Content-Length), and
 * resolves with the status, or 0 when the server cut the upload without one.
 */
function upload(path: string, total: number, opts: { declare?: number; headers?: Record<string, string> } = {}): Promise<number> {
  const chunk = Buffer.alloc(64 * 1024, 0x61);
  return new Promise((resolve) => {
    const headers: Record<string, string | number> = { "Content-Type": "application/json", ...(opts.headers ?? {}) };
    if (opts.declare !== undefined) headers["Content-Length"] = opts.declare;
    const req = http.request(t.url + path, { method: "POST", headers });
    let done = false;
    const finish = (status: number) => {
      if (done) return;
      done = true;
      req.destroy();
      resolve(status);
    };
    req.on("response", (res) => {
      res.resume();
      finish(res.statusCode ?? 0);
    });
    req.on("error", () => finish(0));
    let sent = 0;
    const pump = () => {
      while (!done && sent < total) {
        sent += chunk.length;
        if (!req.write(chunk)) return void req.once("drain", pump);
      }
      if (!done) req.end();
    };
    pump();
  });
}

describe("request bodies", () => {
  test("twelve 256 MB uploads to /matchmake are refused before they are read", async (c) => {
    const { result, peakMb } = await peakGrowth(async () => [
      ...(await Promise.all(Array.from({ length: 6 }, () => upload("/matchmake/joinOrCreate/matchmaking_room", 256 * MB)))),
      ...(await Promise.all(Array.from({ length: 6 }, () => upload("/matchmake/joinOrCreate/matchmaking_room", 256 * MB, { declare: 256 * MB })))),
    ]);
    c.diagnostic(`peak resident growth ${peakMb.toFixed(1)} MiB`);
    assert.deepEqual([...new Set(result)].sort(), [411, 413]);
    assert.ok(peakMb < 64, `peak growth ${peakMb.toFixed(1)} MiB`);
  });

  test("fifty parallel unauthenticated 11 MB bodies are not parsed", async (c) => {
    const body = 11 * MB;
    const { result, peakMb } = await peakGrowth(() =>
      Promise.all([
        // An upload route: the credential check answers before the body is read.
        ...Array.from({ length: 25 }, () => upload("/users/me/avatar", body, { declare: body })),
        // Any other route takes no body of that size at all.
        ...Array.from({ length: 25 }, () => upload("/auth/v1/signup", body, { declare: body, headers: { apikey: ANON_KEY } })),
      ]),
    );
    c.diagnostic(`peak resident growth ${peakMb.toFixed(1)} MiB`);
    assert.deepEqual(result.slice(0, 25), Array(25).fill(401));
    assert.deepEqual(result.slice(25), Array(25).fill(413));
    assert.ok(peakMb < 64, `peak growth ${peakMb.toFixed(1)} MiB`);
  });

  test("small bodies still pass, matchmaking options included", async () => {
    const r = await t.call("POST", "/matchmake/joinOrCreate/matchmaking_room", { body: { matchType: "REAL_1V1", roomCode: "FREE", token: "x" } });
    assert.ok(r.status >= 400 && r.status !== 411 && r.status !== 413, `refused for the token, not the body (${r.status})`);
    assert.match(r.text, /unauthorized/);
    const signup = await t.auth("POST", "/auth/v1/signup", { phone: "+15550001234", password: "hunter22" });
    assert.equal(signup.status, 200);
  });
});
