// Extension point of the room server: define the Colyseus rooms on the shared HTTP server.
import type { Server } from "@colyseus/core";
import type { AppContext } from "../context.js";

/**
 * Called once by startServer after the Colyseus Server is attached to the HTTP server and before it
 * listens. Room types are defined here (gameServer.define(name, RoomClass)); rooms reach accounts,
 * wallets, friends and the token check through ctx (ctx.verifyAccessToken, ctx.services.*).
 */
export function registerRooms(gameServer: Server, ctx: AppContext): void {
  void gameServer;
  void ctx;
}
