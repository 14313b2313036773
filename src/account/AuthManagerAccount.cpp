// AuthManager: account deactivation.
#include "account/AuthManager.h"
#include "account/GameServerCall.h"

namespace carrom {

// Without a session, CallGameServerAsPlayer fails before anything is sent, and the caller gets a
// failed OpResult.
Task<OpResult> AuthManager::DeactivateAccount() {
    auto call = CallGameServerAsPlayer(GameServerRequest::Post("/users/me/deactivate"));
    ServiceResult<std::string> r = co_await call;
    co_return r.ToOpResult();
}

}  // namespace carrom
