// AuthManager: account deactivation.
#include "account/AuthManager.h"
#include "account/GameServerCall.h"

namespace carrom {

Task<OpResult> AuthManager::DeactivateAccount() {
    auto alive = AliveToken();
    std::string token = co_await GetToken();
    if (!*alive) co_return OpResult::Fail(std::string(NotAuthenticatedMessage));
    if (token.empty()) co_return OpResult::Fail(std::string(NotAuthenticatedMessage));
    auto call = CallGameServer(HttpMethod::Post, "/users/me/deactivate", token, std::nullopt, 0);
    HttpResponse r = co_await call;
    if (!r.ok()) co_return OpResult::Fail(ParseError(r.body));
    co_return OpResult::Ok();
}

}  // namespace carrom
