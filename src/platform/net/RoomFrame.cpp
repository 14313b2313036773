/*
 * Builds and parses the frames that RoomBase exchanges over its socket; the parsers take the whole
 * frame, code byte included, and return false when a part they need cannot be read.
 */
#include "platform/net/RoomFrame.h"

#include "platform/net/SchemaWire.h"

namespace carrom {

std::string RoomFrame::BuildRoomData(std::string_view type, std::string_view msgpackPayload) {
    std::string frame(1, static_cast<char>(RoomData));
    WriteString(frame, type);
    frame.append(msgpackPayload);
    return frame;
}

bool RoomFrame::ParseJoinRoom(std::string_view frame, JoinRoomInfo& out) {
    ByteReader r(frame);
    std::uint8_t code, len;
    if (!r.U8(code) || !r.U8(len) || !r.Bytes(len, out.reconnectionToken)) return false;
    if (!r.U8(len) || !r.Bytes(len, out.serializer)) return false;
    out.reflection.clear();
    // An answer may end after the serializer name; the reflection then stays empty.
    if (r.AtEnd()) return true;
    std::int32_t size;
    if (!r.Index(size) || !r.Bytes(static_cast<size_t>(size), out.reflection)) return false;
    // Optional tagged sections follow; none of them concerns us.
    while (!r.AtEnd()) {
        std::uint8_t tag;
        std::int32_t n;
        if (!r.U8(tag) || !r.Index(n) || !r.Skip(static_cast<size_t>(n))) return false;
    }
    return true;
}

bool RoomFrame::ParseError(std::string_view frame, int& code, std::string& message) {
    ByteReader r(frame);
    r.Skip(1);
    WireValue v;
    if (!r.Number(v)) return false;
    // Stored before the message is read, so `code` may have changed even when the result is false.
    code = static_cast<int>(v.i64);
    message.clear();
    return r.AtEnd() || r.String(message);
}

bool RoomFrame::ParseRoomData(std::string_view frame, std::string& type, std::string_view& payload) {
    ByteReader r(frame);
    r.Skip(1);
    if (r.AtEnd()) return false;
    std::uint8_t p = r.Peek();
    // These are the MessagePack string markers: fixstr, then str 8, 16 and 32. Other bytes are
    // read as a number, so 0x07 gives the type "7".
    bool isString = (p >= 0xa0 && p <= 0xbf) || p == 0xd9 || p == 0xda || p == 0xdb;
    if (isString) {
        if (!r.String(type)) return false;
    } else {
        WireValue v;
        if (!r.Number(v)) return false;
        type = std::to_string(v.i64);
    }
    // A view into `frame`, valid only while the frame's bytes are.
    payload = frame.substr(r.Position());
    return true;
}

}  // namespace carrom
