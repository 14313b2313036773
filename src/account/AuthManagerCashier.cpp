// AuthManager: withdrawals, bank details and invoices. Bank account numbers and holder names
// never reach a log line: failures log the status and the server's error text only.
#include "account/AccountText.h"
#include "account/AuthManager.h"
#include "account/Base64.h"
#include "account/GameServerCall.h"
#include "platform/core/Log.h"

namespace carrom {

using account_text::ForLog;

namespace {

// "<operation> failed: <status> <body>" for a fetch that was sent and failed.
template <typename T>
void WarnFailed(std::string_view operation, const ServiceResult<T>& r) {
    // Nothing is logged for a success or for a call that never went out, such as one made without
    // a session.
    if (r || !r.sent()) return;
    // An unreadable answer is logged by its reason alone, without the body.
    if (r.unreadable())
        Log::Warning("{} failed: {} {}", operation, r.status, r.reason);
    else
        Log::Warning("{} failed: {} {}", operation, r.status, ForLog(r.body));
}

}  // namespace

// The amount is sent as given, with no check against the balance here. A refusal comes back in the
// ServiceResult for the caller to show.
Task<ServiceResult<WithdrawDto>> AuthManager::RequestWithdrawal(std::int32_t amount) {
    auto call =
        CallGameServerAsPlayer(GameServerRequest::Post("/withdrawals", ToJson(WithdrawPayload{amount})));
    co_return ReadAnswer<WithdrawDto>(co_await call);
}

Task<std::optional<std::vector<WithdrawDto>>> AuthManager::FetchWithdrawals() {
    auto call = CallGameServerAsPlayer(GameServerRequest::Get("/withdrawals"));
    auto list = ReadAnswer<WithdrawListResponse>(co_await call);
    WarnFailed("[Auth] FetchWithdrawals", list);
    // None means the fetch failed; an empty vector means the server answered with no withdrawals.
    // Callers can tell the two apart.
    if (!list) co_return std::nullopt;
    co_return std::move(list->rows);
}

Task<std::optional<BankDetailsStatusDto>> AuthManager::GetBankDetailsStatus() {
    auto call = CallGameServerAsPlayer(GameServerRequest::Get("/bank-details"));
    auto status = ReadAnswer<BankDetailsStatusDto>(co_await call);
    // The body holds the account number and holder name: only the status is logged.
    if (!status && status.sent())
        Log::Warning("[Auth] GetBankDetailsStatus failed: {} {}", status.status, status.reason);
    // The result is given up to ToOptional as an rvalue, so this must stay after the log line that
    // still reads it.
    co_return std::move(status).ToOptional();
}

Task<ServiceResult<BankDetailsRequestDto>> AuthManager::SubmitBankDetailsChange(std::string bankName,
                                                                                std::string bankBranch,
                                                                                std::string accountNumber,
                                                                                std::string accountName) {
    // The fields are filled by position, and all four are strings: swapping two would still
    // compile and send the values under the wrong names.
    BankDetailsPayload payload{std::move(bankName), std::move(bankBranch), std::move(accountNumber),
                               std::move(accountName)};
    // This method logs nothing on failure; the outcome goes to the caller in the result.
    auto call = CallGameServerAsPlayer(GameServerRequest::Post("/bank-details", ToJson(payload)));
    co_return ReadAnswer<BankDetailsRequestDto>(co_await call);
}

Task<ServiceResult<InvoiceDto>> AuthManager::UploadInvoice(std::string imageBytes, std::string contentType) {
    // Refused locally, before any encoding or request.
    if (imageBytes.empty()) co_return ServiceResult<InvoiceDto>::Fail("No image");
    // Base64 turns every 3 bytes into 4 characters, so a photo of 8,388,608 bytes becomes about
    // 11.2 million characters of JSON. FitsUploadLimit counts the bytes before this growth and is
    // not applied here, so a caller that wants the limit checks it first.
    std::string payload = ToJson(AvatarPayload{std::move(contentType), Base64Encode(imageBytes)});
    auto call = CallGameServerAsPlayer(GameServerRequest::Post("/invoices", std::move(payload)));
    co_return ReadAnswer<InvoiceDto>(co_await call);
}

// Works like FetchWithdrawals: a failed fetch gives none after WarnFailed has logged it, and an
// answer without invoices gives an empty vector.
Task<std::optional<std::vector<InvoiceDto>>> AuthManager::FetchInvoices() {
    auto call = CallGameServerAsPlayer(GameServerRequest::Get("/invoices"));
    auto list = ReadAnswer<InvoiceListResponse>(co_await call);
    WarnFailed("[Auth] FetchInvoices", list);
    if (!list) co_return std::nullopt;
    co_return std::move(list->rows);
}

}  // namespace carrom
