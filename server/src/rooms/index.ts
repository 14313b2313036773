// Extension point of the room server: define the Colyseus rooms on the shared HTTP server.
import { matchMaker, type Server } from "@colyseus/core";
import type { AppContext } from "../context.js";
import { MATCH_ROOM, RoomHub } from "./hub.js";
import { loadRoomSettings } from "./settings.js";
import { PROCESS_OPTION, matchmakingRoom } from "./MatchmakingRoom.js";
import { matchRoom } from "./MatchRoom.js";
import { presenceRoom } from "./PresenceRoom.js";

/**
 * Called once by startServer after the Colyseus Server is attached to the HTTP server and before it
 * listens. The room settings come from the environment (see settings.ts).
 */
export function registerRooms(gameServer: Server, ctx: AppContext): void {
  const hub = new RoomHub(ctx, loadRoomSettings());
  reconnectGate = (roomId, options, authToken) => hub.checkReconnection(roomId, options?.reconnectionToken, authToken);
  remoteReconnectGate = (roomId, options, authToken) => hub.checkReconnectionAnywhere(roomId, options?.reconnectionToken, authToken);
  guardReconnectCalls();
  // Each process searches in its own matchmaking room; the rooms share one queue (searchQueue.ts).
  gameServer.define("matchmaking_room", matchmakingRoom(hub)).filterBy([PROCESS_OPTION]);
  gameServer.define(MATCH_ROOM, matchRoom(hub, "match"));
  gameServer.define("bot_room", matchRoom(hub, "bot"));
  gameServer.define("lobby_presence", presenceRoom(hub));
}

/**
 * Opens this process's matchmaking room once the server listens: a burst of first searches then finds it,
 * instead of racing to create it.
 */
export async function openStandingRooms(): Promise<void> {
  await matchMaker.createRoom("matchmaking_room", { [PROCESS_OPTION]: matchMaker.processId });
}

type Gate = (roomId: string, options: Record<string, unknown> | undefined, authToken: unknown) => void;
let reconnectGate: Gate | null = null;
let remoteReconnectGate: ((...a: Parameters<Gate>) => Promise<void>) | null = null;
let guarded = false;

/**
 * The framework's "reconnect" call hands out the seat of a reconnection token (and closes a live
 * connection holding it) without asking the room: check the caller first.
 */
function guardReconnectCalls(): void {
  if (guarded) return;
  guarded = true;
  const controller = matchMaker.controller;
  const invoke = controller.invokeMethod.bind(controller);
  controller.invokeMethod = async (method, roomName, clientOptions = {}, authOptions) => {
    if (method === "reconnect") await remoteReconnectGate?.(roomName, clientOptions, authOptions?.token);
    return invoke(method, roomName, clientOptions, authOptions);
  };
}

/** The same check on the WebSocket: a connection carrying a reconnection token must prove the seat's account. */
export function checkReconnectUpgrade(url: string, authToken: unknown): Response | undefined {
  const u = new URL(url, "http://server");
  const token = u.searchParams.get("reconnectionToken");
  const roomId = /\/[a-zA-Z0-9_-]+\/([a-zA-Z0-9_-]+)$/.exec(u.pathname)?.[1];
  if (!token || !roomId || !reconnectGate) return undefined;
  try {
    reconnectGate(roomId, { reconnectionToken: token }, authToken);
    return undefined;
  } catch (e) {
    return new Response(JSON.stringify({ error: (e as Error).message }), { status: 401, headers: { "content-type": "application/json" } });
  }
}
