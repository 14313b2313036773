#include "account/AmountFormatter.h"

#include <fmt/format.h>

#include <cmath>

namespace carrom {
namespace {

std::string Grouped(std::int64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Whole values without decimals, others with one decimal rounded half away from zero.
std::string Trim(float v) {
    if (v == std::floor(v)) return fmt::format("{:.0f}", v);
    double tenths = std::round(static_cast<double>(v) * 10.0);
    return fmt::format("{:.1f}", tenths / 10.0);
}

std::string FormatMagnitude(std::int64_t n) {
    if (n < 100000) return Grouped(n);
    if (n < 1000000) return Trim(static_cast<float>(n) / 1000.0f) + "K";
    return Trim(static_cast<float>(n) / 1000000.0f) + "M";
}

}  // namespace

std::string AmountFormatter::Format(std::int32_t n) {
    // Widened first: the magnitude of the lowest 32-bit value does not fit in 32 bits.
    if (n < 0) return "-" + FormatMagnitude(-static_cast<std::int64_t>(n));
    return FormatMagnitude(n);
}

}  // namespace carrom
