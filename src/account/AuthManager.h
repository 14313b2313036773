#pragma once
// AuthManager: the one client of the auth service and of the game server's account API.
// It owns the session (tokens and expiry), the signed-in player's profile and wallet, the
// room catalogue and the avatar cache. Every operation completes on the main thread and
// reports failures as values, never by throwing: (success, message) for what the player asked
// for, the record or none for fetches. Every call goes through one of the two request patterns
// (GameServerCall.h, AuthServiceCall.h) and yields a ServiceResult; an operation still running
// when the manager is destroyed ends at its next await with its failure value.
//
// Concerns, one file each: AuthManager.cpp (life, session, token, profile load),
// AuthManagerPhone.cpp (phone sign-up, login, reset), AuthManagerWallet.cpp (wallet, rooms,
// app configuration, session check), AuthManagerAvatars.cpp (avatar download and cache),
// AuthManagerAccount.cpp (account deactivation), AuthManagerProfile.cpp (names and avatar
// upload), AuthManagerCashier.cpp (withdrawals, bank details, invoices),
// AuthManagerReferrals.cpp (referral summary, signed-in password change).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/AccountPanelRecords.h"
#include "account/AppConfigDto.h"
#include "account/AuthRecords.h"
#include "account/PlayerProfile.h"
#include "account/RoomCatalogue.h"
#include "account/ServiceResult.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/OpResult.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Task.h"

namespace carrom {

class Sprite;
struct GameServerRequest;

class AuthManager : public SingleInstance<AuthManager> {
public:
    // Member coroutines stop at their next await once the manager is gone.
    using CoroutinesEndWithObject = void;

    // Per-deployment settings; the defaults come from the server settings asset.
    std::string authServiceUrl;               // auth service base address; a trailing "/" is trimmed
    std::string authServiceAnonKey;           // public key: "apikey" on every auth call; never logged
    double profileTimeoutSeconds = 15;        // GET /users/me, POST /users, GET /users/phone-registered
    double sessionStatusTimeoutSeconds = 10;  // GET /users/me/session-status

    static constexpr std::string_view DefaultCountryCode = "94";
    static constexpr std::string_view NeedsProfileMarker = "__NEEDS_PROFILE__";

    // Persistent keys. The refresh token lives only in SecureStore; the rest in Settings.
    static constexpr std::string_view RefreshTokenKey = "auth_refresh_token";
    static constexpr std::string_view EmailKey = "auth_email";
    static constexpr std::string_view PhoneKey = "auth_phone";
    static constexpr std::string_view PendingUsernameKey = "auth_pending_username";
    static constexpr std::string_view PendingReferralKey = "auth_pending_referral";

    AuthManager();
    void Awake() override;
    void OnDestroy() override;

    // ---- Session and profile ----
    bool IsLoggedIn() const { return !_accessToken.empty(); }
    const std::string& AccessToken() const { return _accessToken; }
    const std::optional<PlayerProfile>& Profile() const { return _profile; }
    const std::string& Email() const { return _email; }
    const std::string& Phone() const { return _phone; }
    const std::string& Username() const { return _username; }
    const std::shared_ptr<Sprite>& AvatarSprite() const { return _avatarSprite; }
    bool LastProfileLoadWasServerError() const { return _lastProfileLoadWasServerError; }
    // The game server's base address, read from the server settings on every call.
    static std::string gameServerHttpUrl();

    Event<> OnProfileChanged;
    Event<std::int32_t, std::int32_t> OnWalletChanged;  // spendable coins, gems

    // Restores the session from the stored refresh token; true when signed in.
    Task<bool> TryAutoSignIn();
    // A usable access token, refreshed first in its last 5 minutes; empty without a session.
    Task<std::string> GetToken();
    // Local only: forgets the session and its stored keys.
    void SignOut();
    Task<std::optional<PlayerProfile>> LoadPlayerData();
    // A game-server call as the signed-in player: the bearer token comes from GetToken();
    // without a session nothing is sent and the result fails with "Not authenticated".
    Task<ServiceResult<std::string>> CallGameServerAsPlayer(GameServerRequest request);

    // ---- Phone sign-up, login and password reset ----
    // "+" and digits, or none when the text is no usable mobile number.
    static std::optional<std::string> NormalizePhone(std::optional<std::string_view> raw);
    static std::string FormatPhoneForDisplay(std::string_view e164);
    std::string PendingPhoneDisplay() const { return FormatPhoneForDisplay(_pendingPhone); }
    const std::string& InterruptedUsername() const { return _interruptedUsername; }

    // Whether the number has an account; fails with a text when the server could not answer.
    Task<ServiceResult<bool>> IsPhoneRegistered(std::string e164);
    Task<OpResult> IsUsernameAvailable(std::string username);
    Task<OpResult> SignUpWithPhone(std::string phone, std::string password, std::string username,
                                   std::optional<std::string> referralCode);
    Task<OpResult> VerifyPhoneOtp(std::optional<std::string> code);
    Task<OpResult> ResendPhoneOtp();
    // `token` none: the session's token from GetToken().
    Task<OpResult> CreateUserProfile(std::string username, std::optional<std::string> token);
    Task<OpResult> SignInWithPhone(std::string phone, std::string password);
    Task<OpResult> CompleteInterruptedRegistration(std::string username);
    Task<OpResult> RequestPhonePasswordReset(std::string phone);
    Task<OpResult> VerifyPhoneResetOtp(std::optional<std::string> code);
    Task<OpResult> ChangePasswordNoReauth(std::string newPassword);

    // ---- Wallet, rooms, app configuration ----
    std::int32_t Coins() const;  // spendable: coins less locked coins, never below 0
    std::int32_t RawCoins() const { return _profile ? _profile->coins : 0; }
    std::int32_t LockedCoins() const { return _profile ? _profile->lockedCoins : 0; }
    std::int32_t Gems() const { return _profile ? _profile->gems : 0; }
    // Coins and gems as the server now has them. Without `lockedCoins` the old hold is kept and,
    // while signed in, the profile is read again for the current one (a match start or end
    // moves coins into or out of the hold while the room names only the total).
    void SetWallet(std::int32_t coins, std::int32_t gems,
                   std::optional<std::int32_t> lockedCoins = std::nullopt);
    Task<std::optional<RoomCatalogue>> FetchRooms();
    // Starts FetchRooms without waiting for it.
    void PrefetchRooms();
    const std::optional<RoomCatalogue>& CachedRooms() const { return _cachedRooms; }
    Task<std::optional<AppConfigDto>> FetchAppConfig();
    // Fails open: only an explicit "blocked" from the server yields true.
    Task<bool> IsSessionBlockedElsewhere();

    // ---- Account ----
    // Deletes the account on the game server; the session is left to the caller to end.
    Task<OpResult> DeactivateAccount();

    // ---- Profile ----
    Task<OpResult> UpdateNames(std::string firstName, std::string lastName);
    // `imageBytes` are the picture's encoded bytes (JPEG).
    Task<OpResult> UploadAvatar(std::string imageBytes, std::string contentType);

    // ---- Withdrawals, bank details and invoices ----
    Task<ServiceResult<WithdrawDto>> RequestWithdrawal(std::int32_t amount);
    Task<std::optional<std::vector<WithdrawDto>>> FetchWithdrawals();
    Task<std::optional<BankDetailsStatusDto>> GetBankDetailsStatus();
    Task<ServiceResult<BankDetailsRequestDto>> SubmitBankDetailsChange(std::string bankName,
                                                                       std::string bankBranch,
                                                                       std::string accountNumber,
                                                                       std::string accountName);
    Task<ServiceResult<InvoiceDto>> UploadInvoice(std::string imageBytes, std::string contentType);
    Task<std::optional<std::vector<InvoiceDto>>> FetchInvoices();

    // ---- Referrals and the signed-in password change ----
    double referralTimeoutSeconds = 15;
    // The summary, or none with the message.
    Task<ServiceResult<ReferralSummary>> GetReferralSummary();
    Task<OpResult> ChangePassword(std::string currentPassword, std::string newPassword);

    // ---- Avatars ----
    Task<std::shared_ptr<Sprite>> GetAvatar(std::string imageUrl);
    // Addresses that differ only in query parameters other than the first "v=" share a key.
    static std::string CacheKeyFor(std::string_view imageUrl);
    Task<std::shared_ptr<Sprite>> DownloadSprite(std::string imageUrl);

    // The error text of a failure body: `error`, `msg`, `message`, else the body itself.
    static std::string ParseError(std::string_view body);

    // User-facing texts.
    static constexpr std::string_view NotAuthenticatedMessage = "Not authenticated";
    static constexpr std::string_view ServerUnreachableMessage =
        "Couldn't reach the game server. Please try again.";
    // A success answer whose body cannot be read.
    static constexpr std::string_view UnreadableAnswerMessage = UnreadableAnswerText;

private:
    // The auth-service call of every auth operation but the password updates; logs failures.
    Task<ServiceResult<std::string>> PostToAuthService(std::string path, std::string json);
    std::string AuthServiceEndpoint(std::string_view path) const;
    Task<> RefreshToken();
    void StoreSession(const AuthResponse& r);
    void ClearSession();
    // The shared steps of both code checks: validate, verify, store the session.
    Task<OpResult> VerifySmsCode(std::optional<std::string> code);
    Task<> RunFetchRooms();
    Task<> ReloadWalletHold();
    void RaiseWalletChanged();
    void ClearPendingRegistration();

    std::string _accessToken;
    std::string _refreshToken;
    std::int64_t _expiresAt = 0;           // Unix seconds, UTC
    std::uint64_t _sessionGeneration = 0;  // bumped when the session is cleared
    std::string _email;
    std::string _phone;
    std::string _username;
    std::optional<PlayerProfile> _profile;
    std::shared_ptr<Sprite> _avatarSprite;
    bool _lastProfileLoadWasServerError = false;
    bool _holdReloading = false;  // a profile read for the wallet's hold is under way
    std::optional<RoomCatalogue> _cachedRooms;
    std::map<std::string, std::shared_ptr<Sprite>> _avatarCache;

    std::string _pendingPhone;
    std::string _pendingUsername;
    std::string _pendingReferralCode;
    std::string _interruptedUsername;
};

}  // namespace carrom
