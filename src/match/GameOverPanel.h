#pragma once
// The board screen's game-over panel and voided-match dialog, driven by a GameManager.

namespace carrom {

class GameManager;
class GameObject;

// Builds both on the HUD canvas `root` (hidden) with the GameManager that runs them.
GameManager* BuildGameOverPanel(GameObject* root);

}  // namespace carrom
