#include "account/AuthManager.h"

#include <algorithm>
#include <chrono>

#include "account/AccountText.h"
#include "account/GameServerCall.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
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

std::string WithoutTrailingSlashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

AuthManager::AuthManager()
    : supabaseUrl(ServerConfig::AuthUrl()), supabaseAnonKey(ServerConfig::AuthAnonKey()) {}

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

std::string AuthManager::SupabaseEndpoint(std::string_view path) const {
    return WithoutTrailingSlashes(supabaseUrl) + std::string(path);
}

// ---- Request patterns ----

Task<AuthManager::SupabaseResult> AuthManager::PostToSupabase(std::string url, std::string json) {
    HttpRequest request = HttpRequest::Json(HttpMethod::Post, url, std::move(json));
    request.Header("apikey", supabaseAnonKey).Header("Authorization", "Bearer " + supabaseAnonKey);
    request.timeoutSeconds = 0;
    HttpResponse response = co_await HttpClient::Shared().Send(std::move(request));
    SupabaseResult out{response.ok(), std::move(response.body)};
    if (!out.ok) Log::Warning("[Auth] {} → {}: {}", url, response.status, ForLog(out.body));
    co_return out;
}

std::string AuthManager::ParseError(std::string_view body) {
    auto e = FromJson<ErrorResponse>(body);
    if (!e) return std::string(body);
    if (!e->error.empty()) return e->error;
    if (!e->msg.empty()) return e->msg;
    if (!e->message.empty()) return e->message;
    return std::string(body);
}

// ---- Session ----

void AuthManager::StoreSession(const AuthResponse& r) {
    _accessToken = r.access_token;
    _refreshToken = r.refresh_token;
    _expiresAt = NowUtcSeconds() + r.expires_in;
    if (!r.user.user_metadata.username.empty()) _username = r.user.user_metadata.username;
    if (!r.user.email.empty()) {
        _email = r.user.email;
        Settings::SetString(EmailKey, _email);
    }
    if (!r.user.phone.empty()) {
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
    auto alive = AliveToken();
    if (NowUtcSeconds() > _expiresAt - RefreshMarginSeconds) {
        co_await RefreshToken();
        if (!*alive) co_return std::string();
    }
    co_return _accessToken;
}

Task<> AuthManager::RefreshToken() {
    if (_refreshToken.empty()) co_return;
    auto alive = AliveToken();
    const std::uint64_t generation = _sessionGeneration;
    std::string payload = ToJson(RefreshPayload{_refreshToken});
    auto call =
        PostToSupabase(SupabaseEndpoint("/auth/v1/token?grant_type=refresh_token"), std::move(payload));
    SupabaseResult r = co_await call;
    if (!*alive) co_return;
    if (!r.ok) {
        Log::Warning("[Auth] Refresh failed: {}", ForLog(r.body));
        co_return;
    }
    // A sign-out while the refresh was under way wins: the answer must not bring the session back.
    if (generation != _sessionGeneration) co_return;
    auto session = FromJson<AuthResponse>(r.body);
    if (session && !session->access_token.empty())
        StoreSession(*session);
    else
        Log::Warning("[Auth] Refresh failed: the answer carries no session");
}

Task<bool> AuthManager::TryAutoSignIn() {
    auto alive = AliveToken();
    _email = Settings::GetString(EmailKey);
    _phone = Settings::GetString(PhoneKey);
    std::string stored = SecureStore::Get(RefreshTokenKey).value_or("");
    if (stored.empty()) co_return false;
    _refreshToken = std::move(stored);
    co_await RefreshToken();
    if (!*alive) co_return false;
    if (IsLoggedIn()) {
        PrefetchRooms();
        co_return true;
    }
    ClearSession();
    co_return false;
}

Task<std::optional<PlayerProfile>> AuthManager::LoadPlayerData() {
    auto alive = AliveToken();
    _lastProfileLoadWasServerError = false;
    std::string token = co_await GetToken();
    if (!*alive) co_return std::nullopt;
    if (token.empty()) {
        _lastProfileLoadWasServerError = true;
        co_return std::nullopt;
    }
    auto call = CallGameServer(HttpMethod::Get, "/users/me", token, std::nullopt, profileTimeoutSeconds);
    HttpResponse r = co_await call;
    if (!*alive) co_return std::nullopt;
    if (!r.ok()) {
        Log::Warning("[Auth] LoadPlayerData failed: {} {}", r.status, ForLog(r.body));
        // 404 or "Not registered": the user simply has no game profile yet.
        _lastProfileLoadWasServerError = !(r.status == 404 || ContainsIgnoringCase(r.body, "Not registered"));
        co_return std::nullopt;
    }
    auto profile = FromJson<PlayerProfile>(r.body);
    if (!profile) {
        // An unreadable answer is the server's fault, not a missing profile.
        Log::Warning("[Auth] LoadPlayerData parse failed: {}", ForLog(r.body));
        _lastProfileLoadWasServerError = true;
        co_return std::nullopt;
    }
    _profile = std::move(*profile);
    if (!_profile->avatarUrl.empty()) {
        auto download = DownloadSprite(_profile->avatarUrl);
        auto sprite = co_await download;
        if (!*alive) co_return std::nullopt;
        _avatarSprite = std::move(sprite);
    }
    OnProfileChanged.Raise();
    if (_profile) RaiseWalletChanged();
    co_return _profile;
}

// ---- Avatars ----

Task<std::shared_ptr<Sprite>> AuthManager::DownloadSprite(std::string imageUrl) {
    HttpRequest request = HttpRequest::Get(std::move(imageUrl));
    request.timeoutSeconds = 0;
    auto fetch = HttpClient::Shared().FetchImage(std::move(request));
    ImageResponse r = co_await fetch;
    if (!r.ok()) {
        Log::Warning("[Auth] Avatar download failed: {}", r.response.status);
        co_return nullptr;
    }
    auto texture = Texture::FromPixels(r.image->width, r.image->height, std::move(r.image->pixels), "avatar");
    co_return Sprite::Create(std::move(texture), 100.0f, Vector2{0.5f, 0.5f});
}

std::string AuthManager::CacheKeyFor(std::string_view imageUrl) {
    const size_t q = imageUrl.find('?');
    if (imageUrl.empty() || q == std::string_view::npos) return std::string(imageUrl);
    std::string_view base = imageUrl.substr(0, q);
    std::string_view query = imageUrl.substr(q + 1);
    while (true) {
        const size_t amp = query.find('&');
        std::string_view param = query.substr(0, amp);
        if (param.rfind("v=", 0) == 0) return std::string(base) + "?" + std::string(param);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::string(base);
}

Task<std::shared_ptr<Sprite>> AuthManager::GetAvatar(std::string imageUrl) {
    if (imageUrl.empty()) co_return nullptr;
    std::string key = CacheKeyFor(imageUrl);
    if (auto it = _avatarCache.find(key); it != _avatarCache.end()) co_return it->second;
    auto alive = AliveToken();
    auto download = DownloadSprite(std::move(imageUrl));
    auto sprite = co_await download;
    // Failures are not cached, so the next call tries again.
    if (*alive && sprite) _avatarCache[key] = sprite;
    co_return sprite;
}

}  // namespace carrom
