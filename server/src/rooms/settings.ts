// Timers and names of the room server, from the environment with defaults (tests shorten the timers).
//
// | Variable                  | Default | Meaning                                                        |
// |---------------------------|---------|----------------------------------------------------------------|
// | TURN_SECONDS              | 30      | time allowed per turn                                          |
// | RECONNECT_SECONDS         | 30      | how long a dropped player's seat is held                       |
// | MATCHMAKING_BOT_WAIT_MS   | 15000   | a lone searcher in a bot-enabled room gets the bot after this  |
// | MATCH_JOIN_WAIT_MS        | 30000   | a paired player who does not join the match room by then aborts it |
// | SHOT_TIMEOUT_MS           | 20000   | a strike with no shot report by then loses the turn            |
// | BOT_THINK_MS              | 1500    | pause before each bot strike                                   |
// | BOT_FIRST_SHOT_WAIT_MS    | 10000   | longest wait for the human's board report before the bot opens |
// | REMATCH_TIMEOUT_MS        | 12000   | life of a rematch offer                                        |
// | CHALLENGE_TIMEOUT_MS      | 30000   | life of a friend challenge                                     |
// | POST_MATCH_LINGER_MS      | 60000   | a finished match room closes after this                        |
// | MAINTENANCE_KICK_DELAY_MS | 1000    | rooms close this long after the "maintenance" notice            |
// | BOT_NAME                  | Carrom Bot | the bot seat's display name                                 |
// | DEFAULT_ROOM_CODE         | (first free room) | stake room of a search without a room code and of bot rooms |
// | MAX_OPEN_ROOMS_PER_ACCOUNT | 3      | unfinished bot rooms one account may have open                 |
// | MIN_TURNS_FOR_RATED       | 10      | turns a forfeited match needs to be rated and count as played  |
// | MAX_DROPS_PER_MATCH       | 3       | drops of one player that pause the match; later ones do not    |
// | MAX_PAUSE_SECONDS_PER_MATCH | 60    | pause time one player's drops may take in a match              |
// | MAX_CLIENT_BACKLOG_BYTES  | 4194304 | bytes queued for a client that is not reading before it is cut off |
// | MAX_OPEN_ROOMS_PER_ADDRESS | 20     | unfinished bot rooms opened from one address                   |

export interface RoomSettings {
  turnSeconds: number;
  reconnectSeconds: number;
  botWaitMs: number;
  joinWaitMs: number;
  shotTimeoutMs: number;
  botThinkMs: number;
  botFirstShotWaitMs: number;
  rematchTimeoutMs: number;
  challengeTimeoutMs: number;
  postMatchLingerMs: number;
  maintenanceKickDelayMs: number;
  botName: string;
  defaultRoomCode: string;
  maxOpenRoomsPerAccount: number;
  maxOpenRoomsPerAddress: number;
  maxDropsPerMatch: number;
  minTurnsForRated: number;
  maxPauseSecondsPerMatch: number;
  maxClientBacklogBytes: number;
}

export const defaultRoomSettings: RoomSettings = {
  turnSeconds: 30,
  reconnectSeconds: 30,
  botWaitMs: 15000,
  joinWaitMs: 30000,
  shotTimeoutMs: 20000,
  botThinkMs: 1500,
  botFirstShotWaitMs: 10000,
  rematchTimeoutMs: 12000,
  challengeTimeoutMs: 30000,
  postMatchLingerMs: 60000,
  maintenanceKickDelayMs: 1000,
  botName: "Carrom Bot",
  defaultRoomCode: "",
  maxOpenRoomsPerAccount: 3,
  maxOpenRoomsPerAddress: 20,
  maxDropsPerMatch: 3,
  minTurnsForRated: 10,
  maxPauseSecondsPerMatch: 60,
  maxClientBacklogBytes: 4 * 1024 * 1024,
};

const numeric: Record<string, keyof RoomSettings> = {
  TURN_SECONDS: "turnSeconds",
  RECONNECT_SECONDS: "reconnectSeconds",
  MATCHMAKING_BOT_WAIT_MS: "botWaitMs",
  MATCH_JOIN_WAIT_MS: "joinWaitMs",
  SHOT_TIMEOUT_MS: "shotTimeoutMs",
  BOT_THINK_MS: "botThinkMs",
  BOT_FIRST_SHOT_WAIT_MS: "botFirstShotWaitMs",
  REMATCH_TIMEOUT_MS: "rematchTimeoutMs",
  CHALLENGE_TIMEOUT_MS: "challengeTimeoutMs",
  POST_MATCH_LINGER_MS: "postMatchLingerMs",
  MAINTENANCE_KICK_DELAY_MS: "maintenanceKickDelayMs",
  MAX_OPEN_ROOMS_PER_ACCOUNT: "maxOpenRoomsPerAccount",
  MAX_OPEN_ROOMS_PER_ADDRESS: "maxOpenRoomsPerAddress",
  MAX_DROPS_PER_MATCH: "maxDropsPerMatch",
  MIN_TURNS_FOR_RATED: "minTurnsForRated",
  MAX_PAUSE_SECONDS_PER_MATCH: "maxPauseSecondsPerMatch",
  MAX_CLIENT_BACKLOG_BYTES: "maxClientBacklogBytes",
};

export function loadRoomSettings(env: NodeJS.ProcessEnv = process.env): RoomSettings {
  const s: RoomSettings = { ...defaultRoomSettings };
  for (const [key, field] of Object.entries(numeric)) {
    const v = env[key];
    if (v === undefined || v.trim() === "") continue;
    const n = Number(v);
    if (!Number.isFinite(n) || n < 0) throw new Error(`setting ${key} is not a number of at least 0`);
    (s as unknown as Record<string, number>)[field] = n;
  }
  if (env.BOT_NAME) s.botName = env.BOT_NAME;
  if (env.DEFAULT_ROOM_CODE) s.defaultRoomCode = env.DEFAULT_ROOM_CODE;
  return s;
}
