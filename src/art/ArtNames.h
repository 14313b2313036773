#pragma once
// Names of the sprites in the ArtLibrary.
#include <string>
#include <string_view>

namespace carrom::art {

// Board and pieces (world sprites).
inline constexpr const char* Board = "board";             // 9.14 x 9.14 units with the frame
inline constexpr const char* BoardSmall = "board_small";  // the same, drawn smaller for the UI
inline constexpr const char* CoinWhite = "coin_white";    // radius 0.31
inline constexpr const char* CoinBlack = "coin_black";
inline constexpr const char* Queen = "queen";
// The same with a mark that tells the kinds apart without colour: a dark centre dot on the
// white coin, a light ring on the black one, a large outlined star on the queen.
inline constexpr const char* CoinWhiteMarked = "coin_white_marked";
inline constexpr const char* CoinBlackMarked = "coin_black_marked";
inline constexpr const char* QueenMarked = "queen_marked";
// A piece's sprite by colour ("white", "black", "red"), marked or plain.
inline const char* PieceSprite(std::string_view color, bool marked) {
    if (color == "red") return marked ? QueenMarked : Queen;
    if (color == "white") return marked ? CoinWhiteMarked : CoinWhite;
    return marked ? CoinBlackMarked : CoinBlack;
}
inline constexpr const char* PieceShadow = "piece_shadow";  // soft shadow under a piece, radius 0.5 units
inline constexpr const char* PieceGloss = "piece_gloss";    // highlight laid over a piece (does not rotate)
inline constexpr const char* QueenHighlight = "queen_highlight";  // rotating ring marking the queen
inline constexpr const char* StrikerRing = "striker_ring";        // positioning ring around the striker

// Striker skins (radius 0.45): "striker_" + the catalogue's skin code.
inline constexpr const char* StrikerCodes[] = {"classic", "ocean",  "ember",   "jade",
                                               "royal",   "galaxy", "phantom", "gold"};
inline std::string StrikerSprite(std::string_view code) {
    return "striker_" + std::string(code);
}
inline constexpr const char* StrikerFallback = "striker_classic";

// Placeholder avatars: "avatar_0" ... "avatar_7".
inline constexpr int AvatarCount = 8;
// The two players of a match without a picture of their own: the same on the matchmaking, board
// and game-over screens.
inline constexpr int MyPlaceholderAvatar = 0, OpponentPlaceholderAvatar = 1;
inline std::string AvatarSprite(int i) {
    return "avatar_" + std::to_string(((i % AvatarCount) + AvatarCount) % AvatarCount);
}

// Icons.
inline constexpr const char* IconCoin = "icon_coin";
inline constexpr const char* IconGem = "icon_gem";
inline constexpr const char* IconLock = "icon_lock";
inline constexpr const char* IconCheck = "icon_check";
inline constexpr const char* IconChat = "icon_chat";
inline constexpr const char* IconSettings = "icon_settings";
inline constexpr const char* IconClose = "icon_close";
inline constexpr const char* IconBack = "icon_back";
inline constexpr const char* IconSoundOn = "icon_sound_on";
inline constexpr const char* IconSoundOff = "icon_sound_off";
inline constexpr const char* IconMusic = "icon_music";
inline constexpr const char* IconTrophy = "icon_trophy";

// UI elements: white, to be tinted; buttons and panels carry nine-slice borders.
inline constexpr const char* UiButton = "ui_button";
inline constexpr const char* UiButtonRound = "ui_button_round";
inline constexpr const char* UiPanel = "ui_panel";
inline constexpr const char* UiPill = "ui_pill";      // slider track, toggle background
inline constexpr const char* UiKnob = "ui_knob";      // slider handle, toggle knob
inline constexpr const char* UiCircle = "ui_circle";  // plain filled circle (masks, dots)
inline constexpr const char* UiGlowRing = "ui_glow_ring";
inline constexpr const char* UiTimerRing = "ui_timer_ring";  // ring for a radial-fill turn clock
inline constexpr const char* UiArrow = "ui_arrow";           // aim arrow, pointing up, tail at the bottom
inline constexpr const char* UiAimDot = "ui_aim_dot";
inline constexpr const char* UiPowerCircle = "ui_power_circle";
inline constexpr const char* UiBackground = "ui_background";  // portrait screen background

// The stake rooms' themes (the paid rooms of the seed catalogue).
inline constexpr const char* ThemeRoomCodes[] = {"BRONZE", "SILVER", "GOLD", "POINTS", "GEMS"};
enum class ThemePart { Board, Background, GameOverBackground, Logo };
inline std::string ThemeSprite(std::string_view roomCode, ThemePart part) {
    static constexpr const char* suffix[] = {"_board", "_background", "_gameover", "_logo"};
    return "theme_" + std::string(roomCode) + suffix[static_cast<int>(part)];
}

}  // namespace carrom::art
