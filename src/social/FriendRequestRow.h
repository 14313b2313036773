#pragma once
// FriendRequestRow: one incoming friend request with accept and decline; busy (both buttons
// off, the busy cover shown) while the answer is on its way.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "social/FriendRecords.h"

namespace carrom {

class Button;
class GameObject;
class PlayerAvatarView;
class Text;

class FriendRequestRow : public Component {
public:
    Ref<Text> usernameText, tierText;
    Ref<PlayerAvatarView> avatar;
    Ref<Button> acceptButton, declineButton;
    Ref<GameObject> busyOverlay;

    const std::string& RequestId() const { return _requestId; }
    Event<FriendRequestRow*> OnAcceptClicked, OnDeclineClicked;

    void Bind(const FriendRequestDto& request);
    void SetBusy(bool busy);

    // Connects the buttons to the events; the builder calls it once the widgets are set.
    void Wire();
    bool WantsUpdate() const override { return false; }

private:
    std::string _requestId;
};

}  // namespace carrom
