#pragma once
// CallAuthService: the request pattern of the auth service (sign-up, SMS codes, password
// sign-in, token refresh, password change). Every call carries the project's public key as
// "apikey"; the bearer is that key too unless the call acts for a signed-in user.
#include <string>

#include "account/ServiceAnswer.h"
#include "platform/core/Task.h"
#include "platform/net/HttpClient.h"

namespace carrom {

struct AuthServiceRequest {
    HttpMethod method = HttpMethod::Post;
    std::string url;        // the whole address
    std::string json;       // the body, sent as "application/json"
    std::string anonKey;    // the project's public key; never logged
    std::string userToken;  // empty: the call is made with the public key alone
};

// Success is a whole answer with a status below 400; its value is the body. No time-out of
// its own.
Task<ServiceResult<std::string>> CallAuthService(AuthServiceRequest request);

}  // namespace carrom
