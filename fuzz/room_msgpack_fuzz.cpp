// Incoming MessagePack payloads read into every message record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "match/MatchMessages.h"
#include "platform/net/MsgPack.h"

using namespace carrom;

// Reads the input twice: first straight through the low-level reader, then as a parsed value
// handed to each record type. No record is chosen by message type, so each must cope with fields
// meant for another.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The reader on unchecked bytes: every read stays within them.
    MsgPackReader raw(bytes);
    std::vector<float> floats;
    std::vector<std::string> texts;
    while (!raw.AtEnd()) {
        std::uint32_t n;
        // Only the header is taken and its count is dropped, so the contents are met as further
        // items on the next passes.
        if (raw.Map(n) || raw.Array(n)) continue;
        // Anything that is not a map or array header must read as a list of floats followed by a
        // list of texts; the first failure ends the loop.
        if (!raw.ReadFloats(floats) || !raw.ReadTexts(texts)) break;
    }
    auto value = MsgPackValue::Parse(bytes);
    if (!value) return 0;
    const MsgPackValue& p = *value;
    (void)p.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)StrikeVisualMsg::FromPayload(p);
    (void)OpponentShotReplayMsg::FromPayload(p);
    (void)SimResultMsg::FromPayload(p);
    (void)OpponentPosMsg::FromPayload(p);
    (void)OpponentAimMsg::FromPayload(p);
    (void)InvalidStrikeReason(p);
    (void)ChatMessageMsg::FromPayload(p);
    (void)WalletMsg::FromPayload(p);
    (void)FoulMsg::FromPayload(p);
    (void)TurnTimeoutMsg::FromPayload(p);
    (void)OpponentDisconnectedMsg::FromPayload(p).CountdownSeconds();
    (void)MatchAbortedMsg::FromPayload(p);
    (void)RematchOfferedMsg::FromPayload(p);
    (void)RematchWaitingMsg::FromPayload(p);
    (void)RematchGoMsg::FromPayload(p);
    (void)RematchInfoMsg::FromPayload(p, "declined");
    (void)MatchFoundMsg::FromPayload(p);
    (void)SearchErrorMsg::FromPayload(p);
    // Reads list items one by one as maps, a path that goes through no record type.
    for (const auto& item : p.MapList("piecePositions")) (void)item.Float("x");
    return 0;
}
