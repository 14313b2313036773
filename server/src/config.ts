// Server settings: defaults, overridden by the environment (loadSettingsFromEnv) or by startServer's caller.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

export interface ServerSettings {
  host: string;
  port: number;
  /** Database file, generated secrets and stored images live here. */
  dataDir: string;
  /** HS256 secret for access tokens; generated into dataDir on first start when unset. */
  jwtSecret?: string;
  /** The public anonymous key every auth call must carry as "apikey". */
  anonKey: string;
  /** Bearer token of the admin API; generated into dataDir on first start when unset. */
  adminToken?: string;
  /** Development SMS sender: codes go to the log and GET /dev/sms. */
  devSms: boolean;
  /** Origin used in image addresses; when unset, the listening address. */
  publicUrl?: string;
  /** Build image addresses from the request's Host header when publicUrl is unset (behind a proxy that sets it). */
  trustHostHeader: boolean;
  /** Browser origins allowed to call the API (CORS), never with credentials; empty: none. */
  corsOrigins: string[];
  /** Attach the Colyseus room server to the HTTP server. */
  rooms: boolean;
  /** Print info log lines. */
  quiet: boolean;
  /** PostgreSQL connection address; empty: the SQLite file in dataDir. */
  databaseUrl: string;
  /** Redis address shared by several room-server processes (presence and room listings); empty: this process alone. */
  redisUrl: string;
  /** host:port under which clients reach this process's rooms, announced in seat reservations; empty: the address they used. */
  publicAddress: string;
  /** Name of this process among those sharing the database, kept across restarts (the stakes it holds carry it). */
  instanceId: string;

  accessTokenTtlSeconds: number;
  refreshTokenTtlSeconds: number;
  /** A rotated refresh token used again within this window gets a fresh token instead of a refusal. */
  refreshReuseIntervalSeconds: number;
  otpTtlSeconds: number;
  otpMaxAttempts: number;
  /** Minimum seconds between two codes texted to one number. */
  smsMinIntervalSeconds: number;
  /** Codes texted to one number per smsWindowSeconds. */
  smsMaxPerWindow: number;
  smsWindowSeconds: number;
  /** Auth requests per client address per authWindowSeconds. */
  authMaxPerWindow: number;
  authWindowSeconds: number;
  /** Codes texted per client address, and in all, per smsWindowSeconds. */
  smsMaxPerAddress: number;
  smsMaxGlobal: number;
  /** Password sign-in attempts for one identity from one address per loginWindowSeconds. */
  loginMaxFailures: number;
  loginWindowSeconds: number;
  /** Password sign-in attempts for one identity from all addresses per loginIdentityWindowSeconds. */
  loginMaxPerIdentity: number;
  loginIdentityWindowSeconds: number;
  /** GET /users/phone-registered lookups per client address per minute. */
  phoneLookupsPerMinute: number;

  /** Spendable coins that must remain after a withdrawal. */
  minBalanceAfterWithdraw: number;
  /** Cash value of one coin on an approved withdrawal. */
  cashPerCoin: number;
  startingCoins: number;
  startingGems: number;
  referralMatchThreshold: number;
  referralReward: number;
  /** Largest decoded image upload in bytes. */
  maxImageBytes: number;
}

export const defaultSettings: ServerSettings = {
  host: "127.0.0.1",
  port: 2567,
  dataDir: path.resolve(here, "..", "data"),
  anonKey: "carrom-local-anon-key",
  devSms: false,
  trustHostHeader: false,
  corsOrigins: [],
  rooms: true,
  quiet: false,
  databaseUrl: "",
  redisUrl: "",
  publicAddress: "",
  instanceId: "",
  accessTokenTtlSeconds: 3600,
  refreshTokenTtlSeconds: 30 * 24 * 3600,
  refreshReuseIntervalSeconds: 10,
  otpTtlSeconds: 600,
  otpMaxAttempts: 5,
  smsMinIntervalSeconds: 60,
  smsMaxPerWindow: 5,
  smsWindowSeconds: 3600,
  authMaxPerWindow: 300,
  authWindowSeconds: 60,
  smsMaxPerAddress: 10,
  smsMaxGlobal: 1000,
  loginMaxFailures: 10,
  loginWindowSeconds: 300,
  loginMaxPerIdentity: 100,
  loginIdentityWindowSeconds: 3600,
  phoneLookupsPerMinute: 30,
  minBalanceAfterWithdraw: 0,
  cashPerCoin: 0.01,
  startingCoins: 500,
  startingGems: 0,
  referralMatchThreshold: 5,
  referralReward: 500,
  maxImageBytes: 8 * 1024 * 1024,
};

function num(env: NodeJS.ProcessEnv, key: string): number | undefined {
  const v = env[key];
  if (v === undefined || v.trim() === "") return undefined;
  const n = Number(v);
  if (!Number.isFinite(n)) throw new Error(`setting ${key} is not a number`);
  return n;
}

function str(env: NodeJS.ProcessEnv, key: string): string | undefined {
  const v = env[key];
  return v === undefined || v === "" ? undefined : v;
}

/** Settings named in the environment; keys that are absent are left out. */
export function loadSettingsFromEnv(env: NodeJS.ProcessEnv = process.env): Partial<ServerSettings> {
  const s: Partial<ServerSettings> = {};
  const set = <K extends keyof ServerSettings>(k: K, v: ServerSettings[K] | undefined) => {
    if (v !== undefined) s[k] = v;
  };
  set("host", str(env, "HOST"));
  set("port", num(env, "PORT"));
  const dataDir = str(env, "DATA_DIR");
  set("dataDir", dataDir === undefined ? undefined : path.resolve(dataDir));
  set("jwtSecret", str(env, "JWT_SECRET"));
  set("anonKey", str(env, "ANON_KEY"));
  set("adminToken", str(env, "ADMIN_TOKEN"));
  if (env.DEV_SMS !== undefined) s.devSms = env.DEV_SMS === "1" || env.DEV_SMS === "true";
  set("publicUrl", str(env, "PUBLIC_URL"));
  set("databaseUrl", str(env, "DATABASE_URL"));
  set("redisUrl", str(env, "REDIS_URL"));
  set("publicAddress", str(env, "PUBLIC_ADDRESS"));
  set("instanceId", str(env, "INSTANCE_ID"));
  if (env.TRUST_HOST_HEADER !== undefined) s.trustHostHeader = env.TRUST_HOST_HEADER === "1" || env.TRUST_HOST_HEADER === "true";
  const cors = str(env, "CORS_ORIGINS");
  if (cors !== undefined) s.corsOrigins = cors.split(",").map((o) => o.trim()).filter(Boolean);
  set("accessTokenTtlSeconds", num(env, "ACCESS_TOKEN_TTL_SECONDS"));
  set("refreshTokenTtlSeconds", num(env, "REFRESH_TOKEN_TTL_SECONDS"));
  set("otpTtlSeconds", num(env, "OTP_TTL_SECONDS"));
  set("otpMaxAttempts", num(env, "OTP_MAX_ATTEMPTS"));
  set("smsMaxPerWindow", num(env, "SMS_MAX_PER_HOUR"));
  set("authMaxPerWindow", num(env, "AUTH_MAX_PER_MINUTE"));
  set("loginMaxFailures", num(env, "LOGIN_MAX_FAILURES"));
  set("loginMaxPerIdentity", num(env, "LOGIN_MAX_PER_IDENTITY"));
  set("smsMaxPerAddress", num(env, "SMS_MAX_PER_ADDRESS"));
  set("smsMaxGlobal", num(env, "SMS_MAX_GLOBAL"));
  set("phoneLookupsPerMinute", num(env, "PHONE_LOOKUPS_PER_MINUTE"));
  set("smsMinIntervalSeconds", num(env, "SMS_MIN_INTERVAL_SECONDS"));
  set("minBalanceAfterWithdraw", num(env, "MIN_BALANCE_AFTER_WITHDRAW"));
  set("cashPerCoin", num(env, "CASH_PER_COIN"));
  set("startingCoins", num(env, "STARTING_COINS"));
  set("startingGems", num(env, "STARTING_GEMS"));
  set("referralMatchThreshold", num(env, "REFERRAL_MATCH_THRESHOLD"));
  set("referralReward", num(env, "REFERRAL_REWARD"));
  return s;
}
