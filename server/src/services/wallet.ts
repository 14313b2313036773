// Wallet of a game profile: coins, gems, locked coins, stake locks and the ledger.
import type { DB } from "../db/database.js";
import { HttpError } from "../http/errors.js";
import { newId, nowIso } from "./util.js";

export type Currency = "COINS" | "GEMS";

export interface Wallet {
  coins: number;
  gems: number;
  lockedCoins: number;
  /** coins − lockedCoins, never below 0. */
  spendable: number;
}

export interface CoinLock {
  id: string;
  userId: string;
  amount: number;
  currency: Currency;
  reason: string;
  ref: string;
}

/** Reason of the locks that hold a match stake; orphaned ones are released at start-up. */
export const STAKE_LOCK = "stake";

export class InsufficientFunds extends HttpError {
  constructor(public needed: number, public have: number, public currency: Currency = "COINS") {
    super(402, "insufficient_funds", { needed, have });
  }
}

export class WalletService {
  private q;
  /**
   * @param holder names the server process whose stakes these are: at start-up it gives back only its own
   * (another process sharing the database still runs its matches).
   */
  constructor(private db: DB, readonly holder = "") {
    // On PostgreSQL several processes move coins at once: a wallet read before a change locks the row.
    const forUpdate = db.kind === "postgres" ? " FOR UPDATE" : "";
    this.q = {
      get: db.prepare("SELECT coins, gems, locked_coins FROM users WHERE id = ?"),
      getForUpdate: db.prepare("SELECT coins, gems, locked_coins FROM users WHERE id = ?" + forUpdate),
      add: db.prepare("UPDATE users SET coins = coins + ?, gems = gems + ?, locked_coins = locked_coins + ? WHERE id = ?"),
      ledger: db.prepare(
        "INSERT INTO wallet_ledger (user_id, coins_delta, gems_delta, locked_delta, reason, ref, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      ),
      insertLock: db.prepare(
        "INSERT INTO coin_locks (id, user_id, amount, currency, reason, ref, created_at, holder) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      ),
      getLock: db.prepare('SELECT id, user_id AS "userId", amount, currency, reason, ref FROM coin_locks WHERE id = ?'),
      // Taken and deleted in one statement: of two processes ending one lock at once, only one gets it.
      takeLock: db.prepare('DELETE FROM coin_locks WHERE id = ? RETURNING id, user_id AS "userId", amount, currency, reason, ref'),
      locksByReason: db.prepare("SELECT id FROM coin_locks WHERE reason = ? AND holder = ?"),
      sumLedger: db.prepare("SELECT COALESCE(SUM(coins_delta), 0) AS s FROM wallet_ledger WHERE user_id = ? AND reason = ?"),
    };
  }

  /** Runs fn in one transaction (nested calls join the outer one). */
  transaction<T>(fn: () => T): T {
    return this.db.transaction(fn)();
  }

  get(userId: string, forUpdate = false): Wallet {
    const r = (forUpdate ? this.q.getForUpdate : this.q.get).get(userId) as { coins: number; gems: number; locked_coins: number } | undefined;
    if (!r) throw new HttpError(404, "Not registered");
    return { coins: r.coins, gems: r.gems, lockedCoins: r.locked_coins, spendable: Math.max(0, r.coins - r.locked_coins) };
  }

  private apply(userId: string, coins: number, gems: number, locked: number, reason: string, ref: string): Wallet {
    this.q.add.run(coins, gems, locked, userId);
    this.q.ledger.run(userId, coins, gems, locked, reason, ref, nowIso());
    return this.get(userId);
  }

  /** Adds coins and/or gems (amounts ≥ 0). */
  credit(userId: string, amounts: { coins?: number; gems?: number }, reason: string, ref = ""): Wallet {
    const coins = Math.trunc(amounts.coins ?? 0);
    const gems = Math.trunc(amounts.gems ?? 0);
    if (coins < 0 || gems < 0) throw new Error("credit of a negative amount");
    return this.transaction(() => {
      this.get(userId, true);
      return this.apply(userId, coins, gems, 0, reason, ref);
    });
  }

  /** Takes spendable coins and/or gems; throws InsufficientFunds (needed, have) when short. */
  debit(userId: string, amounts: { coins?: number; gems?: number }, reason: string, ref = ""): Wallet {
    const coins = Math.trunc(amounts.coins ?? 0);
    const gems = Math.trunc(amounts.gems ?? 0);
    if (coins < 0 || gems < 0) throw new Error("debit of a negative amount");
    return this.transaction(() => {
      const w = this.get(userId, true);
      if (w.spendable < coins) throw new InsufficientFunds(coins, w.spendable, "COINS");
      if (w.gems < gems) throw new InsufficientFunds(gems, w.gems, "GEMS");
      return this.apply(userId, -coins, -gems, 0, reason, ref);
    });
  }

  /**
   * Holds an amount back: coins move into lockedCoins (still counted in coins), gems are taken at once and
   * kept in the lock. Throws InsufficientFunds when the spendable balance is short.
   */
  lock(userId: string, amount: number, currency: Currency, reason: string, ref = ""): CoinLock {
    amount = Math.trunc(amount);
    if (amount < 0) throw new Error("lock of a negative amount");
    return this.transaction(() => {
      const w = this.get(userId, true);
      const have = currency === "GEMS" ? w.gems : w.spendable;
      if (have < amount) throw new InsufficientFunds(amount, have, currency);
      const id = newId();
      this.q.insertLock.run(id, userId, amount, currency, reason, ref, nowIso(), this.holder);
      if (currency === "GEMS") this.apply(userId, 0, -amount, 0, `lock:${reason}`, ref);
      else this.apply(userId, 0, 0, amount, `lock:${reason}`, ref);
      return { id, userId, amount, currency, reason, ref };
    });
  }

  getLock(lockId: string): CoinLock | undefined {
    return this.q.getLock.get(lockId) as CoinLock | undefined;
  }

  /** Gives a held amount back to the spendable balance. False when the lock no longer exists. */
  release(lockId: string): boolean {
    return this.transaction(() => {
      const l = this.q.takeLock.get(lockId) as CoinLock | undefined;
      if (!l) return false;
      if (l.currency === "GEMS") this.apply(l.userId, 0, l.amount, 0, `release:${l.reason}`, l.ref);
      else this.apply(l.userId, 0, 0, -l.amount, `release:${l.reason}`, l.ref);
      return true;
    });
  }

  /** Spends a held amount for good (an entry fee paid, a withdrawal paid out). False when the lock is gone. */
  capture(lockId: string, reason?: string): boolean {
    return this.transaction(() => {
      const l = this.q.takeLock.get(lockId) as CoinLock | undefined;
      if (!l) return false;
      if (l.currency === "COINS") this.apply(l.userId, -l.amount, 0, -l.amount, reason ?? `capture:${l.reason}`, l.ref);
      else this.q.ledger.run(l.userId, 0, 0, 0, reason ?? `capture:${l.reason}`, l.ref, nowIso());
      return true;
    });
  }

  /** Releases every lock of this process with this reason (used at start-up for stakes of rooms that no longer exist). */
  releaseAll(reason: string): number {
    const ids = (this.q.locksByReason.all(reason, this.holder) as { id: string }[]).map((r) => r.id);
    for (const id of ids) this.release(id);
    return ids.length;
  }

  /** Total coins a user received with a ledger reason. */
  totalCredited(userId: string, reason: string): number {
    return (this.q.sumLedger.get(userId, reason) as { s: number }).s;
  }
}
