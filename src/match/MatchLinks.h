#pragma once
// The screens around a match that the net manager and the match controller notify: the
// matchmaking screen and the game-over controller. Each claims Instance while it lives; every
// call through an absent instance is skipped.
#include <optional>
#include <string>

namespace carrom {

struct CarromState;

class MatchmakingScreenLink {
public:
    static inline MatchmakingScreenLink* Instance = nullptr;
    virtual ~MatchmakingScreenLink() = default;
    virtual void OnMatchCommitted() {}
    virtual void OnRoomJoined(const std::string& mySessionId, const CarromState* state) {}
    virtual void OnStateChanged(const CarromState& state, const std::string& mySessionId) {}
    virtual void OnMatchAborted(const std::string& reason, const std::optional<std::string>& message) {}
};

class GameOverLink {
public:
    static inline GameOverLink* Instance = nullptr;
    virtual ~GameOverLink() = default;
    virtual void OnNetworkGameOver(const std::string& winnerId, const std::string& mySessionId, int reward,
                                   bool someoneLeft, bool iLeft) {}
    virtual void OnMatchVoided(const std::string& leftBySessionId, const std::string& mySessionId) {}
};

}  // namespace carrom
