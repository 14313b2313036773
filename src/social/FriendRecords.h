#pragma once
// Records of the game server's friends API, read as plain JSON records (missing keys keep
// their defaults, unknown keys are ignored).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Json.h"

namespace carrom {

struct FriendDto {
    std::string id;  // the user id, also the key of the presence room's entries
    std::string username;
    std::string avatarUrl;
    std::int32_t level = 0;
    std::int32_t elo = 0;
    std::int32_t coins = 0;
};
CARROM_JSON_RECORD(FriendDto, id, username, avatarUrl, level, elo, coins)

struct FriendsListResponse {
    std::string friendCode;  // the player's own code
    std::vector<FriendDto> friends;
    std::int32_t pendingIncomingCount = 0;
};
CARROM_JSON_RECORD(FriendsListResponse, friendCode, friends, pendingIncomingCount)

struct FriendRequestDto {
    std::string requestId;
    FriendDto from;        // the sender
    bool hasFrom = false;  // `from` was in the answer
};
inline void to_json(nlohmann::json& j, const FriendRequestDto& r) {
    j = nlohmann::json{{"requestId", r.requestId}, {"from", r.from}};
}
inline void from_json(const nlohmann::json& j, FriendRequestDto& r) {
    if (!j.is_object()) json_detail::ThrowNotAnObject(j);
    json_detail::ReadField(j, "requestId", r.requestId);
    auto from = j.find("from");
    r.hasFrom = from != j.end() && from->is_object();
    if (r.hasFrom) from->get_to(r.from);
}

struct FriendRequestsResponse {
    std::vector<FriendRequestDto> requests;
};
CARROM_JSON_RECORD(FriendRequestsResponse, requests)

// Sent requests: the client counts them but reads none of their fields.
struct SentRequestDto {};
inline void to_json(nlohmann::json& j, const SentRequestDto&) {
    j = nlohmann::json::object();
}
inline void from_json(const nlohmann::json&, SentRequestDto&) {}

struct SentRequestsResponse {
    std::vector<SentRequestDto> requests;
};
CARROM_JSON_RECORD(SentRequestsResponse, requests)

struct SearchResultDto {
    std::string id;
    std::string username;
    std::string avatarUrl;
    std::int32_t elo = 0;
    std::string relationship;  // "friends", "pending_outgoing", "pending_incoming", else none yet
};
CARROM_JSON_RECORD(SearchResultDto, id, username, avatarUrl, elo, relationship)

struct SearchResponse {
    std::vector<SearchResultDto> results;
};
CARROM_JSON_RECORD(SearchResponse, results)

namespace Relationship {
inline constexpr const char* Friends = "friends";
inline constexpr const char* PendingOutgoing = "pending_outgoing";
inline constexpr const char* PendingIncoming = "pending_incoming";
}  // namespace Relationship

}  // namespace carrom
