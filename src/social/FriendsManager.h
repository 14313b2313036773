#pragma once
// FriendsManager: the client of the game server's friends API — the friend list with the
// player's own friend code and the count of pending incoming requests, requests both ways,
// user search, sending by username or friend code, accepting, declining, cancelling and
// removing. It keeps the last friend list and raises OnFriendsChanged after every fetch of
// it; it does not poll (the friends screen does). Every call fails with "Not authenticated"
// and sends nothing without a session; a server error gives its `error` text, anything else
// "Something went wrong". Values from outside go into the request escaped: query values and
// path segments percent-encoded, JSON bodies written by the JSON writer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/ServiceResult.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/OpResult.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Task.h"
#include "social/FriendRecords.h"

namespace carrom {

struct GameServerRequest;

class FriendsManager : public SingleInstance<FriendsManager> {
public:
    using CoroutinesEndWithObject = void;

    static constexpr std::string_view GenericError = "Something went wrong";
    static constexpr std::string_view UnreadableListError = "Couldn't read the friends list";

    // The friends of the last successful FetchFriends, and what came with them.
    const std::vector<FriendDto>& CachedFriends() const { return _cachedFriends; }
    const std::string& MyFriendCode() const { return _myFriendCode; }
    int PendingIncomingCount() const { return _pendingIncomingCount; }
    Event<> OnFriendsChanged;

    // The one manager, created on first use and kept for the whole run.
    static FriendsManager& Ensure();

    Task<ServiceResult<FriendsListResponse>> FetchFriends();
    Task<ServiceResult<std::vector<FriendRequestDto>>> FetchIncomingRequests();
    Task<ServiceResult<std::vector<SentRequestDto>>> FetchSentRequests();
    Task<ServiceResult<std::vector<SearchResultDto>>> SearchUsers(std::string query);
    Task<OpResult> SendRequestByUsername(std::string username);
    Task<OpResult> SendRequestByCode(std::string code);
    Task<OpResult> AcceptRequest(std::string requestId);
    Task<OpResult> DeclineRequest(std::string requestId);
    Task<OpResult> CancelSentRequest(std::string requestId);
    Task<OpResult> RemoveFriend(std::string friendUserId);

    // The error text of a failure body: its JSON `error`, else "Something went wrong".
    static std::string ErrorText(std::string_view body);

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    // Sends as the signed-in player; the failure's error is already the text to show.
    Task<ServiceResult<std::string>> Send(GameServerRequest request);
    template <typename Response, typename Item>
    Task<ServiceResult<std::vector<Item>>> FetchList(std::string path, std::vector<Item> Response::*field);
    Task<OpResult> PostRequest(std::string jsonBody);

    std::vector<FriendDto> _cachedFriends;
    std::string _myFriendCode;
    int _pendingIncomingCount = 0;
};

}  // namespace carrom
