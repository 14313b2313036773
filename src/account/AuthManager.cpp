/*
 * Keeps the player's session alive and makes the authenticated calls that the other account
 * operations build on. A session enters through StoreSession, which fills the tokens and expiry
 * and persists the refresh token; ClearSession undoes this. CallGameServerAsPlayer asks GetToken
 * for a token before each request, and GetToken refreshes through RefreshToken when expiry is
 * near. Because these coroutines suspend while a call runs, _sessionGeneration tells RefreshToken
 * whether the session it started with has been cleared meanwhile. TryAutoSignIn follows the same
 * refresh path, starting from the stored token.
 */
#include "account/AuthManager.h"

#include <chrono>

#include "account/AccountText.h"
#include "account/AuthServiceCall.h"
#include "account/GameServerCall.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/Settings.h"
#include "shell/ServerConfig.h"

namespace carrom {

using account_text::ContainsIgnoringCase;
using account_text::ForLog;

// Calls are started in a statement of their own and awaited in the next: g++ 12 destroys
// some temporaries of a co_await expression twice (a record built in the call's arguments).

namespace {

// Tokens within this many seconds of expiry are refreshed before use.
constexpr std::int64_t RefreshMarginSeconds = 300;

std::int64_t NowUtcSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Paths passed to AuthServiceEndpoint begin with "/", so a base address ending in one would give a
// double slash.
std::string WithoutTrailingSlashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

AuthManager::AuthManager()
    : authServiceUrl(ServerConfig::AuthUrl()), authServiceAnonKey(ServerConfig::AuthAnonKey()) {}

void AuthManager::Awake() {
    // Process-wide; a second copy made by a later screen removes itself.
    if (!ClaimInstance()) return;
    if (Application::Instance) Application::Instance->SetTargetFrameRate(30);
}

void AuthManager::OnDestroy() {
    ReleaseInstance();
}

std::string AuthManager::gameServerHttpUrl() {
    return ServerConfig::HttpUrl();
}

// ---- Request patterns ----

std::string AuthManager::AuthServiceEndpoint(std::string_view path) const {
    return WithoutTrailingSlashes(authServiceUrl) + std::string(path);
}

Task<ServiceResult<std::string>> AuthManager::PostToAuthService(std::string path, std::string json) {
    std::string url = AuthServiceEndpoint(path);
    auto call = CallAuthService({HttpMethod::Post, url, std::move(json), authServiceAnonKey, {}});
    ServiceResult<std::string> r = co_await call;
    // The address and a bounded piece of the answer are logged, but not the request JSON, which
    // holds the refresh token when RefreshToken calls this.
    if (!r) Log::Warning("[Auth] {} → {}: {}", url, r.status, ForLog(r.body));
    co_return r;
}

Task<ServiceResult<std::string>> AuthManager::CallGameServerAsPlayer(GameServerRequest request) {
    // Awaited before the request is sent, as GetToken may first have to run a refresh. An empty
    // token ends the call here with a failure value.
    request.token = co_await GetToken();
    if (request.token.empty())
        co_return ServiceResult<std::string>::Fail(std::string(NotAuthenticatedMessage));
    auto call = CallGameServer(std::move(request));
    co_return co_await call;
}

std::string AuthManager::ParseError(std::string_view body) {
    return ServiceErrorText(body);
}

// ---- Session ----

void AuthManager::StoreSession(const AuthResponse& r) {
    _accessToken = r.access_token;
    _refreshToken = r.refresh_token;
    // The lifetime relative to now becomes an absolute time. With expires_in 3600 stored at second
    // 1000, _expiresAt is 4600 and GetToken starts refreshing after second 4300.
    _expiresAt = NowUtcSeconds() + r.expires_in;
    // Username, email and phone are replaced only when the answer carries them, so a refresh that
    // omits them keeps the known values.
    if (!r.user.user_metadata.username.empty()) _username = r.user.user_metadata.username;
    if (!r.user.email.empty()) {
        _email = r.user.email;
        Settings::SetString(EmailKey, _email);
    }
    if (!r.user.phone.empty()) {
        // The phone is kept with a leading "+": "94770000000" becomes "+94770000000", and a number
        // that already has it is unchanged.
        _phone = r.user.phone.front() == '+' ? r.user.phone : "+" + r.user.phone;
        Settings::SetString(PhoneKey, _phone);
    }
    if (!r.refresh_token.empty()) {
        if (!SecureStore::Set(RefreshTokenKey, r.refresh_token))
            Log::Warning(
                "[Auth] The session could not be kept on this device; it lasts until the app closes");
        Settings::Save();
    }
}

void AuthManager::ClearSession() {
    // Makes a RefreshToken still waiting for its answer drop that answer. Without the bump,
    // StoreSession would write the cleared tokens and keys back.
    ++_sessionGeneration;
    _accessToken.clear();
    _refreshToken.clear();
    _expiresAt = 0;
    _profile.reset();
    _avatarSprite.reset();
    _email.clear();
    _phone.clear();
    SecureStore::Delete(RefreshTokenKey);
    Settings::DeleteKey(EmailKey);
    Settings::DeleteKey(PhoneKey);
    Settings::Save();
}

void AuthManager::SignOut() {
    ClearSession();
}

Task<std::string> AuthManager::GetToken() {
    // With no session _expiresAt is 0, so this branch is taken, but RefreshToken returns at once
    // when there is no refresh token. When a refresh fails, _accessToken keeps its previous value
    // and that is what the caller receives.
    if (NowUtcSeconds() > _expiresAt - RefreshMarginSeconds) co_await RefreshToken();
    co_return _accessToken;
}

Task<> AuthManager::RefreshToken() {
    if (_refreshToken.empty()) co_return;
    // Taken before the first await; compared afterwards to detect a ClearSession that ran in
    // between.
    const std::uint64_t generation = _sessionGeneration;
    std::string payload = ToJson(RefreshPayload{_refreshToken});
    auto call = PostToAuthService("/auth/v1/token?grant_type=refresh_token", std::move(payload));
    auto session = ReadAnswer<AuthResponse>(co_await call);
    // An unreadable answer is not logged here with its body; it goes on to the last branch, whose
    // message leaves the body out.
    if (!session && !session.unreadable()) {
        Log::Warning("[Auth] Refresh failed: {}", ForLog(session.body));
        co_return;
    }
    // A sign-out while the refresh was under way wins: the answer must not bring the session back.
    if (generation != _sessionGeneration) co_return;
    if (session && !session->access_token.empty())
        StoreSession(*session);
    else
        Log::Warning("[Auth] Refresh failed: the answer carries no session");
}

Task<bool> AuthManager::TryAutoSignIn() {
    // Email and phone are restored before the refresh, so they are available even if the answer
    // does not repeat them.
    _email = Settings::GetString(EmailKey);
    _phone = Settings::GetString(PhoneKey);
    std::string stored = SecureStore::Get(RefreshTokenKey).value_or("");
    if (stored.empty()) co_return false;
    // RefreshToken takes its token from this member, so it must be set before the call. Success is
    // then judged by whether an access token arrived.
    _refreshToken = std::move(stored);
    co_await RefreshToken();
    if (IsLoggedIn()) {
        PrefetchRooms();
        co_return true;
    }
    ClearSession();
    co_return false;
}

Task<std::optional<PlayerProfile>> AuthManager::LoadPlayerData() {
    // Cleared at the start so that a successful load does not leave an earlier failure's flag
    // standing.
    _lastProfileLoadWasServerError = false;
    auto call = CallGameServerAsPlayer(GameServerRequest::Get("/users/me").Timeout(profileTimeoutSeconds));
    auto profile = ReadAnswer<PlayerProfile>(co_await call);
    if (!profile) {
        if (profile.unreadable()) {
            // An unreadable answer is the server's fault, not a missing profile.
            Log::Warning("[Auth] LoadPlayerData parse failed: {}", ForLog(profile.body));
            _lastProfileLoadWasServerError = true;
        } else {
            if (profile.sent())
                Log::Warning("[Auth] LoadPlayerData failed: {} {}", profile.status, ForLog(profile.body));
            // 404 or "Not registered": the user simply has no game profile yet.
            _lastProfileLoadWasServerError =
                !(profile.status == 404 || ContainsIgnoringCase(profile.body, "Not registered"));
        }
        co_return std::nullopt;
    }
    // The profile is set before the avatar download, and the events follow it, so listeners see
    // the new profile together with the download's outcome.
    _profile = std::move(*profile);
    if (!_profile->avatarUrl.empty()) {
        auto download = DownloadSprite(_profile->avatarUrl);
        _avatarSprite = co_await download;
    }
    OnProfileChanged.Raise();
    // Tested again because the session may have been cleared during the download or by an
    // OnProfileChanged listener; the method then returns none.
    if (_profile) RaiseWalletChanged();
    co_return _profile;
}

}  // namespace carrom
