// Room WebSocket frames as the client reads them: join answers with their type
// reflection, errors, messages with MessagePack payloads, state frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "match/CarromState.h"
#include "match/MatchMessages.h"
#include "platform/net/MsgPack.h"
#include "platform/net/RoomFrame.h"
#include "platform/net/SchemaDecoder.h"
#include "platform/net/SchemaReflection.h"

using namespace carrom;

// The same bytes go to every parser in turn, whatever kind of frame they resemble, and a refusal
// by one does not stop the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view frame(reinterpret_cast<const char*>(data), size);
    // Needed for substr(1) below, which throws on an empty view; a one-byte frame just leaves an
    // empty rest.
    if (frame.empty()) return 0;
    RoomFrame::JoinRoomInfo join;
    if (RoomFrame::ParseJoinRoom(frame, join))
        (void)CheckReflection(join.reflection, SchemaOf<CarromState>());
    int code;
    std::string message;
    (void)RoomFrame::ParseError(frame, code, message);
    std::string type;
    std::string_view payload;
    if (RoomFrame::ParseRoomData(frame, type, payload)) {
        if (auto value = MsgPackValue::Parse(payload)) {
            (void)OpponentShotReplayMsg::FromPayload(*value);
            (void)RematchOfferedMsg::FromPayload(*value);
        }
    }
    // A new state and decoder for each input keep runs independent, so one input alone reproduces
    // a result.
    CarromState state;
    SchemaDecoder decoder(SchemaOf<CarromState>(), &state);
    decoder.Apply(frame.substr(1));
    return 0;
}
