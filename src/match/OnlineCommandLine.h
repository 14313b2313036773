#pragma once
// Entering an online match from the command line, until the home screen's buttons exist:
//   --online ROOMCODE  sign in with the stored session, search an opponent in that stake room
//   --online-bot       sign in and play the server's bot
//   --autoplay         the program plays its own turns and prints one result line at the end
#include <optional>
#include <string>

namespace carrom {

struct AppOptions;

struct OnlineLaunch {
    bool online = false;
    bool vsBot = false;
    std::string roomCode;
    bool autoplay = false;
    bool stay = false;  // the run stays on the game-over panel instead of ending with the match
};

inline constexpr const char* OnlineWaitingSceneName = "OnlineWaiting";

void DeclareOnlineOptions();
std::optional<std::string> ParseOnlineOptions(const AppOptions& options, OnlineLaunch& out);
// Registers the board screen and the waiting screen shown while signing in and searching.
void RegisterOnlineScreens();
// Starts sign-in and the join; the waiting screen must be the first screen.
void ApplyOnlineLaunch(const OnlineLaunch& launch);

}  // namespace carrom
