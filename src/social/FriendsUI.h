#pragma once
// FriendsUI: the friends panel of the home screen — the friend list with live status, sort
// modes and rank medals, the tab of incoming requests with its badge, the add-friend panel
// and the copy of the player's friend code. While shown it re-renders on every change of the
// friends client or of presence, and refreshes itself every 10 s.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/Task.h"
#include "social/FriendRecords.h"

namespace carrom {

class AddFriendPanel;
class Button;
class Dropdown;
class FriendRequestRow;
class FriendRow;
class GameObject;
class Text;
namespace UIKit {
class TabBar;
}

class FriendsUI : public Component {
public:
    enum class Tab { Friends = 0, Requests = 1 };
    enum class SortMode { OnlineFirst = 0, NameAZ = 1, HighestElo = 2 };

    int maxFriends = 100;
    double pollIntervalSeconds = 10;

    Ref<UIKit::TabBar> tabs;
    Ref<GameObject> friendsListPanel, requestsListPanel;
    Ref<GameObject> friendsContainer, requestsContainer;
    Ref<GameObject> friendsEmptyLabel, requestsEmptyLabel;
    Ref<Text> countText, requestsBadgeText;
    Ref<GameObject> requestsBadge;
    Ref<Dropdown> sortDropdown;
    Ref<Button> addFriendButton, inviteButton;
    Ref<Text> inviteStatusText;
    Ref<AddFriendPanel> addFriendPanel;
    std::function<FriendRow*(GameObject* container)> makeFriendRow;
    std::function<FriendRequestRow*(GameObject* container)> makeRequestRow;

    Task<> Refresh();
    void ShowTab(Tab tab);
    void RenderFriendsList();
    SortMode sortMode() const { return _sortMode; }
    Tab tab() const { return _tab; }
    bool refreshing() const { return _refreshing; }

    // The friends in the order of `mode`, each with its live status.
    struct Entry {
        const FriendDto* info;
        std::string status;
    };
    static std::vector<Entry> Sorted(const std::vector<FriendDto>& friends, SortMode mode,
                                     const std::function<std::string(const std::string&)>& statusFor);
    // The requests badge's text: the count, or "99+" from 100 up.
    static std::string BadgeText(int count);

    // Connects the widgets; the builder calls it once they are set.
    void Wire();
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> Poll();
    void RenderRequests(const std::vector<FriendRequestDto>& requests);
    void UpdateBadge();
    FriendRow* RowAt(size_t i);
    FriendRequestRow* RequestRowAt(size_t i);
    void OnPlay(FriendRow* row);
    void OnRemove(FriendRow* row);
    Task<> Remove(std::string userId);
    Task<> Answer(Ref<FriendRequestRow> row, bool accept);
    void OnInvite();

    Tab _tab = Tab::Friends;
    SortMode _sortMode = SortMode::OnlineFirst;
    bool _refreshing = false;
    std::vector<Ref<FriendRow>> _friendRows;
    std::vector<Ref<FriendRequestRow>> _requestRows;
    Subscription _friendsChanged, _presenceChanged;
};

}  // namespace carrom
