/*
 * Builds a room's theme from the art and sound tables on the first request and returns the same
 * shared object afterwards.
 */
#include "cosmetics/RoomThemes.h"

#include <map>

#include "art/ArtNames.h"
#include "art/SoundLibrary.h"
#include "platform/ui/ArtSprites.h"

namespace carrom {

RoomThemePtr RoomThemeFor(const std::string& roomCode) {
    // Lasts for the whole run, with no lock around it. Rooms without a theme are stored too, as
    // null, so the search isn't repeated for them.
    static std::map<std::string, RoomThemePtr> made;
    if (auto it = made.find(roomCode); it != made.end()) return it->second;
    RoomThemePtr theme;
    for (int i = 0; i < static_cast<int>(std::size(art::ThemeRoomCodes)); ++i) {
        if (roomCode != art::ThemeRoomCodes[i]) continue;
        auto t = std::make_shared<RoomTheme>();
        t->roomCode = roomCode;
        t->matchmakingBackground = ArtSprites::Get(art::ThemeSprite(roomCode, art::ThemePart::Background));
        t->matchmakingLogo = ArtSprites::Get(art::ThemeSprite(roomCode, art::ThemePart::Logo));
        t->gameBoard = ArtSprites::Get(art::ThemeSprite(roomCode, art::ThemePart::Board));
        // The board screen shares the matchmaking picture.
        t->gameBackground = t->matchmakingBackground;
        t->gameOverBackground =
            ArtSprites::Get(art::ThemeSprite(roomCode, art::ThemePart::GameOverBackground));
        // Music has its own code list, whose index m picks the track and may differ from i. A room
        // missing from it keeps a null gameMusic.
        for (int m = 0; m < static_cast<int>(std::size(sound::ThemeMusicCodes)); ++m)
            if (roomCode == sound::ThemeMusicCodes[m])
                t->gameMusic = SoundLibrary::Get().Find(sound::ThemeMusic(m));
        theme = t;
    }
    made[roomCode] = theme;
    return theme;
}

}  // namespace carrom
