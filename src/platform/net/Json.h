#pragma once
// Json: plain records to and from JSON. Keys are the field names; every field is written;
// a missing or null key leaves the field's default; unknown keys are ignored. Parsing never
// throws: bad input (syntax, wrong types, too deep) gives none.
//
//   struct RoomDto { std::string id; int entryFee = 0; std::optional<std::string> theme; };
//   CARROM_JSON_RECORD(RoomDto, id, entryFee, theme)
//   std::optional<RoomDto> room = FromJson<RoomDto>(response.body);
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// std::optional fields: none is written as null, and null or missing reads as none.
namespace nlohmann {
template <typename T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& v) {
        if (v)
            j = *v;
        else
            j = nullptr;
    }
    static void from_json(const json& j, std::optional<T>& v) {
        if (j.is_null())
            v.reset();
        else
            v = j.get<T>();
    }
};
}  // namespace nlohmann

namespace carrom {

// Deeper input is refused; legitimate records nest a few levels.
inline constexpr int MaxJsonDepth = 64;

// Parses any JSON value; none on a syntax error or nesting beyond MaxJsonDepth.
std::optional<nlohmann::json> ParseJson(std::string_view text) noexcept;

// Kept apart from FromJson(text): a string converts to a JSON string value implicitly.
template <typename T>
std::optional<T> FromJsonValue(const nlohmann::json& j) noexcept {
    try {
        return j.get<T>();
    } catch (...) {
        return std::nullopt;
    }
}

template <typename T>
std::optional<T> FromJson(std::string_view text) noexcept {
    auto j = ParseJson(text);
    if (!j) return std::nullopt;
    return FromJsonValue<T>(*j);
}

// Compact JSON text; text that is not valid UTF-8 is written with replacement characters.
std::string DumpJson(const nlohmann::json& j);

template <typename T>
std::string ToJson(const T& record) {
    return DumpJson(nlohmann::json(record));
}

namespace json_detail {
template <typename T>
void ReadField(const nlohmann::json& j, const char* key, T& field) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    it->get_to(field);
}
[[noreturn]] void ThrowNotAnObject(const nlohmann::json& j);
}  // namespace json_detail

}  // namespace carrom

#define CARROM_JSON_READ_FIELD(field) \
    ::carrom::json_detail::ReadField(nlohmann_json_j, #field, nlohmann_json_t.field);

// Declares to_json/from_json for a record; place it in the record's namespace.
#define CARROM_JSON_RECORD(Type, ...)                                                               \
    inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {             \
        nlohmann_json_j = nlohmann::json::object();                                                 \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                    \
    }                                                                                               \
    inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) {           \
        if (!nlohmann_json_j.is_object()) ::carrom::json_detail::ThrowNotAnObject(nlohmann_json_j); \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CARROM_JSON_READ_FIELD, __VA_ARGS__))              \
    }
