/*
 * Turns account records and amounts into the texts, colours and switches the panels show. The
 * functions keep no state between calls; apart from the device's time zone, which dates depend on,
 * results follow from the arguments. Dates go through a strict ISO 8601 parser to epoch seconds
 * and then to local time, and a text that does not parse is shown as it came. The status functions
 * share the number formatting and pair each text with a colour.
 */
#include "account/AccountPanelText.h"

#include <time.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace carrom::account_panels {

std::string GroupedAmount(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
        // at i = 1 (six left) and one at i = 4 (three left). The sign is kept out so it does not
        // count as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

namespace {

// Takes exactly `digits` digits and moves `at` only on success; on failure `value` may hold a
// partial number.
bool ReadInt(std::string_view s, size_t& at, int digits, int& value) {
    if (at + digits > s.size()) return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = s[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += digits;
    return true;
}

bool Expect(std::string_view s, size_t& at, char c) {
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
}

// Seconds since the epoch of an ISO 8601 time ("2026-12-24T15:05:00.123Z", "+05:30", no zone).
std::optional<std::int64_t> ParseIso(std::string_view s) {
    size_t at = 0;
    int y, mo, d, h, mi, sec = 0;
    if (!ReadInt(s, at, 4, y) || !Expect(s, at, '-') || !ReadInt(s, at, 2, mo) || !Expect(s, at, '-') ||
        !ReadInt(s, at, 2, d))
        return std::nullopt;
    if (at >= s.size() || (s[at] != 'T' && s[at] != 't' && s[at] != ' ')) return std::nullopt;
    ++at;
    if (!ReadInt(s, at, 2, h) || !Expect(s, at, ':') || !ReadInt(s, at, 2, mi)) return std::nullopt;
    // Seconds are optional, but once a colon is there two digits must follow. The comma expression
    // steps over the colon before reading them.
    if (at < s.size() && s[at] == ':' && !(++at, ReadInt(s, at, 2, sec))) return std::nullopt;
    // A fraction is skipped, not rounded, and needs at least one digit.
    if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
        ++at;
        const size_t start = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
        if (at == start) return std::nullopt;
    }
    // Second 60 is let through because ISO 8601 allows it for leap seconds.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    if (at == s.size()) {
        // -1 makes mktime work out for itself whether daylight saving time applied on that date.
        tm.tm_isdst = -1;
        return static_cast<std::int64_t>(mktime(&tm));
    }
    int offset = 0;
    if (s[at] == 'Z' || s[at] == 'z') {
        ++at;
    } else if (s[at] == '+' || s[at] == '-') {
        const int sign = s[at] == '-' ? -1 : 1;
        ++at;
        int oh, om = 0;
        if (!ReadInt(s, at, 2, oh)) return std::nullopt;
        // The colon and the minutes are optional, so "+05:30", "+0530" and "+05" all parse.
        if (at < s.size() && s[at] == ':') ++at;
        if (at < s.size() && !ReadInt(s, at, 2, om)) return std::nullopt;
        // "+05:30" gives 5 * 3600 + 30 * 60 = 19800 seconds.
        offset = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    // Text left over after the zone makes the whole time invalid.
    if (at != s.size()) return std::nullopt;
    // timegm reads the fields as UTC, and local time east of Greenwich is ahead, so the offset is
    // subtracted: 15:05 at +05:30 is 09:35 UTC.
    return static_cast<std::int64_t>(timegm(&tm)) - offset;
}

}  // namespace

std::string FormatDate(std::string_view iso) {
    if (iso.empty()) return {};
    auto t = ParseIso(iso);
    if (!t) return std::string(iso);
    const time_t when = static_cast<time_t>(*t);
    std::tm local{};
    if (!localtime_r(&when, &local)) return std::string(iso);
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Hours 0 and 12 both show as 12, and AM or PM tells them apart; 15 shows as 3.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return fmt::format("{} {}, {} {}:{:02} {}", kMonths[local.tm_mon], local.tm_mday, local.tm_year + 1900,
                       hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
}

std::string GeneralNumber(double v) {
    char buf[64];
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3, and %g
    // drops trailing zeros.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

StatusView WithdrawStatus(const WithdrawDto& d) {
    if (d.approved) return {"Approved · $" + GeneralNumber(d.cashAmount), ApprovedColor};
    if (d.rejected)
        return {d.rejectReason.empty() ? "Rejected" : "Rejected · " + d.rejectReason, WithdrawRejectedColor};
    return {"Pending", PendingColor};
}

StatusView InvoiceStatus(const InvoiceDto& d) {
    if (d.IsApproved()) return {fmt::format("Approved · +{} coins", d.coinsAwarded), ApprovedColor};
    if (d.IsRejected())
        return {d.rejectReason.empty() ? "Rejected" : "Rejected · " + d.rejectReason, InvoiceRejectedColor};
    return {"Pending", PendingColor};
}

std::string BalanceText(std::int32_t spendable, std::int32_t locked) {
    // The locked coins are only mentioned, not subtracted from the spendable figure.
    if (locked <= 0) return "Balance: " + GroupedAmount(spendable) + " coins";
    return "Balance: " + GroupedAmount(spendable) + " coins (" + GroupedAmount(locked) + " locked)";
}

bool PresetClickable(std::int32_t spendable, std::int32_t amount, std::int32_t minBalanceAfterWithdraw,
                     bool busy) {
    // Widened to 64 bits so the subtraction cannot overflow. With 6000 coins and a minimum of
    // 1000, a preset of 5000 is still clickable and 5001 is not.
    return !busy && std::int64_t{spendable} - amount >= minBalanceAfterWithdraw;
}

GateView BankGate(bool approved, bool pending) {
    // The only case with the add button: nothing is approved and nothing is waiting.
    if (!approved && !pending) return {false, true, "Add your bank details to withdraw.", true};
    if (!approved) return {false, true, "Your bank details are awaiting admin approval.", false};
    // A pending change does not block withdrawals while older details are approved, so the presets
    // stay and the notice appears beside them.
    if (pending)
        return {
            true, true,
            "Withdrawals will go to your current approved account. Your updated details are awaiting admin "
            "approval.",
            false};
    return {true, false, std::nullopt, false};
}

PictureSize FitWithin(int width, int height, int maxSide) {
    const int longest = std::max(width, height);
    if (width <= 0 || height <= 0 || maxSide <= 0 || longest <= maxSide) return {width, height};
    // One factor for both sides keeps the proportions: 4000 x 3000 with a limit of 1024 gives
    // 0.256, so 1024 x 768. A very thin picture keeps at least one pixel, where 5000 x 1 at 100
    // would round to a height of 0.
    const double k = static_cast<double>(maxSide) / longest;
    return {std::max(1, static_cast<int>(std::lround(width * k))),
            std::max(1, static_cast<int>(std::lround(height * k)))};
}

std::string ShareText(std::string_view setting, std::string_view code) {
    std::string out(setting.empty() ? std::string_view("Use my referral code {code}.") : setting);
    constexpr std::string_view key = "{code}";
    // The search resumes after the inserted code, so a code that itself contains "{code}" is not
    // expanded again and the loop ends.
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + code.size()))
        out.replace(at, key.size(), code);
    return out;
}

}  // namespace carrom::account_panels
