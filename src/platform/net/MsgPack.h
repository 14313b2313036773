#pragma once
// MessagePack payloads of room messages: outgoing string-keyed maps of 32-bit floats,
// 32-bit integers, booleans, strings and lists; incoming values read by field name,
// a missing or mistyped field reading as its zero value.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace carrom {

class MsgPackMap {
public:
    MsgPackMap& Set(std::string key, float v);
    MsgPackMap& Set(std::string key, std::int32_t v);
    MsgPackMap& Set(std::string key, bool v);
    MsgPackMap& Set(std::string key, std::string v);
    MsgPackMap& Set(std::string key, const char* v) { return Set(std::move(key), std::string(v)); }
    MsgPackMap& Set(std::string key, std::vector<float> v);
    MsgPackMap& Set(std::string key, std::vector<std::int32_t> v);
    MsgPackMap& Set(std::string key, std::vector<bool> v);
    MsgPackMap& Set(std::string key, std::vector<std::string> v);
    MsgPackMap& Set(std::string key, std::vector<MsgPackMap> v);

    bool Empty() const { return _entries.empty(); }
    size_t Size() const { return _entries.size(); }
    std::string Encode() const;

private:
    enum class Kind : std::uint8_t {
        Float,
        Int,
        Bool,
        String,
        FloatList,
        IntList,
        BoolList,
        StringList,
        MapList
    };
    struct Entry {
        std::string key;
        Kind kind;
        float f = 0;
        std::int32_t i = 0;
        bool b = false;
        std::string s;
        std::vector<float> floats;
        std::vector<std::int32_t> ints;
        std::vector<bool> bools;
        std::vector<std::string> strings;
        std::vector<MsgPackMap> maps;
    };
    friend struct MsgPackWriter;
    MsgPackMap& Add(Entry e);
    template <typename V>
    MsgPackMap& Put(std::string key, Kind kind, V Entry::*field, V v);
    std::vector<Entry> _entries;
};

// A decoded incoming payload, or a part of one. Copies share the decoded data.
class MsgPackValue {
public:
    // Limits on what one payload may hold.
    static constexpr size_t MaxDepth = 16;
    static constexpr size_t MaxItems = 1u << 20;

    MsgPackValue() = default;  // an absent payload: every field reads as zero
    // Decodes bytes; nullopt with `error` set when they are not exactly one well-formed value.
    static std::optional<MsgPackValue> Parse(std::string_view bytes, std::string* error = nullptr);

    bool IsNil() const;
    bool IsMap() const;
    bool IsString() const;
    bool Has(std::string_view key) const;

    float Float(std::string_view key) const;
    double Double(std::string_view key) const;
    std::int32_t Int(std::string_view key) const;
    bool Bool(std::string_view key) const;
    std::string String(std::string_view key) const;
    std::vector<float> FloatList(std::string_view key) const;
    std::vector<std::int32_t> IntList(std::string_view key) const;
    std::vector<std::string> StringList(std::string_view key) const;
    std::vector<MsgPackValue> MapList(std::string_view key) const;
    MsgPackValue Field(std::string_view key) const;

    // The payload itself as a string (messages whose payload is a bare string).
    std::string AsString() const;
    nlohmann::ordered_json ToJson() const;

private:
    friend struct MsgPackAccess;
    MsgPackValue(std::shared_ptr<void> owner, const void* obj) : _owner(std::move(owner)), _obj(obj) {}
    std::shared_ptr<void> _owner;
    const void* _obj = nullptr;  // a msgpack::object inside _owner's zone
};

// JSON written as MessagePack (non-integral numbers as 32-bit floats), for tools.
std::string JsonToMsgPack(const nlohmann::json& j);

}  // namespace carrom
