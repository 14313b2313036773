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

// The warning of a failed fetch: "<operation> failed: <status> <body>", or "<operation>
// parse failed: <why>" for a success answer that could not be read. Nothing for a call that
// was never sent (no session).
template <typename T>
void WarnFetchFailed(std::string_view operation, const ServiceResult<T>& r) {
    if (r) return;
    if (r.unreadable())
        Log::Warning("{} parse failed: {}", operation, r.reason);
    else if (r.sent())
        Log::Warning("{} failed: {} {}", operation, r.status, ForLog(r.body));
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

void AuthManager::SetWallet(std::int32_t coins, std::int32_t gems, std::optional<std::int32_t> lockedCoins) {
    if (!_profile) _profile.emplace();
    _profile->coins = coins;
    _profile->gems = gems;
    if (lockedCoins) _profile->lockedCoins = *lockedCoins;
    RaiseWalletChanged();
    if (!lockedCoins && IsLoggedIn() && !_holdReloading) Spawn(ReloadWalletHold());
}

Task<> AuthManager::ReloadWalletHold() {
    _holdReloading = true;
    auto load = LoadPlayerData();
    co_await load;
    _holdReloading = false;
}

Task<std::optional<RoomCatalogue>> AuthManager::FetchRooms() {
    auto call = CallGameServerAsPlayer(GameServerRequest::Get("/rooms"));
    auto catalogue = ReadAnswer<RoomCatalogue>(co_await call);
    if (!catalogue) {
        WarnFetchFailed("[Auth] FetchRooms", catalogue);
        co_return std::nullopt;
    }
    if (catalogue->wallet)
        SetWallet(catalogue->wallet->coins, catalogue->wallet->gems, catalogue->wallet->lockedCoins);
    _cachedRooms = catalogue.value;
    co_return std::move(catalogue).ToOptional();
}

Task<> AuthManager::RunFetchRooms() {
    co_await FetchRooms();
}

void AuthManager::PrefetchRooms() {
    Spawn(RunFetchRooms());
}

Task<std::optional<AppConfigDto>> AuthManager::FetchAppConfig() {
    auto call = CallGameServer(GameServerRequest::Get("/app-config"));
    auto config = ReadAnswer<AppConfigDto>(co_await call);
    WarnFetchFailed("[Auth] FetchAppConfig", config);
    co_return std::move(config).ToOptional();
}

Task<bool> AuthManager::IsSessionBlockedElsewhere() {
    const std::string path = "/users/me/session-status?deviceId=" + Url::EncodeQueryValue(DeviceId::Get());
    auto call = CallGameServerAsPlayer(GameServerRequest::Get(path).Timeout(sessionStatusTimeoutSeconds));
    ServiceResult<std::string> answer = co_await call;
    // Fails open: an empty answer, like any failure, is no block.
    if (answer && account_text::Trim(*answer).empty()) co_return false;
    auto status = ReadAnswer<SessionStatusDto>(std::move(answer));
    WarnFetchFailed("[Auth] IsSessionBlockedElsewhere", status);
    co_return status && status->blocked;
}

}  // namespace carrom
