/*
 * Wraps nlohmann::json so that unusable input gives an empty optional and dumping tolerates bad
 * UTF-8, with nesting depth checked before parsing starts.
 */
#include "platform/net/Json.h"

namespace carrom {
namespace {

// Nesting depth outside strings; the parser itself would follow any depth.
int NestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        // Brackets in strings are skipped, so [{"a":"]["}] gives 2. Stray closers can take depth
        // below zero; rejecting such text is the parser's job.
        if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text) noexcept {
    try {
        if (NestingDepth(text) > MaxJsonDepth) return std::nullopt;
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (...) {
        // Reached for failures such as running out of memory; leaving a noexcept function by
        // exception would end the program.
        return std::nullopt;
    }
}

std::string DumpJson(const nlohmann::json& j) {
    // Invalid UTF-8 becomes the replacement character, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace json_detail {
void ThrowNotAnObject(const nlohmann::json& j) {
    throw nlohmann::json::type_error::create(302, std::string("expected an object, got ") + j.type_name(),
                                             &j);
}
}  // namespace json_detail

}  // namespace carrom
