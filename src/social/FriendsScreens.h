#pragma once
// Builders of the social screens: the friends panel of the home screen and the challenge
// layer (stake picker, waiting panel, invitation popup) that lives over every screen.
// Object names are the automation paths (docs/automation.md).
namespace carrom {

class ChallengeManager;
class FriendsUI;
class GameObject;

// Fills `panel` (the home screen's friends panel area) with the friends screens.
FriendsUI* BuildFriendsPanel(GameObject* panel);
// The one challenge manager with its persistent canvas, built on first use.
ChallengeManager* EnsureChallengeManager();

}  // namespace carrom
