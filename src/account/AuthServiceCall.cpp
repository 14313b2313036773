/*
 * Sends one request to the auth service and returns the reply as a ServiceResult, choosing the
 * user's token as bearer when there is one and the public key otherwise.
 */
#include "account/AuthServiceCall.h"

namespace carrom {

Task<ServiceResult<std::string>> CallAuthService(AuthServiceRequest call) {
    HttpRequest request = HttpRequest::Json(call.method, std::move(call.url), std::move(call.json));
    const std::string& bearer = call.userToken.empty() ? call.anonKey : call.userToken;
    request.Header("apikey", call.anonKey).Header("Authorization", "Bearer " + bearer);
    request.timeoutSeconds = 0;
    auto send = HttpClient::Shared().Send(std::move(request));
    HttpResponse response = co_await send;
    co_return ToServiceResult(std::move(response));
}

}  // namespace carrom
