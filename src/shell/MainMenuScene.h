#pragma once
// The "MainMenu" screen: the home screen with its header, panels, navigation bar, rules
// panel, welcome banner and announcement popup.
namespace carrom {

inline constexpr const char* MainMenuSceneName = "MainMenu";

// Registers the screen with the SceneManager.
void RegisterMainMenuScene();

}  // namespace carrom
