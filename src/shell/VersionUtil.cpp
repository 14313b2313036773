/*
 * Splits dotted versions into digit runs and compares them as text, which avoids any integer
 * limit. Only ParseParts converts the runs to numbers; IsOlderThan works on the runs directly.
 */
#include "shell/VersionUtil.h"

#include <limits>
#include <string>

namespace carrom {
namespace {

// Each piece's leading digits without leading zeros ("" stands for 0).
std::vector<std::string_view> Digits(std::optional<std::string_view> v) {
    std::vector<std::string_view> out;
    if (!v || v->empty()) return out;
    std::string_view rest = *v;
    while (true) {
        const size_t dot = rest.find('.');
        std::string_view piece = rest.substr(0, dot);
        size_t n = 0;
        while (n < piece.size() && piece[n] >= '0' && piece[n] <= '9') ++n;
        size_t zeros = 0;
        while (zeros < n && piece[zeros] == '0') ++zeros;
        // "1.07b.x" gives "1", "7" and "": text after the digits is dropped, and a piece without
        // digits counts as 0.
        out.push_back(piece.substr(zeros, n - zeros));
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return out;
}

// -1, 0 or 1 for two digit runs without leading zeros.
int Compare(std::string_view a, std::string_view b) {
    // Without leading zeros the longer run is the larger number, so "10" beats "9"; equal lengths
    // compare correctly as text.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

std::vector<std::int32_t> VersionUtil::ParseParts(std::optional<std::string_view> v) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> parts;
    for (std::string_view d : Digits(v)) {
        std::int64_t value = 0;
        for (char c : d) {
            value = value * 10 + (c - '0');
            // Checked after each digit, so the 64-bit value never gets far enough past the limit
            // to overflow.
            if (value > kMax) {
                value = kMax;
                break;
            }
        }
        parts.push_back(static_cast<std::int32_t>(value));
    }
    return parts;
}

bool VersionUtil::IsOlderThan(std::optional<std::string_view> current,
                              std::optional<std::string_view> minimum) {
    const auto a = Digits(current), b = Digits(minimum);
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The first differing part decides. "1.2" and "1.2.0" tie because a missing part and a
        // zero are both "".
        const int c = Compare(i < a.size() ? a[i] : "", i < b.size() ? b[i] : "");
        if (c != 0) return c < 0;
    }
    return false;
}

}  // namespace carrom
