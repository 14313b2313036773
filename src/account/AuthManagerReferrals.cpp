// AuthManager: the referral summary and the signed-in password change. The password change
// confirms the current password with a sign-in of its own, whose session is not kept.
#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "account/AuthServiceCall.h"
#include "account/GameServerCall.h"
#include "platform/core/Log.h"

namespace carrom {

using account_text::ContainsIgnoringCase;

namespace {

constexpr std::string_view ReferralsFailedMessage = "Couldn't load your referrals";
constexpr std::string_view WrongPasswordMessage = "Your current password is incorrect";
constexpr std::string_view SamePasswordMessage = "New password must be different from your current one";
constexpr size_t MinPasswordLength = 6;  // the auth service's own minimum, 16-bit units

}  // namespace

// A request that was never sent is not logged, as there is no status or body to report. Failures
// before and after parsing both end with a text that can be shown.
Task<ServiceResult<ReferralSummary>> AuthManager::GetReferralSummary() {
    auto call =
        CallGameServerAsPlayer(GameServerRequest::Get("/users/me/referrals").Timeout(referralTimeoutSeconds));
    ServiceResult<std::string> raw = co_await call;
    if (!raw) {
        if (raw.sent())
            Log::Warning("[Auth] GetReferralSummary failed: {} {}", raw.status,
                         account_text::ForLog(raw.body));
        co_return ServiceResult<ReferralSummary>::Fail(raw.error.empty() ? std::string(ReferralsFailedMessage)
                                                                         : raw.error);
    }
    auto summary = ReadAnswer<ReferralSummary>(std::move(raw));
    if (!summary) {
        Log::Warning("[Auth] GetReferralSummary parse failed: {}", summary.reason);
        // The parse error is for the log; the player gets the general message instead.
        summary.error = std::string(ReferralsFailedMessage);
    }
    co_return summary;
}

// Local checks come first, then a sign-in that proves the current password, and last the change
// itself. The change uses the token fetched before that sign-in, so the player's own session stays
// the one in use.
Task<OpResult> AuthManager::ChangePassword(std::string currentPassword, std::string newPassword) {
    if (currentPassword.empty()) co_return OpResult::Fail("Enter your current password");
    if (newPassword.empty()) co_return OpResult::Fail("Enter a new password");
    if (account_text::Utf16Length(newPassword) < MinPasswordLength)
        co_return OpResult::Fail("New password must be at least 6 characters");
    if (newPassword == currentPassword) co_return OpResult::Fail(std::string(SamePasswordMessage));
    std::string token = co_await GetToken();
    if (token.empty()) co_return OpResult::Fail(std::string(NotAuthenticatedMessage));

    // The phone is the identity of a phone account even when an e-mail is known too.
    std::string confirm;
    // The confirming sign-in must name the same account as the session, so it uses the stored
    // phone or e-mail and never asks the player for one.
    if (!_phone.empty())
        confirm = ToJson(PhoneAuthPayload{_phone, currentPassword});
    else if (!_email.empty())
        confirm = ToJson(SignInPayload{_email, currentPassword});
    else
        co_return OpResult::Fail("Can't verify your account — please sign out and sign in again");
    auto signIn = PostToAuthService("/auth/v1/token?grant_type=password", std::move(confirm));
    ServiceResult<std::string> confirmed = co_await signIn;
    // Apart from a rate limit, every failure of the confirming sign-in is reported as a wrong
    // password.
    if (!confirmed) {
        if (ContainsIgnoringCase(confirmed.error, "rate"))
            co_return OpResult::Fail("Too many attempts — please wait a minute and try again.");
        co_return OpResult::Fail(std::string(WrongPasswordMessage));
    }

    // Unlike ChangePasswordNoReauth, this sends the current password along with the new one.
    std::string payload = ToJson(ChangePasswordPayload{newPassword, currentPassword});
    auto call = CallAuthService({HttpMethod::Put, AuthServiceEndpoint("/auth/v1/user"), std::move(payload),
                                 authServiceAnonKey, token});
    ServiceResult<std::string> r = co_await call;
    if (r) co_return OpResult::Ok();
    Log::Warning("[Auth] change password → {}: {}", r.status, account_text::ForLog(r.body));
    // The service can refuse an equal password too; its wording is mapped to the message used by
    // the local comparison above.
    if (ContainsIgnoringCase(r.error, "should be different"))
        co_return OpResult::Fail(std::string(SamePasswordMessage));
    // The current password was accepted a moment ago, but the service checks again and may still
    // refuse it here.
    if (r.status == 401 || r.status == 403) co_return OpResult::Fail(std::string(WrongPasswordMessage));
    co_return r.ToOpResult("Couldn't change password");
}

}  // namespace carrom
