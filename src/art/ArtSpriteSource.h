#pragma once
// InstallArtSprites: makes the art library the source of the engine's ArtSprites. The
// program calls it once at start-up (test fixtures too) before any screen asks for a picture.
namespace carrom {

void InstallArtSprites();

}  // namespace carrom
