#pragma once
// HudBuilder: puts the event banner and the turn clock on a board screen's canvas, with the
// game's look, in one call. Objects (found by path under the parent):
//   "EventBannerUI"  the banner, with its panel "Root" and the line "Root/MessageText"
//   "TimerScript"    the turn clock, with "Badge" and "TimerText" and its warning sound
//   "MyAvatarFill", "OppAvatarFill" (each over a "...Track"): the rings, inside the avatars
// Place them afterwards through the RectTransform of each returned component's object.
#include <string>

namespace carrom {

class EventBannerUI;
class GameObject;
class Image;
class TimerScript;

struct MatchHud {
    EventBannerUI* banner = nullptr;
    TimerScript* timer = nullptr;
};

class HudBuilder {
public:
    // Create the banner after the rest of the HUD so that it draws over it. It never takes
    // the pointer, so the board under it stays playable.
    static EventBannerUI* CreateEventBanner(GameObject* canvasParent);
    // The clock badge; with avatars given, a ring goes over each of them.
    static TimerScript* CreateTurnClock(GameObject* canvasParent, GameObject* myAvatar = nullptr,
                                        GameObject* oppAvatar = nullptr);
    // A radial ring just outside `avatar`'s rectangle, over a dim track, as children of it.
    static Image* CreateAvatarRing(GameObject* avatar, const std::string& name);
    // Both, the clock first.
    static MatchHud CreateMatchHud(GameObject* canvasParent, GameObject* myAvatar = nullptr,
                                   GameObject* oppAvatar = nullptr);
};

}  // namespace carrom
