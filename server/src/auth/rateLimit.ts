// Fixed-window counters keyed by text (phone, address, identity), each window starting with its first hit.
// A process alone counts in memory; processes sharing a Redis presence count there, so that a limit holds
// for the whole server and not once per process.
import type { Presence } from "@colyseus/core";

export interface Limit {
  key: string;
  max: number;
  windowSeconds: number;
}

interface Store {
  /** Longest wait (ms) among the limits already at their max; 0: none is. With `count`, a hit on every key when none is. */
  check(limits: Limit[], count: boolean): Promise<number>;
  reset(key: string): Promise<void>;
}

class MemoryStore implements Store {
  private windows = new Map<string, { start: number; count: number }>();

  async check(limits: Limit[], count: boolean): Promise<number> {
    const now = Date.now();
    let wait = 0;
    for (const l of limits) {
      const w = this.windows.get(l.key);
      if (w && now - w.start < l.windowSeconds * 1000 && w.count >= l.max) wait = Math.max(wait, w.start + l.windowSeconds * 1000 - now);
    }
    if (wait > 0 || !count) return wait;
    for (const l of limits) {
      const w = this.windows.get(l.key);
      if (!w || now - w.start >= l.windowSeconds * 1000) this.windows.set(l.key, { start: now, count: 1 });
      else w.count++;
    }
    this.sweep(now);
    return 0;
  }

  async reset(key: string): Promise<void> {
    this.windows.delete(key);
  }

  private sweep(now: number): void {
    if (this.windows.size < 10000) return;
    for (const [k, w] of this.windows) if (now - w.start > 24 * 3600 * 1000) this.windows.delete(k);
  }
}

/** Checks every key and counts on all of them in one step, so that parallel requests on any process cannot slip past. */
const CHECK_SCRIPT = `
local wait = 0
for i, k in ipairs(KEYS) do
  local n = tonumber(redis.call('GET', k) or '0')
  if n >= tonumber(ARGV[2 * i + 1]) then
    local ttl = redis.call('PTTL', k)
    if ttl < 1 then ttl = 1 end
    if ttl > wait then wait = ttl end
  end
end
if wait > 0 or ARGV[1] == '0' then return wait end
for i, k in ipairs(KEYS) do
  if redis.call('INCR', k) == 1 then redis.call('PEXPIRE', k, ARGV[2 * i]) end
end
return 0`;

interface RedisClient {
  eval(script: string, keys: number, ...args: (string | number)[]): Promise<unknown>;
  del(key: string): Promise<unknown>;
}

class RedisStore implements Store {
  constructor(private redis: RedisClient) {}
  async check(limits: Limit[], count: boolean): Promise<number> {
    const args: (string | number)[] = [count ? "1" : "0"];
    for (const l of limits) args.push(Math.max(1, Math.round(l.windowSeconds * 1000)), l.max);
    return Number(await this.redis.eval(CHECK_SCRIPT, limits.length, ...limits.map((l) => `carrom:rl:${l.key}`), ...args));
  }
  async reset(key: string): Promise<void> {
    await this.redis.del(`carrom:rl:${key}`);
  }
}

const seconds = (ms: number) => (ms > 0 ? Math.max(1, Math.ceil(ms / 1000)) : 0);

export class RateLimiter {
  private store: Store;

  /** With a Redis presence the counts are the server's, shared by its processes; otherwise this process's. */
  constructor(presence?: Presence) {
    const redis = (presence as unknown as { pub?: RedisClient } | undefined)?.pub;
    this.store = redis && typeof redis.eval === "function" ? new RedisStore(redis) : new MemoryStore();
  }

  /**
   * Counts one hit on every limit, or none when any of them is at its max; returns 0 when counted, else the
   * seconds until the longest of those windows ends.
   */
  async take(...limits: Limit[]): Promise<number> {
    return seconds(await this.store.check(limits, true));
  }

  /** Seconds until a hit on every limit would be allowed, counting nothing. */
  async wait(...limits: Limit[]): Promise<number> {
    return seconds(await this.store.check(limits, false));
  }

  async reset(key: string): Promise<void> {
    await this.store.reset(key);
  }
}
