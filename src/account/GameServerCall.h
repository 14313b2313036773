#pragma once
// CallGameServer: the one request pattern of every operation on the game server's REST API.
// Kept out of AuthManager.h so that screens including it do not pull in the HTTP layer.
//
//     auto call = CallGameServer(GameServerRequest::Get("/rooms").Bearer(token));
//     ServiceResult<RoomCatalogue> rooms = ReadAnswer<RoomCatalogue>(co_await call);
//
// Calls made as the signed-in player go through AuthManager::CallGameServerAsPlayer, which
// adds the bearer token (and fails with "Not authenticated" without a session).
#include <optional>
#include <string>

#include "account/ServiceAnswer.h"
#include "platform/core/Task.h"
#include "platform/net/HttpClient.h"

namespace carrom {

struct GameServerRequest {
    HttpMethod method = HttpMethod::Get;
    std::string path;                 // begins with "/"; query values escaped (Url::EncodeQueryValue)
    std::string token;                // bearer token; empty sends no credentials
    std::optional<std::string> json;  // sent as "application/json"
    double timeoutSeconds = 0;        // 0: no time-out of the call's own

    static GameServerRequest Get(std::string path) { return With(HttpMethod::Get, std::move(path), {}); }
    static GameServerRequest Post(std::string path, std::optional<std::string> json = {}) {
        return With(HttpMethod::Post, std::move(path), std::move(json));
    }
    GameServerRequest& Timeout(double seconds) {
        timeoutSeconds = seconds;
        return *this;
    }
    GameServerRequest& Bearer(std::string t) {
        token = std::move(t);
        return *this;
    }

private:
    static GameServerRequest With(HttpMethod m, std::string p, std::optional<std::string> j) {
        GameServerRequest r;
        r.method = m;
        r.path = std::move(p);
        r.json = std::move(j);
        return r;
    }
};

// Success is a whole answer with a status below 400; its value is the body.
Task<ServiceResult<std::string>> CallGameServer(GameServerRequest request);

}  // namespace carrom
