/*
 * Runs both sides of a friend challenge over the presence room. For the challenger, StartChallenge
 * opens the stake picker, SendInvite sends the choice, OnSent stores the id the server gave, and
 * OnOutcome or OnReady ends it. For the invited player, OnInvite shows the popup and sends the
 * answer, and OnReady joins the match. The outgoing fields tell the stages apart: a target without
 * an id is a challenge not yet acknowledged, and an id marks one the server knows.
 */
#include "social/ChallengeManager.h"

#include "match/NetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "social/ChallengeCountdown.h"
#include "social/ChallengeInvitePopup.h"
#include "social/ChallengeStakePicker.h"
#include "social/PresenceManager.h"

namespace carrom {

namespace {
namespace Msg {
// These strings are the message types on the wire and must match the server's. Invite goes both
// ways, Cancel and Response are only sent, and the rest are only received; Cancel is the request,
// Cancelled the server's notice.
constexpr const char* Invite = "challenge_invite";
constexpr const char* Cancel = "challenge_cancel";
constexpr const char* Response = "challenge_response";
constexpr const char* Sent = "challenge_sent";
constexpr const char* Declined = "challenge_declined";
constexpr const char* Expired = "challenge_expired";
constexpr const char* Cancelled = "challenge_cancelled";
constexpr const char* Failed = "challenge_failed";
constexpr const char* Ready = "challenge_ready";
}  // namespace Msg
}  // namespace

// ---- Life ----

void ChallengeManager::Awake() {
    ClaimInstance();
}

void ChallengeManager::Wire() {
    Ref<ChallengeManager> self = this;
    if (waitingCancelButton)
        waitingCancelButton->onClick.Listen([self] {
            if (self) self->CancelOutgoingChallenge();
        });
    HideWaiting();
}

void ChallengeManager::Start() {
    PresenceManager* presence = PresenceManager::Instance;
    if (!presence) {
        Log::Warning("[Challenge] No presence client: challenge invitations will not be received.");
        return;
    }
    Ref<ChallengeManager> self = this;
    // Subscribes before looking at the connection: a presence room that is already connected is
    // handled by the direct call below, and later connections by the event.
    _connected = presence->OnConnected.Subscribe([self] {
        if (self) self->Register();
    });
    if (presence->IsConnected()) Register();
}

void ChallengeManager::OnDestroy() {
    _connected.Reset();
    ReleaseInstance();
}

// Handlers belong to a room object, so each new connection needs them attached again. They hold a
// Ref and test it, because the room can outlive this object.
void ChallengeManager::Register() {
    PresenceManager* presence = PresenceManager::Instance;
    if (!presence || !presence->CurrentRoom()) return;
    auto& room = *presence->CurrentRoom();
    Ref<ChallengeManager> self = this;
    auto on = [&](const char* type, void (ChallengeManager::*handler)(const MsgPackValue&)) {
        room.OnMessage(type, [self, handler](const MsgPackValue& m) {
            if (self) (self.get()->*handler)(m);
        });
    };
    auto outcome = [&](const char* type) {
        // The type is copied into a string that the handler owns, since OnOutcome needs it to tell
        // the four outcomes apart.
        std::string t = type;
        room.OnMessage(type, [self, t](const MsgPackValue& m) {
            if (self) self->OnOutcome(t, m);
        });
    };
    on(Msg::Sent, &ChallengeManager::OnSent);
    on(Msg::Invite, &ChallengeManager::OnInvite);
    on(Msg::Ready, &ChallengeManager::OnReady);
    outcome(Msg::Declined);
    outcome(Msg::Expired);
    outcome(Msg::Cancelled);
    outcome(Msg::Failed);
}

// Without a presence room the message is dropped silently, so a caller that must know checks the
// connection first, as SendInvite does.
void ChallengeManager::Send(const std::string& type, const MsgPackMap& payload) {
    PresenceManager* presence = PresenceManager::Instance;
    if (presence && presence->CurrentRoom()) presence->CurrentRoom()->Send(type, payload);
}

// ---- The challenger ----

void ChallengeManager::StartChallenge(const std::string& friendUserId, const std::string& friendUsername) {
    if (!_outgoingId.empty()) {
        Log::Warning("[Challenge] Already have an outstanding challenge — wait for it to resolve first.");
        return;
    }
    if (!stakePicker) {
        Log::Warning("[Challenge] No ChallengeStakePicker assigned.");
        return;
    }
    // Set before the picker opens, while the id stays empty until OnSent. Resetting the flag keeps
    // a cancel meant for an earlier challenge from hitting this one.
    _outgoingTarget = friendUsername;
    _cancelBeforeAck = false;
    Ref<ChallengeManager> self = this;
    stakePicker->Open(friendUsername, [self, friendUserId, friendUsername](const std::string& roomCode) {
        if (self) self->StartCoroutine(self->SendInvite(friendUserId, friendUsername, roomCode));
    });
}

// The strings are taken by value because the coroutine goes on after the picker's callback has
// returned and its arguments are gone.
Task<> ChallengeManager::SendInvite(std::string friendUserId, std::string username, std::string roomCode) {
    PresenceManager* presence = PresenceManager::Instance;
    if (presence) {
        auto wait = presence->WaitUntilConnected();
        co_await wait;
    }
    // Reads Instance afresh, since the presence client may have gone or lost its connection during
    // the wait.
    if (!PresenceManager::Instance || !PresenceManager::Instance->IsConnected()) {
        Log::Warning("[Challenge] Not connected to the presence room.");
        co_return;
    }
    // Kept for OnReady, which takes the challenger's room code from here and not from the message.
    _outgoingRoomCode = roomCode;
    Send(Msg::Invite, MsgPackMap().Set("toUserId", friendUserId).Set("roomCode", roomCode));
    ShowWaiting("Waiting for " + username + " to respond…");
}

void ChallengeManager::OnSent(const MsgPackValue& m) {
    const std::string id = m.String("challengeId");
    // The player cancelled before the server had given an id. Only now can the cancel name the
    // challenge, so it is sent here, and the id is never stored.
    if (_cancelBeforeAck) {
        Send(Msg::Cancel, MsgPackMap().Set("challengeId", id));
        ClearOutgoing();
        return;
    }
    _outgoingId = id;
    // The time limit arrives with the acknowledgement, so the waiting panel shows no countdown
    // until then.
    if (waitingCountdown) waitingCountdown->Begin(m.Int("expiresInMs"));
}

// With an id the cancel goes out at once. With only a target it is remembered for OnSent, as the
// server needs an id to cancel. The panel closes either way.
void ChallengeManager::CancelOutgoingChallenge() {
    if (!_outgoingId.empty()) {
        Send(Msg::Cancel, MsgPackMap().Set("challengeId", _outgoingId));
        ClearOutgoing();
    } else if (!_outgoingTarget.empty()) {
        _cancelBeforeAck = true;
    }
    HideWaiting();
}

void ChallengeManager::OnOutcome(const std::string& type, const MsgPackValue& m) {
    const std::string id = m.String("challengeId");
    // The test for an empty id keeps a message without one from matching when no challenge is
    // outstanding.
    const bool mine = !_outgoingId.empty() && id == _outgoingId;
    if (type == Msg::Declined || type == Msg::Expired) {
        if (mine) {
            Log::Info("[Challenge] {} {}.", _outgoingTarget,
                      type == Msg::Declined ? "declined" : "no response");
            ClearOutgoing();
            HideWaiting();
        }
    } else if (type == Msg::Failed) {
        // A failure may carry no id, for instance when the invitation was refused before one was
        // given; it then counts as ours if a target is set.
        if (mine || (id.empty() && !_outgoingTarget.empty())) {
            Log::Info("[Challenge] Invite failed: {}", m.String("reason"));
            ClearOutgoing();
            HideWaiting();
        }
    }
    if (type != Msg::Declined && invitePopup) invitePopup->Close();
}

void ChallengeManager::ClearOutgoing() {
    _outgoingId.clear();
    _outgoingTarget.clear();
    _outgoingRoomCode.clear();
    _cancelBeforeAck = false;
}

void ChallengeManager::ShowWaiting(const std::string& message) {
    if (waitingMessageText) waitingMessageText->text = message;
    if (waitingPanel) waitingPanel->SetActive(true);
}

void ChallengeManager::HideWaiting() {
    if (waitingCountdown) waitingCountdown->Stop();
    if (waitingPanel) waitingPanel->SetActive(false);
}

// ---- The invited player ----

void ChallengeManager::OnInvite(const MsgPackValue& m) {
    // Filled by position, so the order must follow the fields of ChallengeInvite; two swapped
    // strings would still compile.
    ChallengeInvite invite{m.String("challengeId"), m.String("fromUsername"), m.String("fromAvatarUrl"),
                           m.String("roomCode"),    m.String("roomName"),     m.String("currency"),
                           m.Int("entryFee"),       m.Int("expiresInMs")};
    _incomingRoomCode = invite.roomCode;
    const std::string id = invite.challengeId;
    if (!invitePopup) {
        Log::Warning("[Challenge] No ChallengeInvitePopup assigned — auto-declining.");
        // Answers for the player, so the challenger isn't left waiting for the time limit.
        Send(Msg::Response, MsgPackMap().Set("challengeId", id).Set("accept", false));
        return;
    }
    Ref<ChallengeManager> self = this;
    invitePopup->Show(invite, [self, id](bool accept) {
        if (self) self->Send(Msg::Response, MsgPackMap().Set("challengeId", id).Set("accept", accept));
    });
}

// ---- Both ----

void ChallengeManager::OnReady(const MsgPackValue& m) {
    const std::string id = m.String("challengeId");
    const std::string roomId = m.String("roomId");
    std::string roomCode;
    // Both players get this message; a match with the outgoing id marks the challenger. The room
    // code must be copied before ClearOutgoing empties it.
    if (!_outgoingId.empty() && id == _outgoingId) {
        roomCode = _outgoingRoomCode;
        ClearOutgoing();
        HideWaiting();
    } else {
        roomCode = _incomingRoomCode;
    }
    if (invitePopup) invitePopup->Close();
    Log::Info("[Challenge] Match ready — joining room {} (stake {})", roomId, roomCode);
    Spawn(NetManager::Ensure().JoinById(roomId, roomCode));
}

}  // namespace carrom
