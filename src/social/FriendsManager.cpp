/*
 * Turns friend operations into HTTP requests and their answers into typed results. The request
 * coroutines all go through Send, which reaches the server by way of AuthManager and words the
 * errors. FetchFriends is the one place that writes the cached list, friend code and pending
 * count, and it then raises the change event. Accepting a request and removing a friend run it
 * again after the server agrees, so listeners hear of the new list that way.
 */
#include "social/FriendsManager.h"

#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "account/GameServerCall.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"

namespace carrom {

namespace {
constexpr std::string_view RequestsPath = "/friends/requests/";

// Id "a/b" with action "accept" gives /friends/requests/a%2Fb/accept; without an action the path
// stops after the id, which is the form that cancelling uses with DELETE.
std::string RequestPath(const std::string& requestId, std::string_view action = {}) {
    std::string path = std::string(RequestsPath) + Url::EncodePathSegment(requestId);
    if (!action.empty()) path += "/" + std::string(action);
    return path;
}

GameServerRequest DeleteRequest(std::string path) {
    GameServerRequest r;
    r.method = HttpMethod::Delete;
    r.path = std::move(path);
    return r;
}
}  // namespace

FriendsManager& FriendsManager::Ensure() {
    // Once Awake has claimed the instance, later calls return it here instead of creating a second
    // object.
    if (Instance) return *Instance;
    return *GameObject::Create("FriendsManager")->AddComponent<FriendsManager>();
}

void FriendsManager::Awake() {
    ClaimInstance();
}

void FriendsManager::OnDestroy() {
    ReleaseInstance();
}

// A body of {"error":"Already friends"} gives "Already friends"; a body that is not a JSON object,
// or an error that is missing, empty or not a string, gives GenericError.
std::string FriendsManager::ErrorText(std::string_view body) {
    auto j = ParseJson(body);
    if (j && j->is_object()) {
        auto e = j->find("error");
        if (e != j->end() && e->is_string() && !e->get<std::string>().empty()) return e->get<std::string>();
    }
    return std::string(GenericError);
}

// ---- Transport ----

Task<ServiceResult<std::string>> FriendsManager::Send(GameServerRequest request) {
    if (!AuthManager::Instance)
        co_return ServiceResult<std::string>::Fail(std::string(AuthManager::NotAuthenticatedMessage));
    auto call = AuthManager::Instance->CallGameServerAsPlayer(std::move(request));
    ServiceResult<std::string> r = co_await call;
    // A failure made before sending (no session) keeps its own text.
    if (!r && r.sent()) r.error = ErrorText(r.body);
    co_return r;
}

// `field` names the vector inside the parsed Response to hand back, so one body serves incoming
// requests, sent requests and search. An answer that arrives but cannot be read gets the generic
// text.
template <typename Response, typename Item>
Task<ServiceResult<std::vector<Item>>> FriendsManager::FetchList(std::string path,
                                                                 std::vector<Item> Response::*field) {
    auto call = Send(GameServerRequest::Get(std::move(path)));
    ServiceResult<Response> r = ReadAnswer<Response>(co_await call);
    if (!r) {
        if (r.unreadable()) r.error = std::string(GenericError);
        co_return r.template As<std::vector<Item>>();
    }
    ServiceResult<std::vector<Item>> out = ServiceResult<std::vector<Item>>::Ok(std::move((*r).*field));
    // Ok is given just the list, so the status of the answer is copied over separately.
    out.status = r.status;
    co_return out;
}

// ---- Friend list ----

Task<ServiceResult<FriendsListResponse>> FriendsManager::FetchFriends() {
    auto call = Send(GameServerRequest::Get("/friends"));
    ServiceResult<std::string> raw = co_await call;
    if (!raw) co_return raw.As<FriendsListResponse>();
    auto parsed = ParseJson(raw.body);
    std::optional<FriendsListResponse> list;
    // Stands when the body does not parse at all; JSON of the wrong shape replaces it with the
    // exception's text.
    std::string problem = "not JSON";
    if (parsed) {
        try {
            list = parsed->get<FriendsListResponse>();
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    // Returning here leaves the cache as it was and raises no event, so the screen keeps the last
    // good list.
    if (!list) {
        Log::Warning("[Friends] Failed to parse /friends response: {}", problem);
        auto failed = ServiceResult<FriendsListResponse>::Fail(std::string(UnreadableListError));
        failed.status = raw.status;
        co_return failed;
    }
    // Copied before the event, so handlers reading the accessors see the new data, and before the
    // move in the return, which would leave these members emptied or unspecified.
    _cachedFriends = list->friends;
    _myFriendCode = list->friendCode;
    _pendingIncomingCount = list->pendingIncomingCount;
    OnFriendsChanged.Raise();
    co_return ServiceResult<FriendsListResponse>::Ok(std::move(*list));
}

// ---- Requests and search ----

Task<ServiceResult<std::vector<FriendRequestDto>>> FriendsManager::FetchIncomingRequests() {
    auto call = FetchList("/friends/requests", &FriendRequestsResponse::requests);
    co_return co_await call;
}

Task<ServiceResult<std::vector<SentRequestDto>>> FriendsManager::FetchSentRequests() {
    auto call = FetchList("/friends/requests/sent", &SentRequestsResponse::requests);
    co_return co_await call;
}

Task<ServiceResult<std::vector<SearchResultDto>>> FriendsManager::SearchUsers(std::string query) {
    auto call = FetchList("/friends/search?q=" + Url::EncodeQueryValue(query), &SearchResponse::results);
    co_return co_await call;
}

// Both ways of sending share this endpoint; the key in the body, "username" or "code", tells them
// apart.
Task<OpResult> FriendsManager::PostRequest(std::string jsonBody) {
    auto call = Send(GameServerRequest::Post("/friends/requests", std::move(jsonBody)));
    ServiceResult<std::string> r = co_await call;
    co_return r.ToOpResult(GenericError);
}

Task<OpResult> FriendsManager::SendRequestByUsername(std::string username) {
    auto call = PostRequest(DumpJson(nlohmann::json{{"username", username}}));
    co_return co_await call;
}

Task<OpResult> FriendsManager::SendRequestByCode(std::string code) {
    auto call = PostRequest(DumpJson(nlohmann::json{{"code", code}}));
    co_return co_await call;
}

Task<OpResult> FriendsManager::AcceptRequest(std::string requestId) {
    const std::string path = RequestPath(requestId, "accept");
    Log::Info("[Friends] AcceptRequest → POST {}", path);
    auto call = Send(GameServerRequest::Post(path, "{}"));
    ServiceResult<std::string> r = co_await call;
    Log::Info("[Friends] AcceptRequest response: ok={} body={}", r.ok(), account_text::ForLog(r.body));
    if (!r) co_return r.ToOpResult(GenericError);
    auto refresh = FetchFriends();
    auto list = co_await refresh;
    // The server has already accepted, so a failed refresh is logged and the call still succeeds;
    // the cache then holds the friends from before.
    if (!list) Log::Warning("[Friends] Accepted, but refreshing the friend list failed: {}", list.error);
    co_return OpResult::Ok();
}

Task<OpResult> FriendsManager::DeclineRequest(std::string requestId) {
    const std::string path = RequestPath(requestId, "decline");
    Log::Info("[Friends] DeclineRequest → POST {}", path);
    auto call = Send(GameServerRequest::Post(path, "{}"));
    ServiceResult<std::string> r = co_await call;
    Log::Info("[Friends] DeclineRequest response: ok={} body={}", r.ok(), account_text::ForLog(r.body));
    // Nothing is fetched again here, so PendingIncomingCount keeps its old value until the next
    // successful FetchFriends.
    co_return r.ToOpResult(GenericError);
}

Task<OpResult> FriendsManager::CancelSentRequest(std::string requestId) {
    auto call = Send(DeleteRequest(RequestPath(requestId)));
    ServiceResult<std::string> r = co_await call;
    co_return r.ToOpResult(GenericError);
}

Task<OpResult> FriendsManager::RemoveFriend(std::string friendUserId) {
    auto call = Send(DeleteRequest("/friends/" + Url::EncodePathSegment(friendUserId)));
    ServiceResult<std::string> r = co_await call;
    if (!r) co_return r.ToOpResult(GenericError);
    // Refreshing drops the removed friend from the cache and raises OnFriendsChanged; as with
    // accepting, its failure does not undo the success.
    auto refresh = FetchFriends();
    auto list = co_await refresh;
    if (!list) Log::Warning("[Friends] Removed, but refreshing the friend list failed: {}", list.error);
    co_return OpResult::Ok();
}

}  // namespace carrom
