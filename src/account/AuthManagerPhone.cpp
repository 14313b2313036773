// AuthManager: phone numbers, sign-up with an SMS code, password sign-in, finishing an
// interrupted registration, and the password reset.
#include <cctype>

#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "account/AuthServiceCall.h"
#include "account/GameServerCall.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/storage/Settings.h"

namespace carrom {

using account_text::ContainsIgnoringCase;

namespace {

constexpr size_t MinPasswordLength = 6;  // 16-bit text units

constexpr std::string_view InvalidNumberMessage = "Enter a valid mobile number (e.g. 077 123 4567)";
constexpr std::string_view NoVerificationMessage = "No verification in progress — please start again";
constexpr std::string_view CouldNotRegisterMessage = "Could not register username";

// Trims, then upper-cases byte by byte, so " ab12 " becomes "AB12". The cast to unsigned char is
// needed because std::toupper is undefined for negative values, which a plain char can hold for
// non-ASCII bytes. A second pass changes nothing, so SignUpWithPhone and CreateUserProfile can
// both apply it.
std::string NormalizeReferral(std::string_view code) {
    std::string out = account_text::Trim(code);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Reduces free text to "+" and digits, or nullopt when no rule fits. The rules run in order: a
// leading "+", then "00", then the local forms. "077 123 4567" keeps 0771234567, loses its zero,
// and the nine digits starting with 7 get DefaultCountryCode in front.
std::optional<std::string> AuthManager::NormalizePhone(std::optional<std::string_view> raw) {
    if (!raw) return std::nullopt;
    std::string text = account_text::Trim(*raw);
    // Runs at most twice: the "00" branch rewrites the text to start with "+", and the "+" branch
    // returns either way.
    while (true) {
        if (text.empty()) return std::nullopt;
        std::string kept;
        for (char c : text) {
            // A plus counts only as the first character kept, so "(+" still starts an
            // international number while a plus after a digit is dropped like a space or a dash.
            if (IsDigit(c) || (c == '+' && kept.empty())) kept += c;
        }
        if (kept.empty()) return std::nullopt;
        if (kept.front() == '+') {
            std::string digits = kept.substr(1);
            // International numbers are checked by length alone, 8 to 15 digits after the plus;
            // the country code itself is not examined.
            if (digits.size() >= 8 && digits.size() <= 15) return "+" + digits;
            return std::nullopt;
        }
        if (kept.rfind("00", 0) == 0) {
            text = "+" + kept.substr(2);  // international prefix written as 00
            continue;
        }
        // At most one leading zero goes; two of them were already taken as the international
        // prefix above.
        std::string digits = kept.front() == '0' ? kept.substr(1) : kept;
        if (digits.size() == 9 && digits.front() == '7')
            return "+" + std::string(DefaultCountryCode) + digits;
        // The country code typed without a plus. Only length and prefix are tested here, not the 7
        // that the nine-digit form requires.
        if (digits.size() == 11 && digits.rfind(DefaultCountryCode, 0) == 0) return "+" + digits;
        return std::nullopt;
    }
}

// Turns "+94771234567" into "077 123 4567". The length test leaves exactly nine digits after the
// prefix, which the 2, 3 and 4 digit groups use up; any other number comes back unchanged.
std::string AuthManager::FormatPhoneForDisplay(std::string_view e164) {
    if (e164.size() == 12 && e164.rfind("+94", 0) == 0) {
        std::string_view d = e164.substr(3);
        return "0" + std::string(d.substr(0, 2)) + " " + std::string(d.substr(2, 3)) + " " +
               std::string(d.substr(5, 4));
    }
    return std::string(e164);
}

// A failed result means the answer is unknown, not that the number is free, so callers must test
// the result before reading its value.
Task<ServiceResult<bool>> AuthManager::IsPhoneRegistered(std::string e164) {
    // The number starts with "+", which a query string commonly decodes as a space, so it has to
    // be encoded.
    auto call =
        CallGameServer(GameServerRequest::Get("/users/phone-registered?phone=" + Url::EncodeQueryValue(e164))
                           .Timeout(profileTimeoutSeconds));
    ServiceResult<std::string> r = co_await call;
    if (!r) co_return ServiceResult<bool>::Fail(std::string(ServerUnreachableMessage));
    // An empty answer counts as not registered.
    if (account_text::Trim(*r).empty()) co_return ServiceResult<bool>::Ok(false);
    auto answer = ReadAnswer<PhoneRegisteredResponse>(std::move(r));
    if (!answer) co_return answer.As<bool>();
    co_return ServiceResult<bool>::Ok(answer->registered);
}

// Ok means the name is free; any other result carries the text to show. Sign-up does not rely on
// this check alone, as CreateUserProfile still handles a refusal of the name.
Task<OpResult> AuthManager::IsUsernameAvailable(std::string username) {
    auto call = CallGameServer(
        GameServerRequest::Get("/users/available?username=" + Url::EncodeQueryValue(username)));
    ServiceResult<std::string> r = co_await call;
    if (!r) co_return OpResult::Fail("Could not reach server");
    auto answer = ReadAnswer<AvailabilityResponse>(std::move(r));
    if (!answer) co_return answer.ToOpResult();
    if (answer->available) co_return OpResult::Ok();
    co_return OpResult::Fail(answer->error.empty() ? "Username taken" : answer->error);
}

// Goes from cheap to costly: local checks, then the number and name checks on the game server, and
// only then the sign-up that creates the account. On success the flow continues in VerifyPhoneOtp,
// which needs the pending fields set here.
Task<OpResult> AuthManager::SignUpWithPhone(std::string phone, std::string password, std::string username,
                                            std::optional<std::string> referralCode) {
    auto e164 = NormalizePhone(phone);
    if (!e164) co_return OpResult::Fail(std::string(InvalidNumberMessage));
    // Counted in UTF-16 units rather than bytes: "é" is one unit although it takes two bytes in
    // UTF-8, and an emoji outside the basic plane counts as two.
    if (account_text::Utf16Length(password) < MinPasswordLength)
        co_return OpResult::Fail("Password must be at least 6 characters");

    auto numberCheck = IsPhoneRegistered(*e164);
    ServiceResult<bool> registered = co_await numberCheck;
    if (!registered) co_return registered.ToOpResult();
    if (*registered)
        co_return OpResult::Fail("That mobile number is already registered. Try signing in instead.");

    auto nameCheck = IsUsernameAvailable(username);
    OpResult available = co_await nameCheck;
    if (!available.ok) co_return available;

    std::string payload = ToJson(PhoneAuthPayload{*e164, password});
    auto call = PostToAuthService("/auth/v1/signup", std::move(payload));
    ServiceResult<std::string> r = co_await call;
    // The auth service can know a number that the game server reported as free, so its "already"
    // refusal is given the same meaning as the earlier check.
    if (!r) {
        std::string message = std::move(r.error);
        if (ContainsIgnoringCase(message, "already"))
            co_return OpResult::Fail("That mobile number is already registered. Try signing in.");
        co_return OpResult::Fail(std::move(message));
    }
    // Set only after the service accepted the sign-up, so a failed attempt leaves an earlier
    // pending registration as it was. The phone is held in memory here, while the name and
    // referral code also go to Settings.
    _pendingPhone = *e164;
    _pendingUsername = username;
    _pendingReferralCode = NormalizeReferral(referralCode.value_or(""));
    // Kept so that a registration cut short can be finished after a restart.
    Settings::SetString(PendingUsernameKey, _pendingUsername);
    Settings::SetString(PendingReferralKey, _pendingReferralCode);
    Settings::Save();
    co_return OpResult::Ok();
}

// Shared by VerifyPhoneOtp and VerifyPhoneResetOtp, which both make sure _pendingPhone is set
// before calling. Success stores the session, so the player is signed in from then on; the pending
// fields are left for the caller to clear.
Task<OpResult> AuthManager::VerifySmsCode(std::optional<std::string> code) {
    std::string trimmed = account_text::Trim(code.value_or(""));
    if (trimmed.empty()) co_return OpResult::Fail("Enter the code from the SMS");
    std::string payload = ToJson(VerifyOtpPayload{_pendingPhone, trimmed, "sms"});
    auto call = PostToAuthService("/auth/v1/verify", std::move(payload));
    auto session = ReadAnswer<AuthResponse>(co_await call);
    // Only a real refusal has its text searched. A success answer that could not be read skips
    // this block and is returned with its own error below.
    if (!session && !session.unreadable()) {
        const std::string& message = session.error;
        if (!message.empty() &&
            (ContainsIgnoringCase(message, "expired") || ContainsIgnoringCase(message, "invalid")))
            co_return OpResult::Fail("That code is incorrect or has expired. Request a new one.");
        co_return session.ToOpResult();
    }
    if (!session) co_return session.ToOpResult();
    if (session->access_token.empty()) co_return OpResult::Fail("Verification failed — please try again");
    StoreSession(*session);
    co_return OpResult::Ok();
}

// Memory and Settings are cleared together. If the keys stayed behind, a later SignInWithPhone
// that finds no profile would offer the old name and referral code again.
void AuthManager::ClearPendingRegistration() {
    _pendingPhone.clear();
    _pendingUsername.clear();
    _pendingReferralCode.clear();
    _interruptedUsername.clear();
    Settings::DeleteKey(PendingUsernameKey);
    Settings::DeleteKey(PendingReferralKey);
    Settings::Save();
}

Task<OpResult> AuthManager::VerifyPhoneOtp(std::optional<std::string> code) {
    if (_pendingPhone.empty()) co_return OpResult::Fail(std::string(NoVerificationMessage));
    auto verify = VerifySmsCode(std::move(code));
    OpResult verified = co_await verify;
    if (!verified.ok) co_return verified;

    // Passes the access token directly, so CreateUserProfile does not go through GetToken.
    auto create = CreateUserProfile(_pendingUsername, _accessToken);
    OpResult created = co_await create;
    if (!created.ok) {
        // The player is verified; the next sign-in leads to finishing the registration.
        _interruptedUsername = _pendingUsername;
        co_return OpResult::Fail(created.message.empty() ? std::string(CouldNotRegisterMessage)
                                                         : created.message);
    }
    // Must follow CreateUserProfile, which reads _pendingReferralCode while building its request.
    ClearPendingRegistration();
    co_await LoadPlayerData();
    PrefetchRooms();
    co_return OpResult::Ok();
}

// With nullopt the token comes from GetToken; a token that is given but empty is not replaced and
// ends in the not-authenticated failure. The referral code is no parameter: it is read from
// _pendingReferralCode, which the caller's flow must have set.
Task<OpResult> AuthManager::CreateUserProfile(std::string username, std::optional<std::string> token) {
    std::string bearer;
    if (token)
        bearer = std::move(*token);
    else
        bearer = co_await GetToken();
    if (bearer.empty()) co_return OpResult::Fail(std::string(NotAuthenticatedMessage));

    const std::string body = ToJson(UsernamePayload{username, NormalizeReferral(_pendingReferralCode)});
    constexpr int Attempts = 4;
    // Doubles after each failed attempt, giving waits of 1, 2 and 4 seconds. There is none after
    // the fourth attempt, so the waits add at most 7 seconds to the requests themselves.
    double delaySeconds = 1;
    std::string lastError;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        auto call = CallGameServer(
            GameServerRequest::Post("/users", body).Bearer(bearer).Timeout(profileTimeoutSeconds));
        ServiceResult<std::string> r = co_await call;
        if (r) co_return OpResult::Ok();
        lastError = r.error;
        // The server refused (taken, invalid, already exists): trying again cannot help.
        if (r.refused()) co_return r.ToOpResult(CouldNotRegisterMessage);
        if (attempt < Attempts) {
            Log::Warning("[Auth] CreateUserProfile attempt {} failed: {}; trying again in {} s", attempt,
                         r.reason, delaySeconds);
            co_await WaitForSeconds(delaySeconds);
            delaySeconds *= 2;
        }
    }
    co_return OpResult::Fail(lastError.empty() ? std::string(ServerUnreachableMessage) : lastError);
}

// Depends only on _pendingPhone, which sign-up and password reset both set, so it needs no
// knowledge of which flow is running.
Task<OpResult> AuthManager::ResendPhoneOtp() {
    if (_pendingPhone.empty()) co_return OpResult::Fail(std::string(NoVerificationMessage));
    std::string payload = ToJson(ResendOtpPayload{_pendingPhone, "sms"});
    auto call = PostToAuthService("/auth/v1/resend", std::move(payload));
    ServiceResult<std::string> r = co_await call;
    if (!r && ContainsIgnoringCase(r.error, "rate"))
        co_return OpResult::Fail("Please wait a moment before requesting another code.");
    co_return r.ToOpResult();
}

// Has three kinds of outcome: Ok with a profile loaded, a plain failure, or NeedsProfileMarker.
// With the marker the session is kept, because CompleteInterruptedRegistration needs its token.
Task<OpResult> AuthManager::SignInWithPhone(std::string phone, std::string password) {
    auto e164 = NormalizePhone(phone);
    if (!e164) co_return OpResult::Fail(std::string(InvalidNumberMessage));
    if (password.empty()) co_return OpResult::Fail("Enter your password");

    std::string payload = ToJson(PhoneAuthPayload{*e164, password});
    auto call = PostToAuthService("/auth/v1/token?grant_type=password", std::move(payload));
    auto session = ReadAnswer<AuthResponse>(co_await call);
    if (!session) co_return session.ToOpResult();
    if (session->access_token.empty()) co_return OpResult::Fail("No token returned");
    StoreSession(*session);

    auto profile = co_await LoadPlayerData();
    if (profile) {
        PrefetchRooms();
        co_return OpResult::Ok();
    }
    // After a server error nobody knows whether a profile exists. The session is dropped so that
    // the player signs in again instead of being led into creating a second profile.
    if (_lastProfileLoadWasServerError) {
        ClearSession();
        co_return OpResult::Fail(std::string(ServerUnreachableMessage));
    }
    // Verified but without a game profile: the login screen offers to finish the registration.
    _interruptedUsername = Settings::GetString(PendingUsernameKey);
    // CreateUserProfile takes the code from memory, which is empty after a restart, so the saved
    // one is put back first.
    _pendingReferralCode = Settings::GetString(PendingReferralKey);
    co_return OpResult::Fail(std::string(NeedsProfileMarker));
}

// Needs the session left by the sign-in, since nullopt makes CreateUserProfile fetch the token
// itself. The name may differ from the interrupted one, so it is checked afresh.
Task<OpResult> AuthManager::CompleteInterruptedRegistration(std::string username) {
    auto nameCheck = IsUsernameAvailable(username);
    OpResult available = co_await nameCheck;
    if (!available.ok) co_return available;
    auto create = CreateUserProfile(username, std::nullopt);
    OpResult created = co_await create;
    if (!created.ok) co_return created;
    _interruptedUsername.clear();
    Settings::DeleteKey(PendingUsernameKey);
    Settings::Save();
    co_await LoadPlayerData();
    PrefetchRooms();
    co_return OpResult::Ok();
}

// First of three steps: VerifyPhoneResetOtp then signs the player in with the code, and
// ChangePasswordNoReauth uses that session to set the password. The number is remembered only when
// the request succeeded.
Task<OpResult> AuthManager::RequestPhonePasswordReset(std::string phone) {
    auto e164 = NormalizePhone(phone);
    if (!e164) co_return OpResult::Fail(std::string(InvalidNumberMessage));
    // create_user false: a reset never makes an account for an unknown number.
    const std::string body = DumpJson(nlohmann::json{{"phone", *e164}, {"create_user", false}});
    auto call = PostToAuthService("/auth/v1/otp", body);
    ServiceResult<std::string> r = co_await call;
    if (r) {
        _pendingPhone = *e164;
        co_return OpResult::Ok();
    }
    if (ContainsIgnoringCase(r.error, "rate"))
        co_return OpResult::Fail("Too many requests — please wait a minute and try again.");
    co_return r.ToOpResult();
}

// A wrong code keeps _pendingPhone, so the player can try again or ask for another; success clears
// it and ends this step.
Task<OpResult> AuthManager::VerifyPhoneResetOtp(std::optional<std::string> code) {
    if (_pendingPhone.empty()) co_return OpResult::Fail("No reset in progress — please start again");
    auto verify = VerifySmsCode(std::move(code));
    OpResult verified = co_await verify;
    if (!verified.ok) co_return verified;
    _pendingPhone.clear();
    co_return OpResult::Ok();
}

// For a player who has just proved ownership by SMS and may not know the old password, so
// current_password goes out empty. ChangePassword is the variant that asks for it.
Task<OpResult> AuthManager::ChangePasswordNoReauth(std::string newPassword) {
    if (account_text::Utf16Length(newPassword) < MinPasswordLength)
        co_return OpResult::Fail("New password must be at least 6 characters");
    std::string token = co_await GetToken();
    if (token.empty()) co_return OpResult::Fail(std::string(NotAuthenticatedMessage));

    std::string payload = ToJson(ChangePasswordPayload{newPassword, ""});
    // The token travels as userToken, which makes it the bearer; with the public key alone the
    // request would name no user.
    auto call = CallAuthService({HttpMethod::Put, AuthServiceEndpoint("/auth/v1/user"), std::move(payload),
                                 authServiceAnonKey, token});
    ServiceResult<std::string> r = co_await call;
    if (r) co_return OpResult::Ok();
    Log::Warning("[Auth] ChangePasswordNoReauth failed: {}", r.status);
    co_return r.ToOpResult("Couldn't set new password");
}

}  // namespace carrom
