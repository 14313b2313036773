#include "account/GameServerCall.h"

#include "shell/ServerConfig.h"

namespace carrom {

Task<ServiceResult<std::string>> CallGameServer(GameServerRequest call) {
    // Read on every call, so a change of server settings applies at once.
    std::string url = ServerConfig::HttpUrl() + call.path;
    HttpRequest request;
    if (call.json) {
        request = HttpRequest::Json(call.method, std::move(url), std::move(*call.json));
    } else {
        request.method = call.method;
        request.url = std::move(url);
    }
    if (!call.token.empty()) request.Header("Authorization", "Bearer " + call.token);
    request.timeoutSeconds = call.timeoutSeconds;
    auto send = HttpClient::Shared().Send(std::move(request));
    HttpResponse response = co_await send;
    co_return ToServiceResult(std::move(response));
}

}  // namespace carrom
