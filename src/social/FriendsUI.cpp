/*
 * Drives a panel with a friend list and a list of incoming requests, both fed by the
 * FriendsManager singleton. Wire connects the widgets; OnEnable subscribes to friend and presence
 * changes, draws the cached list and starts a refresh and a poll loop, and OnDisable drops the
 * subscriptions. Friends pass from the cache through Sorted into pooled rows, which are bound
 * again by position instead of being recreated. An answered request is sent first and the requests
 * are then fetched anew, so the screen follows the manager's data and not a local edit.
 */
#include "social/FriendsUI.h"

#include <algorithm>
#include <cctype>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/Clipboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "social/AddFriendPanel.h"
#include "social/ChallengeManager.h"
#include "social/FriendRequestRow.h"
#include "social/FriendRow.h"
#include "social/FriendsManager.h"
#include "social/PresenceManager.h"
#include "social/SocialPrompt.h"

namespace carrom {

namespace {
// Lower ranks sort first. Any text other than the two named here, "offline" included, shares the
// last rank.
int StatusRank(const std::string& status) {
    if (status == "in_game") return 0;
    if (status == "online") return 1;
    return 2;
}

// Names that differ only in case, such as "bob" and "Bob", count as equal, so a stable sort keeps
// their incoming order. The lambda takes unsigned char because tolower is undefined for the
// negative values a plain char can give for non-ASCII bytes.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

// A row's object is named after its friend, so a script finds it by name; a path never holds "/".
std::string RowName(std::string username) {
    std::replace(username.begin(), username.end(), '/', '_');
    // An empty username still needs something to be found by. Names are not made unique: "a/b" and
    // "a_b" both give "a_b".
    return username.empty() ? "_" : username;
}
}  // namespace

// ---- Showing and hiding ----

void FriendsUI::Wire() {
    // The listeners capture this Ref and test it before use, where a bare this could dangle if an
    // event came after the component was gone.
    Ref<FriendsUI> self = this;
    if (tabs)
        tabs->onTabSelected.Listen([self](int index) {
            if (self) self->ShowTab(index == 1 ? Tab::Requests : Tab::Friends);
        });
    if (sortDropdown)
        sortDropdown->onValueChanged.Listen([self](int index) {
            if (!self) return;
            // The clamp keeps the cast inside the enum: 5 becomes 2 (HighestElo) and -1 becomes 0
            // (OnlineFirst).
            self->_sortMode = static_cast<SortMode>(std::clamp(index, 0, 2));
            self->RenderFriendsList();
        });
    UIKit::OnClick(addFriendButton, this, [](FriendsUI& ui) {
        if (ui.addFriendPanel) ui.addFriendPanel->Open();
    });
    UIKit::OnClick(inviteButton, this, &FriendsUI::OnInvite);
}

void FriendsUI::OnEnable() {
    Ref<FriendsUI> self = this;
    // One handler serves both events, because a change of friend data or of status can each move a
    // row to another place in the order.
    auto render = [self] {
        if (self) self->RenderFriendsList();
    };
    // A manager that does not exist yet is not picked up later; the subscription is tried again
    // only at the next OnEnable.
    if (FriendsManager::Instance)
        _friendsChanged = FriendsManager::Instance->OnFriendsChanged.Subscribe(render);
    if (PresenceManager::Instance)
        _presenceChanged = PresenceManager::Instance->OnPresenceChanged.Subscribe(render);
    ShowTab(Tab::Friends);
    RenderFriendsList();  // the kept list at once; the refresh replaces it
    StartCoroutine(Refresh());
    StartCoroutine(Poll());
}

void FriendsUI::OnDisable() {
    _friendsChanged.Reset();
    _presenceChanged.Reset();
    // A refresh cut off midway never reaches its own reset, and a flag left set would make later
    // calls of Refresh return at once.
    _refreshing = false;  // the refresh stopped with the panel
}

// Waits before its first refresh because OnEnable has just started one. A tick that finds a
// refresh still running is skipped, not queued, and the loop has no exit of its own.
Task<> FriendsUI::Poll() {
    while (true) {
        co_await WaitForSecondsRealtime(pollIntervalSeconds);
        if (!_refreshing) StartCoroutine(Refresh());
    }
}

Task<> FriendsUI::Refresh() {
    FriendsManager* friends = FriendsManager::Instance;
    // One refresh runs at a time; a second caller returns immediately and does not wait for the
    // first to finish.
    if (!friends || _refreshing) co_return;
    _refreshing = true;
    auto list = friends->FetchFriends();
    co_await list;  // its event re-renders the list
    // The singleton is read again because it may have gone while the coroutine was suspended, so
    // the pointer taken above is not used past this point.
    if (FriendsManager::Instance) {
        auto fetch = FriendsManager::Instance->FetchIncomingRequests();
        auto requests = co_await fetch;
        // A fetch without a result leaves the rows already shown in place instead of presenting an
        // empty list.
        if (requests) RenderRequests(*requests);
    }
    UpdateBadge();
    _refreshing = false;
}

void FriendsUI::ShowTab(Tab tab) {
    _tab = tab;
    if (friendsListPanel) friendsListPanel->SetActive(tab == Tab::Friends);
    if (requestsListPanel) requestsListPanel->SetActive(tab == Tab::Requests);
    // The bar is moved only when it shows another tab, so a change that came from the bar through
    // Wire's listener does not select again.
    if (tabs && tabs->selected() != static_cast<int>(tab)) tabs->Select(static_cast<int>(tab), false);
}

void FriendsUI::OnInvite() {
    const std::string code = FriendsManager::Instance ? FriendsManager::Instance->MyFriendCode() : "";
    Clipboard::SetText(code);
    if (inviteStatusText) inviteStatusText->text = code.empty() ? "" : "Friend code " + code + " copied";
}

// ---- Friend list ----

std::vector<FriendsUI::Entry> FriendsUI::Sorted(
    const std::vector<FriendDto>& friends, SortMode mode,
    const std::function<std::string(const std::string&)>& statusFor) {
    // Entries point into `friends` instead of copying the records, so the result is valid only
    // while that vector lives unchanged. Without a status function everyone counts as "offline".
    std::vector<Entry> out;
    out.reserve(friends.size());
    for (const FriendDto& f : friends) out.push_back({&f, statusFor ? statusFor(f.id) : "offline"});
    switch (mode) {
        case SortMode::OnlineFirst:
            // Status outweighs elo, which only orders friends of equal rank: an online friend at
            // 900 stands above an offline one at 2000.
            std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
                int ra = StatusRank(a.status), rb = StatusRank(b.status);
                return ra != rb ? ra < rb : a.info->elo > b.info->elo;
            });
            break;
        case SortMode::NameAZ:
            std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
                return LessIgnoringCase(a.info->username, b.info->username);
            });
            break;
        case SortMode::HighestElo:
            // Stability keeps friends of equal elo in their incoming order, so they do not swap
            // places between two renders of the same list.
            std::stable_sort(out.begin(), out.end(),
                             [](const Entry& a, const Entry& b) { return a.info->elo > b.info->elo; });
            break;
    }
    return out;
}

// Grows the pool until index i exists. A row is wired once and later bound to other friends, so
// the handlers ask the row for its current friend and never capture one.
FriendRow* FriendsUI::RowAt(size_t i) {
    while (_friendRows.size() <= i) {
        FriendRow* row = makeFriendRow(friendsContainer.get());
        Ref<FriendsUI> self = this;
        row->OnPlayClicked.Listen([self](FriendRow* r) {
            if (self) self->OnPlay(r);
        });
        row->OnRemoveClicked.Listen([self](FriendRow* r) {
            if (self) self->OnRemove(r);
        });
        _friendRows.emplace_back(row);
    }
    return _friendRows[i].get();
}

void FriendsUI::RenderFriendsList() {
    FriendsManager* friends = FriendsManager::Instance;
    if (!friends || !makeFriendRow || !friendsContainer) {
        Log::Warning("[FriendsUI] The friends list cannot be shown: no friends client, row maker or list.");
        return;
    }
    const std::vector<FriendDto>& cached = friends->CachedFriends();
    if (countText)
        countText->text = "Friends: " + std::to_string(cached.size()) + "/" + std::to_string(maxFriends);
    if (friendsEmptyLabel) friendsEmptyLabel->SetActive(cached.empty());
    PresenceManager* presence = PresenceManager::Instance;
    auto sorted = Sorted(cached, _sortMode, [presence](const std::string& id) {
        return presence ? presence->StatusFor(id) : std::string("offline");
    });
    for (size_t i = 0; i < sorted.size(); ++i) {
        FriendRow* row = RowAt(i);
        if (!row) continue;
        // The rank counts from 1, so the third friend by elo gets 3. In alphabetical order the
        // position says nothing about standing, and 0 is passed instead.
        row->Bind(*sorted[i].info, sorted[i].status,
                  _sortMode == SortMode::NameAZ ? 0 : static_cast<int>(i) + 1);
        row->gameObject()->SetName(RowName(sorted[i].info->username));
        row->gameObject()->SetActive(true);
    }
    // Surplus rows are hidden and kept for reuse: when five friends become three, the rows at
    // indexes 3 and 4 go inactive.
    for (size_t i = sorted.size(); i < _friendRows.size(); ++i)
        if (_friendRows[i]) _friendRows[i]->gameObject()->SetActive(false);
}

void FriendsUI::OnPlay(FriendRow* row) {
    if (!ChallengeManager::Instance) {
        Log::Warning("[FriendsUI] ChallengeManager is not in the scene.");
        return;
    }
    ChallengeManager::Instance->StartChallenge(row->UserId(), row->Username());
}

void FriendsUI::OnRemove(FriendRow* row) {
    Ref<FriendsUI> self = this;
    // The id is copied before asking, because a render while the dialog is open may bind this row
    // to a different friend, and the answer must still apply to the one named in the question.
    std::string id = row->UserId();
    SocialPrompt::Ask(
        "Remove friend?", row->Username() + " will be removed from your friends list.", "Remove",
        [self, id] {
            if (self) self->StartCoroutine(self->Remove(id));
        },
        true);
}

// Takes the id by value so that the coroutine owns it for as long as it is suspended.
Task<> FriendsUI::Remove(std::string userId) {
    if (!FriendsManager::Instance) co_return;
    auto remove = FriendsManager::Instance->RemoveFriend(userId);
    OpResult r = co_await remove;
    if (!r.ok) Log::Warning("[FriendsUI] RemoveFriend failed: {}", r.message);
}

// ---- Requests ----

std::string FriendsUI::BadgeText(int count) {
    return count >= 100 ? "99+" : std::to_string(count);
}

void FriendsUI::UpdateBadge() {
    const int count = FriendsManager::Instance ? FriendsManager::Instance->PendingIncomingCount() : 0;
    if (requestsBadge) requestsBadge->SetActive(count > 0);
    if (requestsBadgeText) requestsBadgeText->text = BadgeText(count);
}

FriendRequestRow* FriendsUI::RequestRowAt(size_t i) {
    while (_requestRows.size() <= i) {
        FriendRequestRow* row = makeRequestRow(requestsContainer.get());
        Ref<FriendsUI> self = this;
        row->OnAcceptClicked.Listen([self](FriendRequestRow* r) {
            if (self) self->StartCoroutine(self->Answer(r, true));
        });
        row->OnDeclineClicked.Listen([self](FriendRequestRow* r) {
            if (self) self->StartCoroutine(self->Answer(r, false));
        });
        _requestRows.emplace_back(row);
    }
    return _requestRows[i].get();
}

void FriendsUI::RenderRequests(const std::vector<FriendRequestDto>& requests) {
    if (!makeRequestRow || !requestsContainer) return;
    if (requestsEmptyLabel) requestsEmptyLabel->SetActive(requests.empty());
    for (size_t i = 0; i < requests.size(); ++i) {
        FriendRequestRow* row = RequestRowAt(i);
        row->Bind(requests[i]);
        // A request without a sender record is named after its request id, so its row can still be
        // found.
        row->gameObject()->SetName(
            RowName(requests[i].hasFrom ? requests[i].from.username : requests[i].requestId));
        row->gameObject()->SetActive(true);
    }
    for (size_t i = requests.size(); i < _requestRows.size(); ++i)
        if (_requestRows[i]) _requestRows[i]->gameObject()->SetActive(false);
}

Task<> FriendsUI::Answer(Ref<FriendRequestRow> row, bool accept) {
    if (!row || !FriendsManager::Instance) co_return;
    row->SetBusy(true);
    auto call = accept ? FriendsManager::Instance->AcceptRequest(row->RequestId())
                       : FriendsManager::Instance->DeclineRequest(row->RequestId());
    OpResult r = co_await call;
    if (!r.ok) {
        Log::Warning("[FriendsUI] {} failed: {}", accept ? "Accept" : "Decline", r.message);
        // The row is tested again because it may have gone during the wait; releasing it lets the
        // player try once more.
        if (row) row->SetBusy(false);
        co_return;
    }
    if (!FriendsManager::Instance) co_return;
    auto fetch = FriendsManager::Instance->FetchIncomingRequests();
    auto requests = co_await fetch;
    if (requests) RenderRequests(*requests);
    // The friend list carries the pending count.
    if (!accept && FriendsManager::Instance) {
        auto list = FriendsManager::Instance->FetchFriends();
        co_await list;
    }
    // Runs after the fetches above, so that the badge shows the count they left behind.
    UpdateBadge();
}

}  // namespace carrom
