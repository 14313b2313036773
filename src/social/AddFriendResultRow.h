#pragma once
// AddFriendResultRow: one user found by the add-friend search, with the action its
// relationship allows: "ADD", "ACCEPT", or the disabled "FRIENDS" and "REQUESTED".
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "social/FriendRecords.h"

namespace carrom {

class Button;
class PlayerAvatarView;
class Text;

class AddFriendResultRow : public Component {
public:
    Ref<Text> usernameText, tierText, actionLabel;
    Ref<PlayerAvatarView> avatar;
    Ref<Button> actionButton;

    const std::string& UserId() const { return _userId; }
    const std::string& Username() const { return _username; }
    const std::string& Relationship() const { return _relationship; }
    Event<AddFriendResultRow*> OnActionClicked;

    void Bind(const SearchResultDto& result);
    // The request went out: "REQUESTED", disabled.
    void MarkRequested();

    // Connects the buttons to the events; the builder calls it once the widgets are set.
    void Wire();
    bool WantsUpdate() const override { return false; }

private:
    void ShowAction();
    std::string _userId, _username, _relationship;
};

}  // namespace carrom
