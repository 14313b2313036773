// Synchronised room states. Field order is the wire index the clients decode by: never reorder, only append.
import { ArraySchema, MapSchema, Schema, type } from "@colyseus/schema";

export class PlayerState extends Schema {
  @type("string") id: string = "";
  @type("string") userId: string = "";
  @type("string") username: string = "";
  @type("string") avatarUrl: string = "";
  @type("number") team: number = 0;
  @type("number") score: number = 0;
  @type("boolean") isBot: boolean = false;
  @type("boolean") connected: boolean = true;
  @type("number") elo: number = 1000;
  @type("string") assignedColor: string = "";
  @type("boolean") colorAssigned: boolean = false;
  @type("string") strikerCode: string = "";
  @type("number") level: number = 1;
}

export class PieceState extends Schema {
  @type("string") id: string = "";
  @type("number") x: number = 0;
  @type("number") y: number = 0;
  @type("string") color: string = "white";
  @type("boolean") pocketed: boolean = false;
}

export class StrikerState extends Schema {
  @type("number") x: number = 0;
  @type("number") y: number = 0;
  @type("boolean") inMotion: boolean = false;
}

export class CarromState extends Schema {
  @type({ map: PlayerState }) players = new MapSchema<PlayerState>();
  @type([PieceState]) pieces = new ArraySchema<PieceState>();
  @type(StrikerState) striker = new StrikerState();
  @type("string") currentTurn: string = "";
  @type("string") phase: string = "waiting";
  @type("string") matchType: string = "";
  @type("number") turnTimeLimit: number = 30;
  @type("number") turnTimeRemaining: number = 30;
  @type("string") winnerId: string = "";
  @type("number") reward: number = 0;
  @type("boolean") colorsAssigned: boolean = false;
  @type("string") openingPlayer: string = "";
  @type("boolean") queenPocketed: boolean = false;
  @type("boolean") queenPendingCover: boolean = false;
  @type("string") queenPocketedBy: string = "";
  @type("string") leftBySessionId: string = "";
  @type("string") gameMode: string = "CLASSIC";
  @type("number") targetScore: number = 120;
  @type("boolean") tiebreak: boolean = false;
  @type("boolean") paused: boolean = false;
}

export class MatchmakingState extends Schema {
  @type("number") searching: number = 0;
}

export class PresenceEntry extends Schema {
  @type("string") status: string = "online";
}

export class PresenceRoomState extends Schema {
  @type({ map: PresenceEntry }) users = new MapSchema<PresenceEntry>();
}
