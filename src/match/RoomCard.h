#pragma once
// RoomCard: one stake room on the room menu — its name, fee, reward, rating gate, house cut and
// target, locked with the reason while the player may not enter it; playing it remembers the
// room's theme and starts the opponent search for that room.
#include <cstdint>
#include <functional>
#include <string>

#include "cosmetics/RoomTheme.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace carrom {

struct RoomDto;
class Button;
class CanvasGroup;
class GameObject;
class Text;

// What a card shows for a room and a player: every text, and whether it is open.
struct RoomCardLook {
    std::string name, entryFee, reward, minElo, houseCut, targetScore;
    bool showTarget = false;
    bool affordable = false;
    std::string lockedReason;  // empty while open

    static RoomCardLook For(const RoomDto* room, std::int32_t coins, std::int32_t gems, std::int32_t elo);
};

class RoomCard : public Component {
public:
    std::string roomCode = "ROOM_550";
    std::string matchType = "REAL_1V1";
    RoomThemePtr theme;
    std::function<RoomThemePtr()> themeSource;  // without a theme: asked when the card is played
    Ref<Text> nameText, entryFeeText, rewardText, minEloText, houseCutText, targetScoreText;
    Ref<Button> playButton;
    Ref<GameObject> lockedOverlay;
    Ref<Text> lockedReasonText;
    Ref<CanvasGroup> canvasGroup;
    float lockedAlpha = 0.5f;

    const std::string& RoomCode() const { return roomCode; }
    bool affordable() const { return _affordable; }
    bool bound() const { return _bound; }

    // Shows `room` (null: the card's room is not offered) for the player's wallet and rating.
    void Bind(const RoomDto* room, std::int32_t coins, std::int32_t gems, std::int32_t elo);
    void OnPlayClicked();
    // Sets the play button and makes its press play the card.
    void SetPlayButton(Button* button);

    bool WantsUpdate() const override { return false; }

private:
    void SetLocked(bool locked, const std::string& reason);
    bool _bound = false;  // a catalogue room is bound
    bool _affordable = false;
};

}  // namespace carrom
