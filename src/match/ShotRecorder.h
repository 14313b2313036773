#pragma once
// ShotRecorder: samples the shooter's board every physics step while a shot runs (moving pieces
// at most 30 times a second, the striker, pocket falls and impact sounds) and builds the shot
// record the opponent's board replays.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "match/ShotReplayData.h"
#include "platform/core/Math.h"

namespace carrom {

class GameObject;
class Rigidbody2D;
class Transform;

class ShotRecorder {
public:
    static constexpr float SAMPLE_INTERVAL = 1.0f / 30.0f;
    static constexpr float MOVING_SPEED_SQR = 0.01f;  // speed of at least 0.1 units/s

    // One mapped piece as the match controller holds it.
    struct Piece {
        const std::string* id = nullptr;
        GameObject* object = nullptr;  // null when missing
        Rigidbody2D* body = nullptr;
    };

    bool IsActive() const { return _active; }
    void Begin();
    // Also remembers where each piece starts, so that one pushed too slowly to be sampled still
    // ends the replay where it came to rest.
    void Begin(std::span<const Piece> pieces);
    // Once per physics step of `step` seconds. `strikerFalling`: the striker has started to fall
    // into a pocket.
    void Tick(std::span<const Piece> pieces, const Transform* strikerTf, const Rigidbody2D* strikerRb,
              bool strikerFalling, float step);
    // Ends every track and the striker's samples where they came to rest, so that a replay ends
    // on the shooter's final board; then the record, or none when nothing at all was sampled.
    std::optional<ShotReplayData> EndAndBuild(std::span<const Piece> pieces, const Transform* strikerTf);
    std::optional<ShotReplayData> EndAndBuild();

private:
    struct Track {
        std::string id;
        std::vector<float> t, x, y;
    };
    void Sample(std::span<const Piece> pieces, const Transform* strikerTf, const Rigidbody2D* strikerRb);
    Track& TrackFor(const std::string& id);

    bool _active = false;
    float _clock = 0;
    float _accumulator = 0;
    std::vector<Track> _tracks;  // in the order pieces started moving
    std::vector<std::pair<std::string, Vector2>> _starts;
    std::vector<float> _strikerT, _strikerX, _strikerY, _strikerSpeed;
    std::vector<float> _pt, _pex, _pey;
    std::vector<std::string> _pid;
    float _strikerPocketT = -1, _strikerPocketX = 0, _strikerPocketY = 0;
    std::vector<float> _st, _sspd;
    std::vector<std::int32_t> _snd;
    std::vector<int> _drainIds;  // reused for every step's drained sounds
    std::vector<float> _drainSpeeds;
};

}  // namespace carrom
