#include "account/GameServerCall.h"

#include "shell/ServerConfig.h"

namespace carrom {

Task<HttpResponse> CallGameServer(HttpMethod method, std::string path, std::string token,
                                  std::optional<std::string> jsonBody, double timeoutSeconds) {
    // Read on every call, so a change of server settings applies at once.
    std::string url = ServerConfig::HttpUrl() + path;
    HttpRequest request;
    if (jsonBody) {
        request = HttpRequest::Json(method, std::move(url), std::move(*jsonBody));
    } else {
        request.method = method;
        request.url = std::move(url);
    }
    if (!token.empty()) request.Header("Authorization", "Bearer " + token);
    request.timeoutSeconds = timeoutSeconds;
    co_return co_await HttpClient::Shared().Send(std::move(request));
}

}  // namespace carrom
