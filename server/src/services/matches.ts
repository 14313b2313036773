// Money and records of a match: stakes held while it runs, the settlement at its end, the match row.
import type { AppContext } from "../context.js";
import { eloDelta } from "./accounts.js";
import { STAKE_LOCK, type Currency, type Wallet } from "./wallet.js";
import { nowIso } from "./util.js";

export interface StakeHolder {
  userId: string;
  /** The lock holding this player's entry fee; "" when nothing is held. */
  lockId: string;
}

export interface Settlement {
  matchId: string;
  roomCode: string;
  gameMode: string;
  currency: Currency;
  /** Paid to a human winner. */
  reward: number;
  /** The human winner, or null when the bot won or the match was voided. */
  winner: StakeHolder | null;
  /** Humans who lost; their fees are taken. */
  losers: StakeHolder[];
  /** Voided: every held fee goes back, nobody is paid or rated. */
  voided: boolean;
  /** Both seats are people: ratings and the players' records change. */
  rated: boolean;
  details: Record<string, unknown>;
}

export class MatchService {
  private q;
  constructor(private ctx: AppContext) {
    this.q = {
      insert: ctx.db.prepare(`INSERT INTO matches (id, room_code, game_mode, winner_id, loser_id, reward, voided, details, created_at)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET room_code = excluded.room_code, game_mode = excluded.game_mode,
        winner_id = excluded.winner_id, loser_id = excluded.loser_id, reward = excluded.reward, voided = excluded.voided,
        details = excluded.details, created_at = excluded.created_at`),
      elo: ctx.db.prepare("SELECT elo FROM users WHERE id = ?"),
    };
  }

  /** What a player may stake: spendable coins, or gems. */
  balance(userId: string, currency: Currency): number {
    const w = this.ctx.services.wallet.get(userId);
    return currency === "GEMS" ? w.gems : w.spendable;
  }

  /** Holds an entry fee for the match; throws InsufficientFunds when the player cannot cover it. */
  holdStake(userId: string, amount: number, currency: Currency, matchId: string): string {
    if (amount <= 0) return "";
    return this.ctx.services.wallet.lock(userId, amount, currency, STAKE_LOCK, matchId).id;
  }

  releaseStake(lockId: string): void {
    if (lockId) this.ctx.services.wallet.release(lockId);
  }

  /** Settles a finished match in one transaction and returns the wallets of the humans involved. */
  settle(s: Settlement): Map<string, Wallet> {
    const { wallet, accounts } = this.ctx.services;
    const people = [...(s.winner ? [s.winner] : []), ...s.losers];
    this.ctx.db.transaction(() => {
      if (s.voided) {
        for (const p of people) this.releaseStake(p.lockId);
      } else {
        for (const p of people) if (p.lockId) wallet.capture(p.lockId, "match_fee");
        if (s.winner && s.reward > 0) {
          const amounts = s.currency === "GEMS" ? { gems: s.reward } : { coins: s.reward };
          wallet.credit(s.winner.userId, amounts, "match_reward", s.matchId);
        }
        const active = (id: string) => !!accounts.get(id);
        if (s.rated && s.winner && s.losers.length === 1 && active(s.winner.userId) && active(s.losers[0].userId)) {
          const we = (this.q.elo.get(s.winner.userId) as { elo: number } | undefined)?.elo ?? 1000;
          const le = (this.q.elo.get(s.losers[0].userId) as { elo: number } | undefined)?.elo ?? 1000;
          const d = eloDelta(we, le, 1);
          accounts.recordMatch(s.winner.userId, "win", d);
          accounts.recordMatch(s.losers[0].userId, "loss", -d);
        }
      }
      this.q.insert.run(
        s.matchId,
        s.roomCode,
        s.gameMode,
        s.voided ? null : s.winner?.userId ?? null,
        s.voided ? null : s.losers[0]?.userId ?? null,
        s.voided || !s.winner ? 0 : s.reward,
        s.voided ? 1 : 0,
        JSON.stringify(s.details),
        nowIso(),
      );
    })();
    const out = new Map<string, Wallet>();
    for (const p of people) {
      try {
        out.set(p.userId, wallet.get(p.userId));
      } catch {
        // a profile deleted meanwhile has no wallet to report
      }
    }
    return out;
  }
}
