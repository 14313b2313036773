#pragma once
// The matchmaking screen, "MatchmakingScene": the wait for an opponent before the board.

namespace carrom {

inline constexpr const char* MatchmakingSceneName = "MatchmakingScene";
void RegisterMatchmakingScene();

}  // namespace carrom
