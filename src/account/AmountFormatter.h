#pragma once
// AmountFormatter: every coin amount on screen, the same way and independent of locale
// (1,500 · 123.5K · 2.5M).
#include <cstdint>
#include <string>

namespace carrom {

class AmountFormatter {
public:
    static std::string Format(std::int32_t n);
};

}  // namespace carrom
