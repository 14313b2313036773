/*
 * Turns the server's text for a refused join into one fixed reason word, by a case-sensitive
 * substring search through the list for that kind of join.
 */
#include "match/JoinRefusal.h"

#include <array>

namespace carrom {

std::string JoinRefusalReason(JoinKind kind, std::string_view errorMessage) {
    static constexpr std::array<std::string_view, 5> matchmaking = {
        "maintenance", "elo_too_low", "insufficient_funds", "room_unavailable", "server_error"};
    static constexpr std::array<std::string_view, 4> match = {"insufficient_funds", "elo_too_low",
                                                              "already_in_match", "already_in_room"};
    auto search = [&](const auto& words) -> std::string {
        // List order decides, not position in the text: for a match room, "elo_too_low,
        // insufficient_funds" gives insufficient_funds.
        for (std::string_view w : words)
            if (errorMessage.find(w) != std::string_view::npos) return std::string(w);
        return "join_failed";
    };
    return kind == JoinKind::MatchmakingRoom ? search(matchmaking) : search(match);
}

}  // namespace carrom
