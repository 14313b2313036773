#pragma once
// The account panels' pure rules: amounts with thousands separators, dates of history rows,
// the status line of a withdrawal or an invoice, the withdrawal screen's gate and amount
// buttons, picture sizes, and the referral share text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/AccountPanelRecords.h"
#include "platform/render/Color.h"

namespace carrom::account_panels {

// "1,234,567": every digit, grouped by three (amounts the player asked for exactly).
std::string GroupedAmount(std::int64_t n);

// An ISO 8601 time in the device's local time as "Dec 24, 2026 3:05 PM"; empty for empty; the
// text unchanged when it is no such time. A time without a zone is taken as local already.
std::string FormatDate(std::string_view iso);

struct StatusView {
    std::string text;
    Color color;
};
inline constexpr Color PendingColor{0.85f, 0.65f, 0.15f, 1};
inline constexpr Color ApprovedColor{0.35f, 0.85f, 0.45f, 1};
inline constexpr Color WithdrawRejectedColor{0.85f, 0.35f, 0.35f, 1};
inline constexpr Color InvoiceRejectedColor{0.9f, 0.35f, 0.35f, 1};
StatusView WithdrawStatus(const WithdrawDto& d);
StatusView InvoiceStatus(const InvoiceDto& d);
// A cash amount in general format: "12.5", "10", "0.01".
std::string GeneralNumber(double v);

// "Balance: 6,000 coins", with "(500 locked)" when some are.
std::string BalanceText(std::int32_t spendable, std::int32_t locked);
// A preset is clickable exactly when not busy and what remains keeps the minimum.
bool PresetClickable(std::int32_t spendable, std::int32_t amount, std::int32_t minBalanceAfterWithdraw,
                     bool busy);

// What the withdrawal screen shows for the bank-details status.
struct GateView {
    bool presetsShown = false;
    bool gateShown = false;
    std::optional<std::string> gateText;  // none: unchanged
    bool addButtonShown = false;
};
GateView BankGate(bool approved, bool pending);

// Width and height of a picture shrunk so its longest side is at most `maxSide` (never enlarged).
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize FitWithin(int width, int height, int maxSide);

// The share message with "{code}" replaced; an empty setting falls back to "Use my referral code {code}.".
std::string ShareText(std::string_view setting, std::string_view code);

}  // namespace carrom::account_panels
