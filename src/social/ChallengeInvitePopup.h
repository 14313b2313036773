#pragma once
// ChallengeInvitePopup: a friend's challenge as it arrives — who, which room and stake, the
// seconds left, accept and decline. Accepting keeps it busy until the match is ready.
#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace carrom {

class Button;
class ChallengeCountdown;
class GameObject;
class PlayerAvatarView;
class Text;

struct ChallengeInvite {
    std::string challengeId, fromUsername, fromAvatarUrl, roomCode, roomName, currency;
    int entryFee = 0;
    int expiresInMs = 0;
};

class ChallengeInvitePopup : public Component {
public:
    Ref<GameObject> root, busyOverlay;
    Ref<Text> messageText;
    Ref<PlayerAvatarView> avatar;
    Ref<Button> acceptButton, declineButton;
    Ref<ChallengeCountdown> countdown;

    void Show(const ChallengeInvite& invite, std::function<void(bool accept)> onResponse);
    void SetBusy(bool busy);
    void Close();
    bool IsOpen() const;
    static std::string MessageFor(const ChallengeInvite& invite);

    void Wire();
    bool WantsUpdate() const override { return false; }

private:
    void Respond(bool accept);
    std::function<void(bool)> _onResponse;
};

}  // namespace carrom
