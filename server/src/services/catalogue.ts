// The room catalogue (stake rooms) and the RoomDto record.
import type { DB } from "../db/database.js";
import { bool } from "./util.js";

export interface RoomDto {
  code: string;
  name: string;
  entryFee: number;
  houseCutPercent: number;
  pot: number;
  houseCut: number;
  reward: number;
  currency: string;
  minElo: number;
  paid: boolean;
  botEnabled: boolean;
  botPaid: boolean;
  sortOrder: number;
  gameMode: string;
  targetScore: number;
}

interface RoomRow {
  code: string;
  name: string;
  entry_fee: number;
  house_cut_percent: number;
  reward: number;
  currency: string;
  min_elo: number;
  paid: number;
  bot_enabled: number;
  bot_paid: number;
  sort_order: number;
  game_mode: string;
  target_score: number;
}

function toDto(r: RoomRow): RoomDto {
  const pot = bool(r.paid) ? r.entry_fee * 2 : 0;
  return {
    code: r.code,
    name: r.name,
    entryFee: r.entry_fee,
    houseCutPercent: r.house_cut_percent,
    pot,
    houseCut: pot - r.reward > 0 ? pot - r.reward : 0,
    reward: r.reward,
    currency: r.currency,
    minElo: r.min_elo,
    paid: bool(r.paid),
    botEnabled: bool(r.bot_enabled),
    botPaid: bool(r.bot_paid),
    sortOrder: r.sort_order,
    gameMode: r.game_mode,
    targetScore: r.target_score,
  };
}

export class RoomCatalogue {
  private q;
  constructor(db: DB) {
    this.q = {
      list: db.prepare("SELECT * FROM room_types WHERE active = 1 ORDER BY sort_order, code"),
      get: db.prepare("SELECT * FROM room_types WHERE code = ? AND active = 1"),
    };
  }

  list(): RoomDto[] {
    return (this.q.list.all() as RoomRow[]).map(toDto);
  }

  /** The active room type with this code (the matchmaking "roomCode"), or undefined. */
  get(code: string): RoomDto | undefined {
    const r = this.q.get.get(code) as RoomRow | undefined;
    return r ? toDto(r) : undefined;
  }
}
