#pragma once
// CallGameServer: the one request pattern of the account operations on the game server.
// Kept out of AuthManager.h so that screens including it do not pull in the HTTP layer.
#include <optional>
#include <string>

#include "platform/core/Task.h"
#include "platform/net/HttpClient.h"

namespace carrom {

// `path` begins with "/" and carries escaped query values; `token` empty sends no
// credentials; `timeoutSeconds` 0 sets no time-out of the call's own.
Task<HttpResponse> CallGameServer(HttpMethod method, std::string path, std::string token,
                                  std::optional<std::string> jsonBody, double timeoutSeconds);

}  // namespace carrom
