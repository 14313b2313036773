#pragma once
// ShotPlayer: plays a recorded shot back on the watcher's board at real time: the moving pieces
// along their tracks, the striker, the pocket falls at their moments and the impact sounds.
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "match/ShotReplayData.h"
#include "platform/core/Object.h"

namespace carrom {

class GameObject;

class ShotPlayer {
public:
    // What the replay asks of its board.
    struct Host {
        std::function<GameObject*(const std::string& id)> piece;  // mapped object, or null
        std::function<void(const std::string& id, float x, float y)> piecePocketed;
        std::function<void(float x, float y)> strikerPocketed;
    };
    // Coordinates beyond this are no board position.
    static constexpr float MaxCoordinate = 50;

    // Empty when the record can be played; otherwise what is wrong with it.
    static std::string Problem(const ShotReplayData& record);
    // Value of a sampled track at time t (the first value before, the last after, linear between).
    static float ValueAt(std::span<const float> times, std::span<const float> values, float t);

    bool IsActive() const { return _active; }
    // Active only for a record with a positive duration.
    void Begin(ShotReplayData record, Host host);
    // One frame of `dt` seconds; false once the replay is over.
    bool Render(float dt, GameObject* striker);
    void End();
    float Clock() const { return _clock; }
    const ShotReplayData& Record() const { return _record; }

private:
    void PlaceFor(float t, GameObject* striker);
    void UpdateRollingSound(float t);
    float StrikerSpeedAt(float t) const;

    ShotReplayData _record;
    Host _host;
    bool _active = false;
    float _clock = 0;
    size_t _nextPocket = 0;
    size_t _nextSound = 0;
    bool _strikerPocketFired = false;
    bool _rolling = false;
    std::unordered_map<std::string, size_t> _trackOf;  // piece id -> index in the record
};

}  // namespace carrom
