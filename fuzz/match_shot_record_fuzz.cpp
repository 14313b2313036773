// A received shot record: decoded, checked, and when playable replayed on a board without pieces.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "match/MatchMessages.h"
#include "match/ShotPlayer.h"
#include "platform/net/MsgPack.h"

using namespace carrom;

// The input must pass two gates, parsing and then Problem, before the player sees it; anything
// turned away ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = MsgPackValue::Parse(bytes);
    if (!value) return 0;
    ShotReplayData record = OpponentShotReplayMsg::FromPayload(*value);
    if (!ShotPlayer::Problem(record).empty()) return 0;
    (void)ShotPlayer::ValueAt(record.strikerT, record.strikerX, record.duration / 2);
    ShotPlayer player;
    ShotPlayer::Host host;
    host.piece = [](const std::string&) { return nullptr; };
    host.piecePocketed = [](const std::string&, float, float) {};
    host.strikerPocketed = [](float, float) {};
    player.Begin(record, host);
    // Sixty frames of a fiftieth each cover 1.2 times the duration, so playback is carried past
    // its end: a 4 s record gets steps of 0.08 s up to 4.8 s. The frame limit also bounds the
    // loop.
    float dt = record.duration / 50;
    for (int frame = 0; frame < 60 && player.Render(dt, nullptr); ++frame) {
    }
    return 0;
}
