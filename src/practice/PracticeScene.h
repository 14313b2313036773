#pragma once
// The "PracticeScene" screen: the shared board, the practice match and its HUD.
namespace carrom {

inline constexpr const char* PracticeSceneName = "PracticeScene";

// Registers the screen with the SceneManager.
void RegisterPracticeScene();

}  // namespace carrom
