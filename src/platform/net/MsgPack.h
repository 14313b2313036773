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

// Reads MessagePack values one at a time from bounded bytes, with no tree in between:
// decoders pull each value straight into their record. Every read fails cleanly (and
// consumes nothing) at the end of the data or on a value of another type.
class MsgPackReader {
public:
    enum class Type : std::uint8_t { Nil, Bool, Int, Float, String, Binary, Array, Map, Ext, Invalid };

    MsgPackReader() = default;
    explicit MsgPackReader(std::string_view bytes)
        : _p(reinterpret_cast<const std::uint8_t*>(bytes.data())), _end(_p + bytes.size()) {}
    // The reader keeps no copy: bytes that die with the statement would be read after it.
    explicit MsgPackReader(std::string&&) = delete;

    bool AtEnd() const { return _p >= _end; }
    size_t Remaining() const { return static_cast<size_t>(_end - _p); }
    // The type of the value at the cursor; Invalid at the end or on a byte that starts none.
    Type Next() const;

    bool Nil();
    bool Bool(bool& out);
    // Any integer or float, as the JavaScript peer sees it.
    bool Number(double& out);
    // Integers exactly: two's complement bits, `negative` for values below zero.
    bool Integer(std::uint64_t& bits, bool& negative);
    bool String(std::string_view& out);
    bool Binary(std::string_view& out);
    // Container headers: the items (map: entries) follow, each read or skipped in turn.
    bool Array(std::uint32_t& count);
    bool Map(std::uint32_t& count);
    // Skips one value with everything inside it.
    bool Skip();

    // Lenient readers of a record's field: a value of another type is skipped and reads as
    // zero (a list: as empty; a list's item: as zero). False only when the data ends early.
    bool ReadFloat(float& out);
    bool ReadInt(std::int32_t& out);
    bool ReadText(std::string& out);
    bool ReadFloats(std::vector<float>& out);
    bool ReadInts(std::vector<std::int32_t>& out);
    bool ReadTexts(std::vector<std::string>& out);

private:
    friend class MsgPackValue;
    bool SkipWithin(size_t depth);
    // An array's or a map's header: the fix form (count in the low four bits), then the forms
    // with a 16-bit and a 32-bit count (codes Code16 and Code16 + 1).
    template <std::uint8_t Fix, std::uint8_t Code16>
    bool ContainerHeader(std::uint32_t& count);
    const std::uint8_t* _p = nullptr;
    const std::uint8_t* _end = nullptr;
};

// Numbers the JavaScript peer sends, as a 32-bit integer: truncated toward zero, clamped, NaN 0.
std::int32_t ClampToInt32(double d);

// A checked incoming payload, or a part of one: a view of its bytes. Copies share them.
class MsgPackValue {
public:
    // Limits on what one payload may hold.
    static constexpr size_t MaxDepth = 16;        // nested arrays and maps
    static constexpr size_t MaxItems = 1u << 20;  // items of one array or map, bytes of one extension

    MsgPackValue() = default;  // an absent payload: every field reads as zero
    // Checks bytes; nullopt with `error` set when they are not exactly one well-formed value
    // within the limits.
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

    // A reader at this value (at the end when absent), for decoders that walk it once.
    MsgPackReader Reader() const { return MsgPackReader(_bytes); }

    // The payload itself as a string (messages whose payload is a bare string).
    std::string AsString() const;
    nlohmann::ordered_json ToJson() const;

private:
    MsgPackValue(std::shared_ptr<const std::string> owner, std::string_view bytes)
        : _owner(std::move(owner)), _bytes(bytes) {}
    // A reader at the value of `key`, when this is a map that has it (the first one).
    bool Find(std::string_view key, MsgPackReader& at) const;

    std::shared_ptr<const std::string> _owner;
    std::string_view _bytes;  // exactly one value inside _owner; empty when absent
};

// JSON written as MessagePack (non-integral numbers as 32-bit floats), for tools.
std::string JsonToMsgPack(const nlohmann::json& j);

}  // namespace carrom
