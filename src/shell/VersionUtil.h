#pragma once
// VersionUtil: dotted version numbers as the boot screen's version gate compares them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace carrom {

class VersionUtil {
public:
    // The number formed by each dot-separated piece's leading digits (0 when it has none);
    // a value beyond a 32-bit integer reads as INT32_MAX. None or "" gives no parts.
    static std::vector<std::int32_t> ParseParts(std::optional<std::string_view> v);
    // True when `current` is older than `minimum`, part by part, a missing part counting as 0.
    // Parts are compared as whole decimal numbers of any length, so a huge part neither
    // overflows nor ties with another huge one.
    static bool IsOlderThan(std::optional<std::string_view> current, std::optional<std::string_view> minimum);
};

}  // namespace carrom
