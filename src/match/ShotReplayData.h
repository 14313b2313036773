#pragma once
// The recorded shot sent as "shot_replay" and received as "opponent_shot_replay".
// Times are seconds since the shooter's launch, in physics-step time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/MsgPack.h"

namespace carrom {

struct ShotReplayData {
    std::vector<std::string> pieceIds;  // one per piece that moved, in the recorder's order
    std::vector<std::int32_t> trackStart;
    std::vector<std::int32_t> trackLen;
    std::vector<float> trackT, trackX, trackY;  // every piece's samples, piece after piece
    std::vector<float> strikerT, strikerX, strikerY, strikerSpeed;
    std::vector<float> pt;         // pocket events: time
    std::vector<std::string> pid;  // piece identifier
    std::vector<float> pex, pey;   // where the piece started to fall
    float strikerPocketT = -1;     // -1: the striker did not fall
    float strikerPocketX = 0;
    float strikerPocketY = 0;
    std::vector<float> st;          // impact sounds: time
    std::vector<std::int32_t> snd;  // sound number
    std::vector<float> sspd;        // impact speed
    float duration = 0;

    MsgPackMap ToPayload() const;
    static ShotReplayData FromPayload(const MsgPackValue& payload);
};

}  // namespace carrom
