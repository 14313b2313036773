/*
 * Forwards the menu's button presses: the play buttons spawn joins on the network manager, and
 * quitting asks the application, if there is one.
 */
#include "match/MainMenuUI.h"

#include "match/NetManager.h"
#include "platform/app/Application.h"

namespace carrom {

void MainMenuUI::OnPlayVsPlayer() {
    Spawn(NetManager::Ensure().JoinPvP("REAL_1V1", ""));
}

void MainMenuUI::OnPlayVsBot() {
    Spawn(NetManager::Ensure().JoinBot());
}

void MainMenuUI::OnQuit() {
    if (Application::Instance) Application::Instance->Quit(0);
}

}  // namespace carrom
