#pragma once
// Board vocabulary shared by board, practice and match code: tags, colours, piece identifiers, board frame.
#include <optional>
#include <string>
#include <string_view>

namespace carrom {

// Object tags (capitalised). A tag is never compared with a colour.
namespace Tags {
inline constexpr std::string_view White = "White";
inline constexpr std::string_view Black = "Black";
inline constexpr std::string_view Queen = "Queen";
inline constexpr std::string_view Striker = "Striker";
inline constexpr std::string_view Board = "Board";
inline constexpr std::string_view Pocket = "Pocket";
}  // namespace Tags

// Piece colours (lower case), as used in piece maps, pocket events and on the wire.
namespace PieceColors {
inline constexpr std::string_view White = "white";
inline constexpr std::string_view Black = "black";
inline constexpr std::string_view Red = "red";  // the queen
}  // namespace PieceColors

// The colour a piece tag stands for; empty for tags that are not pieces (striker, board, pocket).
constexpr std::string_view ColorForTag(std::string_view tag) {
    if (tag == Tags::White) return PieceColors::White;
    if (tag == Tags::Black) return PieceColors::Black;
    if (tag == Tags::Queen) return PieceColors::Red;
    return {};
}

// The tag of the pieces of a colour; empty for an unknown colour.
constexpr std::string_view TagForColor(std::string_view color) {
    if (color == PieceColors::White) return Tags::White;
    if (color == PieceColors::Black) return Tags::Black;
    if (color == PieceColors::Red) return Tags::Queen;
    return {};
}

// True for "White", "Black" and "Queen": the tags pocket detection counts.
constexpr bool IsPieceTag(std::string_view tag) {
    return !ColorForTag(tag).empty();
}

// The other player's coin colour: "black" for "white", otherwise "white".
constexpr std::string_view OpponentColor(std::string_view color) {
    return color == PieceColors::White ? PieceColors::Black : PieceColors::White;
}

// Piece identifiers: "piece_0" (the queen) to "piece_18". The identifier is the key of every piece map.
inline constexpr int kPieceCount = 19;
inline constexpr std::string_view kPieceIdPrefix = "piece_";
inline constexpr std::string_view kQueenId = "piece_0";

inline std::string PieceId(int index) {
    return std::string(kPieceIdPrefix) + std::to_string(index);
}

// The number of a "piece_<n>" identifier; none for any other text (no sign, no leading zeros).
inline std::optional<int> PieceIndex(std::string_view id) {
    if (id.substr(0, kPieceIdPrefix.size()) != kPieceIdPrefix) return std::nullopt;
    std::string_view digits = id.substr(kPieceIdPrefix.size());
    if (digits.empty() || digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// One pocketed piece, in pocket order.
struct PocketEvent {
    std::string id;     // piece identifier
    std::string color;  // "white", "black" or "red"
    bool operator==(const PocketEvent&) const = default;
};

// Board frame: world units, origin at the board centre, +y up for team 0, whose baseline is at y = -m.
inline constexpr float kDefaultBoardWorldSize = 9.14f;  // when the board sprite cannot be measured
inline constexpr float kDefaultBoardHalfSize = kDefaultBoardWorldSize / 2;
inline constexpr float kMinMeasuredBaseline = 0.01f;       // a striker created at |y| at or below this...
inline constexpr float kDefaultBaselineMagnitude = 4.57f;  // ...stands on this baseline instead
inline constexpr float kDefaultSliderMax = 3.0f;           // slider reach where the scene has no slider

// The baseline magnitude m from the striker's y in the scene.
inline float BaselineMagnitude(float strikerY) {
    float m = strikerY < 0 ? -strikerY : strikerY;
    return m > kMinMeasuredBaseline ? m : kDefaultBaselineMagnitude;
}

// Team 0 shoots from y = -m, team 1 from y = +m.
inline float BaselineYForTeam(int team, float m) {
    return team == 1 ? m : -m;
}

}  // namespace carrom
