/*
 * Plain data carried between the account panels and the game server as JSON. Each struct holds
 * only values with defaults, and the macro lines at the end bind its fields to JSON keys. Coin
 * amounts are whole 32-bit numbers, while cash is a double. The few methods turn raw server values
 * into yes-or-no answers, so callers need not compare status texts or ids themselves.
 */
#pragma once
// Records of the account panels' game-server paths: profile names and pictures, withdrawals,
// bank details, invoices and referrals. JSON keys are the field names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Json.h"

namespace carrom {

struct NamesPayload {
    std::string firstName;
    std::string lastName;
};

// A picture upload (avatar or invoice): the bytes in standard Base64.
struct AvatarPayload {
    std::string contentType;
    std::string data;
};

struct WithdrawPayload {
    std::int32_t amount = 0;  // coins
};

// The state is spread over two flags: with neither set the request is still pending.
// WithdrawStatus looks at `approved` first, so it wins if both are set.
struct WithdrawDto {
    std::string id;
    std::int32_t amount = 0;  // coins
    bool approved = false;
    double cashAmount = 0;  // cash paid, once approved
    bool rejected = false;
    std::string rejectReason;
    std::string createdAt;  // ISO 8601
};

struct WithdrawListResponse {
    std::vector<WithdrawDto> rows;
};

struct BankDetailsPayload {
    std::string bankName;
    std::string bankBranch;
    std::string accountNumber;
    std::string accountName;
};

// A submitted change awaiting review.
struct BankDetailsRequestDto {
    std::string id;
    std::string bankName;
    std::string bankBranch;
    std::string accountNumber;
    std::string accountName;
};

// Approved details and a pending change can exist side by side. The approved account's fields are
// bankAccountNumber and bankAccountName here, but accountNumber and accountName in the request, so
// the two cannot be bound with one field list.
struct BankDetailsStatusDto {
    bool hasApprovedDetails = false;
    std::string bankName;
    std::string bankBranch;
    std::string bankAccountNumber;
    std::string bankAccountName;
    std::optional<BankDetailsRequestDto> pending;

    // A pending object with an empty id counts as no request.
    bool HasPending() const { return pending && !pending->id.empty(); }
};

struct InvoiceDto {
    std::string id;
    std::string imageUrl;
    std::string status;  // "APPROVED", "REJECTED", else pending
    std::int32_t coinsAwarded = 0;
    std::string rejectReason;
    std::string createdAt;  // ISO 8601

    // The comparison is exact, capitals included: "approved" would be treated as pending.
    bool IsApproved() const { return status == "APPROVED"; }
    bool IsRejected() const { return status == "REJECTED"; }
};

struct InvoiceListResponse {
    std::vector<InvoiceDto> rows;
};

struct ReferralSummary {
    std::string referralCode;
    std::int32_t friendsInvited = 0;
    std::int32_t friendsQualified = 0;
    std::int32_t coinsEarned = 0;
    std::int32_t matchThreshold = 0;
    std::int32_t rewardPerReferral = 0;
};

// A field is carried only if it is listed here, so a new struct member needs adding to its line as
// well. Renaming a member changes the JSON key.
CARROM_JSON_RECORD(NamesPayload, firstName, lastName)
CARROM_JSON_RECORD(AvatarPayload, contentType, data)
CARROM_JSON_RECORD(WithdrawPayload, amount)
CARROM_JSON_RECORD(WithdrawDto, id, amount, approved, cashAmount, rejected, rejectReason, createdAt)
CARROM_JSON_RECORD(WithdrawListResponse, rows)
CARROM_JSON_RECORD(BankDetailsPayload, bankName, bankBranch, accountNumber, accountName)
CARROM_JSON_RECORD(BankDetailsRequestDto, id, bankName, bankBranch, accountNumber, accountName)
CARROM_JSON_RECORD(BankDetailsStatusDto, hasApprovedDetails, bankName, bankBranch, bankAccountNumber,
                   bankAccountName, pending)
CARROM_JSON_RECORD(InvoiceDto, id, imageUrl, status, coinsAwarded, rejectReason, createdAt)
CARROM_JSON_RECORD(InvoiceListResponse, rows)
CARROM_JSON_RECORD(ReferralSummary, referralCode, friendsInvited, friendsQualified, coinsEarned,
                   matchThreshold, rewardPerReferral)

}  // namespace carrom
