#pragma once
// The room carousel of a room-tier panel: one room card per catalogue room of the panel's game
// mode, side by side with arrows between them, the quick play below.

namespace carrom {

class GameObject;
class Text;

// Fills `panel` below its header (`top` canvas units) with the carousel of classic rooms, or
// of "POINTS" rooms; the menu keeps `coins` and `gems` (the screen's wallet display) current.
void BuildRoomCarousel(GameObject* panel, float top, bool points, Text* coins, Text* gems);

}  // namespace carrom
