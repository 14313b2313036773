// The storage the services talk to: an embedded SQLite file (the default) or a PostgreSQL database
// (DATABASE_URL), behind one small synchronous interface; migrations and the seed of a fresh database.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import Database from "better-sqlite3";
import { migrations } from "./migrations.js";
import { seed } from "./seed.js";
import { log } from "../log.js";

export interface RunResult {
  /** Rows the statement changed. */
  changes: number;
}

export interface Statement {
  /** The first row, or undefined. */
  get(...params: unknown[]): unknown;
  all(...params: unknown[]): unknown[];
  run(...params: unknown[]): RunResult;
}

/**
 * SQL is written once, in the dialect both engines share ("?" parameters, ON CONFLICT, RETURNING); the
 * PostgreSQL side rewrites the few SQLite words that remain (see PostgresDB.translate).
 */
export interface DB {
  readonly kind: "sqlite" | "postgres";
  prepare(sql: string): Statement;
  /** Runs one or more statements without parameters. */
  exec(sql: string): void;
  /** Wraps fn in a transaction (nested calls become savepoints); call the result to run it. */
  transaction<T>(fn: () => T): () => T;
  /** SQLite only: a pragma's value. */
  pragma(source: string, options?: { simple?: boolean }): unknown;
  close(): void;
}

class SqliteDB implements DB {
  readonly kind = "sqlite" as const;
  constructor(private db: Database.Database) {}
  prepare(sql: string): Statement {
    const s = this.db.prepare(sql);
    return {
      get: (...p) => s.get(...p),
      all: (...p) => s.all(...p),
      run: (...p) => ({ changes: s.run(...p).changes }),
    };
  }
  exec(sql: string): void {
    this.db.exec(sql);
  }
  transaction<T>(fn: () => T): () => T {
    return this.db.transaction(fn) as unknown as () => T;
  }
  pragma(source: string, options?: { simple?: boolean }): unknown {
    return this.db.pragma(source, options);
  }
  close(): void {
    this.db.close();
  }
}

// The synchronous mode of node-postgres's libpq binding: every service call stays synchronous, as it is on
// SQLite, so a wallet movement cannot interleave with another request of the same process.
interface PqResult {
  rows: Record<string, unknown>[];
  rowCount: number;
}
interface NativeClient {
  connectSync(url: string): void;
  end(): void;
  pq: {
    execParams(text: string, values: unknown[]): void;
    exec(text: string): void;
    resultStatus(): string;
    resultErrorMessage(): string;
    resultErrorFields(): Record<string, string> | undefined;
    errorMessage(): string;
  };
  _consumeQueryResults(pq: unknown): PqResult;
}

const require = createRequire(import.meta.url);

// pg-native's end() hands its socket watcher to libuv to close on the next turn of the loop, and
// the watcher lives inside the client: a client collected before that turn leaves libuv a freed
// handle ("uv__finish_close: Assertion ... UV_HANDLE_CLOSING" and an abort). Ended clients are kept
// a moment.
const ending = new Set<object>();
export function endNative(client: { end(): void }): void {
  client.end();
  ending.add(client);
  setTimeout(() => ending.delete(client), 1000).unref();
}

/** Whole numbers and sums come back as numbers, as they do from SQLite. */
function numericTypes() {
  const types = require("pg-types") as { getTypeParser(oid: number, format?: string): (v: string) => unknown };
  const asNumber = (v: string) => (v === null ? null : Number(v));
  return {
    getTypeParser(oid: number, format?: string) {
      if (oid === 20 || oid === 1700) return asNumber; // int8, numeric
      return types.getTypeParser(oid, format);
    },
  };
}

export class DbError extends Error {
  constructor(message: string, public code: string) {
    super(message);
  }
}

class PostgresDB implements DB {
  readonly kind = "postgres" as const;
  private client: NativeClient;
  private depth = 0;
  private savepoints = 0;

  constructor(url: string) {
    const Client = require("pg-native") as new (config: unknown) => NativeClient;
    this.client = new Client({ types: numericTypes() });
    this.client.connectSync(url);
    this.query("SET client_min_messages TO warning", []);
  }

  /**
   * SQLite words the shared SQL still carries: "?" parameters, COLLATE NOCASE (the PostgreSQL columns
   * are case-insensitive citext), rowid (a seq column on the tables listed by date), MAX(0, x).
   */
  static translate(sql: string): string {
    let n = 0;
    return sql
      .replace(/\?/g, () => `$${++n}`)
      .replace(/\s+COLLATE NOCASE/g, "")
      .replace(/\browid\b/g, "seq")
      .replace(/\bMAX\(0, /g, "GREATEST(0, ");
  }

  private query(text: string, params: unknown[] | undefined): PqResult {
    const pq = this.client.pq;
    if (params) pq.execParams(text, params.map(toParam));
    else pq.exec(text);
    const status = pq.resultStatus();
    if (status === "PGRES_FATAL_ERROR" || status === "PGRES_BAD_RESPONSE" || status === "PGRES_NONFATAL_ERROR") {
      const code = pq.resultErrorFields()?.sqlState ?? "";
      throw new DbError(pq.resultErrorMessage().trim() || pq.errorMessage().trim(), code);
    }
    if (!status) throw new DbError(pq.errorMessage().trim() || "the database connection failed", "");
    return this.client._consumeQueryResults(pq);
  }

  prepare(sql: string): Statement {
    const text = PostgresDB.translate(sql);
    return {
      get: (...p) => this.query(text, p).rows[0],
      all: (...p) => this.query(text, p).rows,
      run: (...p) => ({ changes: this.query(text, p).rowCount || 0 }),
    };
  }

  exec(sql: string): void {
    this.query(sql, undefined);
  }

  transaction<T>(fn: () => T): () => T {
    return () => {
      const outer = this.depth === 0;
      const sp = outer ? "" : `sp${++this.savepoints}`;
      this.exec(outer ? "BEGIN" : `SAVEPOINT ${sp}`);
      this.depth++;
      try {
        const result = fn();
        if (result instanceof Promise) throw new Error("a transaction body must be synchronous");
        this.depth--;
        this.exec(outer ? "COMMIT" : `RELEASE SAVEPOINT ${sp}`);
        return result;
      } catch (e) {
        this.depth--;
        try {
          this.exec(outer ? "ROLLBACK" : `ROLLBACK TO SAVEPOINT ${sp}; RELEASE SAVEPOINT ${sp}`);
        } catch {
          // the connection is gone; the server ends the transaction with it
        }
        throw e;
      }
    };
  }

  pragma(): unknown {
    throw new Error("pragma is SQLite's");
  }

  close(): void {
    endNative(this.client);
  }
}

function toParam(v: unknown): unknown {
  if (v === undefined) return null;
  if (typeof v === "boolean") return v ? 1 : 0;
  return v;
}

/** The database named by databaseUrl (PostgreSQL), else the SQLite file under dataDir; migrated and seeded. */
export function openDatabase(dataDir: string, databaseUrl = ""): DB {
  let db: DB;
  if (databaseUrl) {
    db = new PostgresDB(databaseUrl);
  } else {
    fs.mkdirSync(dataDir, { recursive: true });
    const s = new Database(path.join(dataDir, "carrom.sqlite"));
    s.pragma("journal_mode = WAL");
    // Every commit reaches the disk before it is acknowledged: a power loss must not undo a paid reward.
    s.pragma("synchronous = FULL");
    s.pragma("foreign_keys = ON");
    s.pragma("busy_timeout = 5000");
    db = new SqliteDB(s);
  }
  migrate(db);
  return db;
}

export function migrate(db: DB): void {
  const pg = db.kind === "postgres";
  // Several processes may start on one fresh database: the first migrates, the others wait for it.
  if (pg) db.exec("SELECT pg_advisory_lock(7201)");
  try {
    db.exec(`CREATE TABLE IF NOT EXISTS schema_migrations (
      version ${pg ? "BIGINT" : "INTEGER"} PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)`);
    const applied = new Set(
      (db.prepare("SELECT version FROM schema_migrations").all() as { version: number }[]).map((r) => r.version),
    );
    const fresh = applied.size === 0;
    const record = db.prepare("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)");
    for (const m of migrations) {
      if (applied.has(m.version)) continue;
      db.transaction(() => {
        db.exec(pg ? m.postgres ?? m.sql : m.sql);
        record.run(m.version, m.name, new Date().toISOString());
      })();
      log("DB", `applied migration ${m.version}: ${m.name}`);
    }
    if (fresh) db.transaction(() => seed(db))();
  } finally {
    if (pg) db.exec("SELECT pg_advisory_unlock(7201)");
  }
}
