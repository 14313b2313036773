#pragma once
// The board screen of an online match, "MainScene".

namespace carrom {

inline constexpr const char* MainSceneName = "MainScene";
void RegisterMainScene();

}  // namespace carrom
