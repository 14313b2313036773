/*
 * Percent-encodes text byte by byte for use in paths and queries. Both public encoders and Query
 * go through Encode, except that a path segment made only of dots has every byte escaped.
 */
#include "platform/net/Url.h"

namespace carrom {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0xf];
}

std::string Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned bytes keep the hex table index within 0 to 15; UTF-8 C3 A9 becomes "%C3%A9".
    for (unsigned char c : text) {
        if (Unreserved(c))
            out += static_cast<char>(c);
        else
            AppendEscaped(out, c);
    }
    return out;
}

}  // namespace

std::string Url::EncodePathSegment(std::string_view segment) {
    // Encode would leave dots alone, so ".." is escaped here to "%2E%2E", while "a.b" takes the
    // normal way.
    if (!segment.empty() && segment.find_first_not_of('.') == std::string_view::npos) {
        std::string out;
        for (unsigned char c : segment) AppendEscaped(out, c);
        return out;
    }
    return Encode(segment);
}

std::string Url::EncodeQueryValue(std::string_view value) {
    return Encode(value);
}

std::string Url::Query(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out;
    for (const auto& [key, value] : params) {
        // Each pair adds at least '=', so out is non-empty from the second pair on, even after an
        // empty key and value.
        if (!out.empty()) out += '&';
        out += Encode(key);
        out += '=';
        out += Encode(value);
    }
    return out;
}

}  // namespace carrom
