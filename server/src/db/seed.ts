// Seed data of a fresh database: the room catalogue, the striker catalogue and the app configuration.
import type { DB } from "./database.js";

interface RoomSeed {
  code: string;
  name: string;
  entryFee: number;
  houseCutPercent: number;
  currency: "COINS" | "GEMS";
  minElo: number;
  paid: boolean;
  botEnabled: boolean;
  botPaid: boolean;
  gameMode: "CLASSIC" | "POINTS";
  targetScore: number;
}

/** Rewards are the pot of two entry fees less the house cut, in the fee's currency. */
export const seedRooms: RoomSeed[] = [
  { code: "FREE", name: "Practice Table", entryFee: 0, houseCutPercent: 0, currency: "COINS", minElo: 0, paid: false, botEnabled: true, botPaid: false, gameMode: "CLASSIC", targetScore: 0 },
  { code: "BRONZE", name: "Bronze Table", entryFee: 100, houseCutPercent: 10, currency: "COINS", minElo: 0, paid: true, botEnabled: true, botPaid: true, gameMode: "CLASSIC", targetScore: 0 },
  { code: "SILVER", name: "Silver Table", entryFee: 500, houseCutPercent: 10, currency: "COINS", minElo: 1100, paid: true, botEnabled: true, botPaid: true, gameMode: "CLASSIC", targetScore: 0 },
  { code: "GOLD", name: "Gold Table", entryFee: 2500, houseCutPercent: 8, currency: "COINS", minElo: 1300, paid: true, botEnabled: false, botPaid: false, gameMode: "CLASSIC", targetScore: 0 },
  { code: "POINTS", name: "Points Rush", entryFee: 250, houseCutPercent: 10, currency: "COINS", minElo: 0, paid: true, botEnabled: true, botPaid: true, gameMode: "POINTS", targetScore: 120 },
  { code: "GEMS", name: "Gem Arena", entryFee: 10, houseCutPercent: 10, currency: "GEMS", minElo: 1000, paid: true, botEnabled: false, botPaid: false, gameMode: "CLASSIC", targetScore: 0 },
];

export const seedStrikers = [
  { code: "classic", name: "Classic", description: "The standard wooden striker.", price: 0, requiredLevel: 1, isDefault: true },
  { code: "ocean", name: "Ocean", description: "Deep blue with a wave ring.", price: 200, requiredLevel: 1, isDefault: false },
  { code: "ember", name: "Ember", description: "Glowing orange embers.", price: 500, requiredLevel: 2, isDefault: false },
  { code: "jade", name: "Jade", description: "Polished green jade.", price: 1000, requiredLevel: 3, isDefault: false },
  { code: "royal", name: "Royal", description: "Gold rim on royal purple.", price: 2500, requiredLevel: 5, isDefault: false },
  { code: "galaxy", name: "Galaxy", description: "A spiral of stars.", price: 5000, requiredLevel: 8, isDefault: false },
  { code: "phantom", name: "Phantom", description: "Smoky black glass.", price: 10000, requiredLevel: 10, isDefault: false },
];

export function roomReward(entryFee: number, houseCutPercent: number, paid: boolean): number {
  if (!paid) return 0;
  const pot = entryFee * 2;
  return pot - Math.round((pot * houseCutPercent) / 100);
}

export function seed(db: DB): void {
  const room = db.prepare(`INSERT INTO room_types
    (code, name, entry_fee, house_cut_percent, reward, currency, min_elo, paid, bot_enabled, bot_paid, sort_order, game_mode, target_score)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`);
  seedRooms.forEach((r, i) =>
    room.run(r.code, r.name, r.entryFee, r.houseCutPercent, roomReward(r.entryFee, r.houseCutPercent, r.paid), r.currency,
      r.minElo, r.paid ? 1 : 0, r.botEnabled ? 1 : 0, r.botPaid ? 1 : 0, (i + 1) * 10, r.gameMode, r.targetScore),
  );
  const striker = db.prepare(`INSERT INTO strikers (code, name, description, price, required_level, sort_order, is_default)
    VALUES (?, ?, ?, ?, ?, ?, ?)`);
  seedStrikers.forEach((s, i) =>
    striker.run(s.code, s.name, s.description, s.price, s.requiredLevel, (i + 1) * 10, s.isDefault ? 1 : 0),
  );
  db.prepare(`INSERT INTO app_config (id, min_version, store_url, apk_url, apk_size_bytes, apk_sha256, maintenance_mode, maintenance_message, updated_at)
    VALUES (1, '0.1.0', '', '', 0, '', 0, '', ?)`).run(new Date().toISOString());
}
