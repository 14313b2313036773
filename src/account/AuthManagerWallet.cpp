// AuthManager: the wallet copy, the room catalogue, the app configuration and the check
// that the account is not in use on another device.
#include <algorithm>

#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "account/GameServerCall.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceId.h"
#include "platform/net/Url.h"

namespace carrom {

using account_text::ForLog;

namespace {

// A record from a body, or none with the parser's reason in `error`.
template <typename T>
std::optional<T> ReadRecord(std::string_view body, std::string& error) {
    auto j = ParseJson(body);
    if (!j) {
        error = "not JSON";
        return std::nullopt;
    }
    try {
        return j->get<T>();
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace

std::int32_t AuthManager::Coins() const {
    if (!_profile) return 0;
    const std::int64_t spendable = std::int64_t{_profile->coins} - _profile->lockedCoins;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(spendable, 0, INT32_MAX));
}

void AuthManager::RaiseWalletChanged() {
    OnWalletChanged.Raise(Coins(), Gems());
}

void AuthManager::SetWallet(std::int32_t coins, std::int32_t gems) {
    if (!_profile) _profile.emplace();
    _profile->coins = coins;
    _profile->gems = gems;
    RaiseWalletChanged();
}

Task<std::optional<RoomCatalogue>> AuthManager::FetchRooms() {
    auto alive = AliveToken();
    std::string token = co_await GetToken();
    if (!*alive || token.empty()) co_return std::nullopt;
    auto call = CallGameServer(HttpMethod::Get, "/rooms", token, std::nullopt, 0);
    HttpResponse r = co_await call;
    if (!*alive) co_return std::nullopt;
    if (!r.ok()) {
        Log::Warning("[Auth] FetchRooms failed: {} {}", r.status, ForLog(r.body));
        co_return std::nullopt;
    }
    auto catalogue = FromJson<RoomCatalogue>(r.body);
    if (!catalogue) {
        Log::Warning("[Auth] FetchRooms parse failed: {}", ForLog(r.body));
        co_return std::nullopt;
    }
    if (catalogue->wallet) SetWallet(catalogue->wallet->coins, catalogue->wallet->gems);
    _cachedRooms = catalogue;
    co_return catalogue;
}

Task<> AuthManager::RunFetchRooms() {
    co_await FetchRooms();
}

void AuthManager::PrefetchRooms() {
    Spawn(RunFetchRooms());
}

Task<std::optional<AppConfigDto>> AuthManager::FetchAppConfig() {
    auto call = CallGameServer(HttpMethod::Get, "/app-config", "", std::nullopt, 0);
    HttpResponse r = co_await call;
    if (!r.ok()) {
        Log::Warning("[Auth] FetchAppConfig failed: {} {}", r.status, ForLog(r.body));
        co_return std::nullopt;
    }
    std::string error;
    auto config = ReadRecord<AppConfigDto>(r.body, error);
    if (!config) Log::Warning("[Auth] FetchAppConfig parse failed: {}", error);
    co_return config;
}

Task<bool> AuthManager::IsSessionBlockedElsewhere() {
    auto alive = AliveToken();
    std::string token = co_await GetToken();
    if (!*alive || token.empty()) co_return false;
    const std::string path = "/users/me/session-status?deviceId=" + Url::EncodeQueryValue(DeviceId::Get());
    auto call = CallGameServer(HttpMethod::Get, path, token, std::nullopt, sessionStatusTimeoutSeconds);
    HttpResponse r = co_await call;
    if (!r.ok()) {
        Log::Warning("[Auth] IsSessionBlockedElsewhere failed: {} {}", r.status, ForLog(r.body));
        co_return false;
    }
    if (account_text::Trim(r.body).empty()) co_return false;
    std::string error;
    auto status = ReadRecord<SessionStatusDto>(r.body, error);
    if (!status) {
        Log::Warning("[Auth] IsSessionBlockedElsewhere parse failed: {}", error);
        co_return false;
    }
    co_return status->blocked;
}

}  // namespace carrom
