#pragma once
// The boot screen "Loading": built by code and registered under its name.
namespace carrom {

inline constexpr const char* LoadingSceneName = "Loading";

void RegisterLoadingScene();

}  // namespace carrom
