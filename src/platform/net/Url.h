#pragma once
// Url: percent-encoding of values that go into a URL, so that outside text (ids, names,
// search terms) can never change which path or parameter a request addresses.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carrom {

struct Url {
    // One path segment: everything but letters, digits and "-._~" is encoded, "/" included;
    // a segment of only dots is encoded too, so it cannot climb the path.
    static std::string EncodePathSegment(std::string_view segment);
    // One query key or value: everything but letters, digits and "-._~" (a space is "%20").
    static std::string EncodeQueryValue(std::string_view value);
    // "k1=v1&k2=v2" with keys and values encoded, in the given order.
    static std::string Query(const std::vector<std::pair<std::string, std::string>>& params);
};

}  // namespace carrom
