// Extension point of the room server: define the Colyseus rooms on the shared HTTP server.
import type { Server } from "@colyseus/core";
import type { AppContext } from "../context.js";
import { MATCH_ROOM, RoomHub } from "./hub.js";
import { loadRoomSettings } from "./settings.js";
import { matchmakingRoom } from "./MatchmakingRoom.js";
import { matchRoom } from "./MatchRoom.js";
import { presenceRoom } from "./PresenceRoom.js";

/**
 * Called once by startServer after the Colyseus Server is attached to the HTTP server and before it
 * listens. The room settings come from the environment (see settings.ts).
 */
export function registerRooms(gameServer: Server, ctx: AppContext): void {
  const hub = new RoomHub(ctx, loadRoomSettings());
  gameServer.define("matchmaking_room", matchmakingRoom(hub));
  gameServer.define(MATCH_ROOM, matchRoom(hub, "match"));
  gameServer.define("bot_room", matchRoom(hub, "bot"));
  gameServer.define("lobby_presence", presenceRoom(hub));
}
