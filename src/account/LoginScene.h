#pragma once
// The "Login" screen: the six panels of the login screen over the app's background.
namespace carrom {

inline constexpr const char* LoginSceneName = "Login";

// Registers the screen with the SceneManager.
void RegisterLoginScene();

}  // namespace carrom
