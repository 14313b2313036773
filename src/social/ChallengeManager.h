#pragma once
// ChallengeManager: friend challenges over the presence room. The challenger picks a stake,
// the server invites the friend and answers with the outcome (declined, expired, cancelled,
// failed) or with the match room both players then join by id, each with its own room code.
// At most one outgoing challenge and one invitation on screen; the message handlers are
// registered again on every new presence room.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Task.h"
#include "platform/net/MsgPack.h"

namespace carrom {

class Button;
class ChallengeCountdown;
class ChallengeInvitePopup;
class ChallengeStakePicker;
class GameObject;
class Text;

class ChallengeManager : public SingleInstance<ChallengeManager> {
public:
    using CoroutinesEndWithObject = void;

    Ref<ChallengeStakePicker> stakePicker;
    Ref<ChallengeInvitePopup> invitePopup;
    // The waiting panel.
    Ref<GameObject> waitingPanel;
    Ref<Text> waitingMessageText;
    Ref<ChallengeCountdown> waitingCountdown;
    Ref<Button> waitingCancelButton;

    void StartChallenge(const std::string& friendUserId, const std::string& friendUsername);
    void CancelOutgoingChallenge();

    const std::string& OutgoingChallengeId() const { return _outgoingId; }
    const std::string& OutgoingTarget() const { return _outgoingTarget; }
    bool CancelRequestedBeforeAck() const { return _cancelBeforeAck; }

    // Binds the cancel button and hides the waiting panel; the builder calls it once the
    // widgets are set.
    void Wire();
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> SendInvite(std::string friendUserId, std::string username, std::string roomCode);
    void Register();
    void ClearOutgoing();
    void HideWaiting();
    void ShowWaiting(const std::string& message);
    void Send(const std::string& type, const MsgPackMap& payload);

    void OnSent(const MsgPackValue& m);
    void OnInvite(const MsgPackValue& m);
    void OnOutcome(const std::string& type, const MsgPackValue& m);
    void OnReady(const MsgPackValue& m);

    std::string _outgoingId, _outgoingTarget, _outgoingRoomCode, _incomingRoomCode;
    bool _cancelBeforeAck = false;
    Subscription _connected;
};

}  // namespace carrom
