// The matchmaking queue of each stake room, shared by every matchmaking room of every process: a search
// either takes the longest-waiting searcher of another account or waits in the queue, in one atomic step,
// so two searchers that reached different rooms or processes are always paired with each other.
// One process alone keeps the queues in memory; several keep them in Redis, each step one Lua script.

/** A waiting search as the queue holds it. */
export interface QueueEntry {
  /** Unique per search. */
  id: string;
  userId: string;
  matchType: string;
  /** The presence channel of the matchmaking room that holds the searcher's connection. */
  channel: string;
}

export interface OfferResult {
  /** The searcher taken out of the queue to be paired with the offered one; absent: the offer waits in the queue. */
  partner?: QueueEntry;
  /** Waiting searches of the same account, taken out: the newer search replaces them. */
  replaced: QueueEntry[];
}

export interface SearchQueue {
  /** Pairs the entry with the longest-waiting live searcher of another account, or queues it. */
  offer(roomCode: string, entry: QueueEntry): Promise<OfferResult>;
  /** Takes a waiting entry out; false when it is no longer queued (taken by a pairing, or lapsed). */
  withdraw(roomCode: string, id: string): Promise<boolean>;
  /** Keeps waiting entries alive; an entry not renewed within the lapse time is skipped and dropped. */
  renew(roomCode: string, ids: string[]): Promise<void>;
}

/** How long a queued entry lives without renewal: a process that died leaves no searcher behind for longer. */
export const ENTRY_LAPSE_MS = 12_000;
/** How often the holder renews its entries. */
export const RENEW_EVERY_MS = 4_000;

interface Held {
  entry: QueueEntry;
  lapsesAt: number;
}

export class MemorySearchQueue implements SearchQueue {
  private queues = new Map<string, Held[]>();

  async offer(roomCode: string, entry: QueueEntry): Promise<OfferResult> {
    const now = Date.now();
    const queue = (this.queues.get(roomCode) ?? []).filter((h) => h.lapsesAt >= now);
    const replaced = queue.filter((h) => h.entry.userId === entry.userId).map((h) => h.entry);
    const rest = queue.filter((h) => h.entry.userId !== entry.userId);
    const partner = rest.shift()?.entry;
    if (!partner) rest.push({ entry, lapsesAt: now + ENTRY_LAPSE_MS });
    this.queues.set(roomCode, rest);
    return { partner, replaced };
  }

  async withdraw(roomCode: string, id: string): Promise<boolean> {
    const queue = this.queues.get(roomCode) ?? [];
    const i = queue.findIndex((h) => h.entry.id === id);
    if (i < 0) return false;
    queue.splice(i, 1);
    return true;
  }

  async renew(roomCode: string, ids: string[]): Promise<void> {
    const lapsesAt = Date.now() + ENTRY_LAPSE_MS;
    for (const h of this.queues.get(roomCode) ?? []) if (ids.includes(h.entry.id)) h.lapsesAt = lapsesAt;
  }
}

/** What the Redis queue needs of a connection: one script run atomically. */
export interface ScriptRunner {
  runScript(lua: string, keys: string[], args: (string | number)[]): Promise<unknown>;
}

export function isScriptRunner(v: unknown): v is ScriptRunner {
  return typeof (v as Partial<ScriptRunner>)?.runScript === "function";
}

// Per stake room: a sorted set of entry ids by the time they were queued (the order of pairing) and a hash
// of id → entry with the time it lapses. Both keys expire a while after their last write.
const OFFER = `
local ids = redis.call('ZRANGE', KEYS[1], 0, -1)
local now = tonumber(ARGV[3])
local partner = false
local replaced = {}
for _, id in ipairs(ids) do
  local raw = redis.call('HGET', KEYS[2], id)
  local held = raw and cjson.decode(raw)
  if not held or held.lapsesAt < now then
    redis.call('ZREM', KEYS[1], id)
    redis.call('HDEL', KEYS[2], id)
  elseif held.entry.userId == ARGV[2] then
    redis.call('ZREM', KEYS[1], id)
    redis.call('HDEL', KEYS[2], id)
    table.insert(replaced, cjson.encode(held.entry))
  elseif not partner then
    redis.call('ZREM', KEYS[1], id)
    redis.call('HDEL', KEYS[2], id)
    partner = cjson.encode(held.entry)
  end
end
if not partner then
  redis.call('ZADD', KEYS[1], now, ARGV[1])
  redis.call('HSET', KEYS[2], ARGV[1], ARGV[4])
end
redis.call('PEXPIRE', KEYS[1], ARGV[5])
redis.call('PEXPIRE', KEYS[2], ARGV[5])
return { partner or '', unpack(replaced) }
`;

const WITHDRAW = `
if redis.call('ZREM', KEYS[1], ARGV[1]) == 0 then return 0 end
redis.call('HDEL', KEYS[2], ARGV[1])
return 1
`;

const RENEW = `
local lapsesAt = tonumber(ARGV[1])
for i = 3, #ARGV do
  local raw = redis.call('HGET', KEYS[2], ARGV[i])
  if raw then
    local held = cjson.decode(raw)
    held.lapsesAt = lapsesAt
    redis.call('HSET', KEYS[2], ARGV[i], cjson.encode(held))
  end
end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
redis.call('PEXPIRE', KEYS[2], ARGV[2])
`;

const keys = (roomCode: string) => [`carrom:mmq:${roomCode}`, `carrom:mmq:${roomCode}:entries`];
/** Queue keys outlive their last write by this much. */
const KEY_LIFE_MS = 10 * ENTRY_LAPSE_MS;

export class RedisSearchQueue implements SearchQueue {
  constructor(private redis: ScriptRunner) {}

  async offer(roomCode: string, entry: QueueEntry): Promise<OfferResult> {
    const now = Date.now();
    const held: Held = { entry, lapsesAt: now + ENTRY_LAPSE_MS };
    const reply = (await this.redis.runScript(OFFER, keys(roomCode), [entry.id, entry.userId, now, JSON.stringify(held), KEY_LIFE_MS])) as string[];
    const [partner, ...replaced] = reply;
    return { partner: partner ? (JSON.parse(partner) as QueueEntry) : undefined, replaced: replaced.map((r) => JSON.parse(r) as QueueEntry) };
  }

  async withdraw(roomCode: string, id: string): Promise<boolean> {
    return Number(await this.redis.runScript(WITHDRAW, keys(roomCode), [id])) === 1;
  }

  async renew(roomCode: string, ids: string[]): Promise<void> {
    if (ids.length === 0) return;
    await this.redis.runScript(RENEW, keys(roomCode), [Date.now() + ENTRY_LAPSE_MS, KEY_LIFE_MS, ...ids]);
  }
}
