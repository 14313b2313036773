// Room state bytes: a full state, then the input as a patch of it, and the input as a full state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "match/CarromState.h"
#include "match/PresenceRoomState.h"
#include "platform/net/SchemaDecoder.h"
#include "platform/net/SchemaJson.h"
#include "platform/net/SchemaWire.h"

using namespace carrom;

namespace {
// players 1, pieces 2 with pieces 3..21, striker 22; one player "a" as 23.
std::string BaseState() {
    std::string s("\x80\x01\x81\x02\x82\x16", 6);
    s += std::string("\xff\x02", 2);
    for (int i = 0; i < 19; ++i) s += std::string{'\x80', char(i), char(3 + i)};
    for (int i = 0; i < 19; ++i) {
        s += std::string{'\xff', char(3 + i), '\x80'};
        WriteString(s, "piece_" + std::to_string(i));
        s += '\x81';
        WriteNumber(s, i * 0.25);
    }
    s += std::string("\xff\x01\x80\x00", 4);
    WriteString(s, "a");
    s += std::string("\x17\xff\x17\x82", 4);
    WriteString(s, "Ann");
    return s;
}

template <typename S>
void Exercise(std::string_view input, const std::string& base) {
    S state;
    SchemaDecoder decoder(SchemaOf<S>(), &state);
    decoder.Apply(base);
    decoder.Apply(input);
    decoder.Apply(input);  // the same bytes again: references now exist
    (void)SchemaToJson(state).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    S copy = state;  // deep copy of whatever shape the input left
    decoder.Reset();
    decoder.Apply(input);
    (void)SchemaToJson(copy).size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string base = BaseState();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Exercise<CarromState>(input, base);
    Exercise<PresenceRoomState>(input, std::string());
    return 0;
}
