#pragma once
// The drawing functions behind the ArtLibrary, one file per family of sprites.
#include "art/ArtLibrary.h"

namespace carrom::art {

// World geometry the board picture must match (units; board centre at the origin).
inline constexpr float kBoardHalf = 4.57f;    // the sprite spans 9.14 units
inline constexpr float kSurfaceHalf = 4.15f;  // cushions: the inner edge of the frame
inline constexpr float kPocketCentre = 3.83f;
inline constexpr float kPocketRadius = 0.42f;
inline constexpr float kBaselineY = 3.05f;
inline constexpr float kCoinRadius = 0.31f;
inline constexpr float kStrikerRadius = 0.45f;
inline constexpr int kBoardPixels = 1024;
// The board as a picture in the UI: as wide as the boot screen shows it on the 1080-wide canvas.
inline constexpr int kBoardSmallPixels = 420;
inline constexpr float kPiecePixelsPerUnit = 150.0f;

void AddBoard(ArtLibrary& lib);
void AddPieces(ArtLibrary& lib);      // coins, queen, shadows, rings
void AddStrikers(ArtLibrary& lib);    // every striker skin
void AddIcons(ArtLibrary& lib);       // icons and avatars
void AddUi(ArtLibrary& lib);          // buttons, panels, rings, arrow, background
void AddRoomThemes(ArtLibrary& lib);  // the stake rooms' boards, backgrounds and logos
// The wooden board's picture (what AddBoard adds as "board").
PixelImage BoardImage();

}  // namespace carrom::art
