// Striker skins: catalogue, ownership, purchase and equip.
import type { AppContext } from "../context.js";
import { HttpError, fail } from "../http/errors.js";
import type { AccountService } from "./accounts.js";
import type { WalletService } from "./wallet.js";
import { bool, nowIso } from "./util.js";

export interface StrikerDto {
  code: string;
  name: string;
  description: string;
  price: number;
  requiredLevel: number;
  sortOrder: number;
  owned: boolean;
  equipped: boolean;
  locked: boolean;
}

interface StrikerRow {
  code: string;
  name: string;
  description: string;
  price: number;
  required_level: number;
  sort_order: number;
  is_default: number;
  owned: number | null;
}

export class StrikerService {
  private q;
  constructor(private ctx: AppContext, private accounts: AccountService, private wallet: WalletService) {
    const db = ctx.db;
    this.q = {
      list: db.prepare(`SELECT s.*, us.code IS NOT NULL AS owned FROM strikers s
        LEFT JOIN user_strikers us ON us.code = s.code AND us.user_id = ? ORDER BY s.sort_order, s.code`),
      get: db.prepare(`SELECT s.*, us.code IS NOT NULL AS owned FROM strikers s
        LEFT JOIN user_strikers us ON us.code = s.code AND us.user_id = ? WHERE s.code = ?`),
      own: db.prepare("INSERT INTO user_strikers (user_id, code, acquired_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
      equip: db.prepare("UPDATE users SET equipped_striker = ? WHERE id = ?"),
    };
  }

  list(userId: string): StrikerDto[] {
    const u = this.accounts.require(userId);
    return (this.q.list.all(userId) as StrikerRow[]).map((s) => {
      const owned = bool(s.owned) || bool(s.is_default);
      return {
        code: s.code,
        name: s.name,
        description: s.description,
        price: s.price,
        requiredLevel: s.required_level,
        sortOrder: s.sort_order,
        owned,
        equipped: owned && u.equipped_striker === s.code,
        locked: !owned && u.level < s.required_level,
      };
    });
  }

  private find(userId: string, code: string): StrikerRow {
    const s = this.q.get.get(userId, code) as StrikerRow | undefined;
    if (!s) throw new HttpError(404, "Unknown striker");
    return s;
  }

  /** Buys a skin with spendable coins; refusals: unknown, already owned, level lock, insufficient_funds. */
  purchase(userId: string, code: string): void {
    this.ctx.db.transaction(() => {
      const u = this.accounts.require(userId);
      const s = this.find(userId, code);
      if (bool(s.owned) || bool(s.is_default)) throw fail(409, "Already owned");
      if (u.level < s.required_level) throw fail(403, `Unlocks at level ${s.required_level}`);
      if (s.price > 0) this.wallet.debit(userId, { coins: s.price }, "striker_purchase", code);
      this.q.own.run(userId, code, nowIso());
    })();
  }

  equip(userId: string, code: string): void {
    this.accounts.require(userId);
    const s = this.find(userId, code);
    if (!bool(s.owned) && !bool(s.is_default)) throw fail(403, "You don't own this striker");
    this.q.equip.run(code, userId);
  }

  /** The skin code a player's striker shows in a match (PlayerState.strikerCode). */
  equippedCode(userId: string): string {
    return this.accounts.get(userId)?.equipped_striker ?? "";
  }
}
