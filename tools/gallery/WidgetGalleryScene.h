#pragma once
// The "WidgetGallery" screen, a developer's tool: every UI widget and the game's art on one
// scrolling page, over the board drawn in the world. Its "PressMe" button changes the "PressCount" text
// (end-to-end tests click it through the automation driver).
namespace carrom {

void RegisterWidgetGallery();

}  // namespace carrom
