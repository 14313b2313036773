#pragma once
// Frames of the room WebSocket: the first byte is the frame code, the rest its body.
#include <cstdint>
#include <string>
#include <string_view>

namespace carrom {

// Frame codes of the room WebSocket.
namespace RoomFrame {
inline constexpr std::uint8_t JoinRoom = 0x0a;
inline constexpr std::uint8_t Error = 0x0b;
inline constexpr std::uint8_t LeaveRoom = 0x0c;
inline constexpr std::uint8_t RoomData = 0x0d;
inline constexpr std::uint8_t RoomState = 0x0e;
inline constexpr std::uint8_t RoomStatePatch = 0x0f;
inline constexpr std::uint8_t RoomDataBytes = 0x11;
inline constexpr std::uint8_t Ping = 0x12;

// A client message frame: type, then the MessagePack payload when there is one.
std::string BuildRoomData(std::string_view type, std::string_view msgpackPayload);

struct JoinRoomInfo {
    std::string reconnectionToken;
    std::string serializer;
    std::string reflection;
};
bool ParseJoinRoom(std::string_view frame, JoinRoomInfo& out);
bool ParseError(std::string_view frame, int& code, std::string& message);
// ROOM_DATA / ROOM_DATA_BYTES: a numeric type comes back as its decimal text.
bool ParseRoomData(std::string_view frame, std::string& type, std::string_view& payload);
}  // namespace RoomFrame

}  // namespace carrom
