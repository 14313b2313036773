#include "platform/net/MsgPack.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <msgpack.hpp>

namespace carrom {

// ---- outgoing ----

MsgPackMap& MsgPackMap::Add(Entry e) {
    for (auto& existing : _entries) {
        if (existing.key == e.key) {
            existing = std::move(e);
            return *this;
        }
    }
    _entries.push_back(std::move(e));
    return *this;
}

// Each Set stores its value in the entry field of its kind.
template <typename V>
MsgPackMap& MsgPackMap::Put(std::string key, Kind kind, V Entry::*field, V v) {
    Entry e;
    e.key = std::move(key);
    e.kind = kind;
    e.*field = std::move(v);
    return Add(std::move(e));
}

MsgPackMap& MsgPackMap::Set(std::string key, float v) { return Put(std::move(key), Kind::Float, &Entry::f, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, std::int32_t v) { return Put(std::move(key), Kind::Int, &Entry::i, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, bool v) { return Put(std::move(key), Kind::Bool, &Entry::b, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, std::string v) { return Put(std::move(key), Kind::String, &Entry::s, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<float> v) { return Put(std::move(key), Kind::FloatList, &Entry::floats, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<std::int32_t> v) { return Put(std::move(key), Kind::IntList, &Entry::ints, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<bool> v) { return Put(std::move(key), Kind::BoolList, &Entry::bools, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<std::string> v) { return Put(std::move(key), Kind::StringList, &Entry::strings, std::move(v)); }
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<MsgPackMap> v) { return Put(std::move(key), Kind::MapList, &Entry::maps, std::move(v)); }

struct MsgPackWriter {
    using Packer = msgpack::packer<msgpack::sbuffer>;
    // Always float32 on the wire (the packer would turn integral floats into integers).
    static void Float(msgpack::sbuffer& buf, float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        char b[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                     static_cast<char>(bits >> 8), static_cast<char>(bits)};
        buf.write(b, sizeof b);
    }
    static void Write(msgpack::sbuffer& buf, Packer& pk, const MsgPackMap& m) {
        pk.pack_map(static_cast<std::uint32_t>(m._entries.size()));
        for (const auto& e : m._entries) {
            pk.pack(e.key);
            switch (e.kind) {
                case MsgPackMap::Kind::Float:
                    Float(buf, e.f);
                    break;
                case MsgPackMap::Kind::Int:
                    pk.pack_int32(e.i);
                    break;
                case MsgPackMap::Kind::Bool:
                    e.b ? pk.pack_true() : pk.pack_false();
                    break;
                case MsgPackMap::Kind::String:
                    pk.pack(e.s);
                    break;
                case MsgPackMap::Kind::FloatList:
                    pk.pack_array(static_cast<std::uint32_t>(e.floats.size()));
                    for (float f : e.floats) Float(buf, f);
                    break;
                case MsgPackMap::Kind::IntList:
                    pk.pack_array(static_cast<std::uint32_t>(e.ints.size()));
                    for (std::int32_t i : e.ints) pk.pack_int32(i);
                    break;
                case MsgPackMap::Kind::BoolList:
                    pk.pack_array(static_cast<std::uint32_t>(e.bools.size()));
                    for (bool b : e.bools) b ? pk.pack_true() : pk.pack_false();
                    break;
                case MsgPackMap::Kind::StringList:
                    pk.pack_array(static_cast<std::uint32_t>(e.strings.size()));
                    for (const auto& s : e.strings) pk.pack(s);
                    break;
                case MsgPackMap::Kind::MapList:
                    pk.pack_array(static_cast<std::uint32_t>(e.maps.size()));
                    for (const auto& sub : e.maps) Write(buf, pk, sub);
                    break;
            }
        }
    }
};

std::string MsgPackMap::Encode() const {
    msgpack::sbuffer buf;
    msgpack::packer<msgpack::sbuffer> pk(&buf);
    MsgPackWriter::Write(buf, pk, *this);
    return std::string(buf.data(), buf.size());
}

// ---- incoming ----

std::optional<MsgPackValue> MsgPackValue::Parse(std::string_view bytes, std::string* error) {
    try {
        size_t offset = 0;
        msgpack::unpack_limit limit(MaxItems, MaxItems, bytes.size(), bytes.size(), MaxItems, MaxDepth);
        auto handle = std::make_shared<msgpack::object_handle>(
            msgpack::unpack(bytes.data(), bytes.size(), offset, nullptr, nullptr, limit));
        if (offset != bytes.size()) {
            if (error) *error = "trailing bytes after the payload";
            return std::nullopt;
        }
        const msgpack::object* obj = &handle->get();
        return MsgPackValue(std::shared_ptr<void>(handle, handle.get()), static_cast<const void*>(obj));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

struct MsgPackAccess {
    static const msgpack::object* Obj(const MsgPackValue& v) {
        return static_cast<const msgpack::object*>(v._obj);
    }
    static MsgPackValue Make(const MsgPackValue& parent, const msgpack::object* o) {
        return MsgPackValue(parent._owner, o);
    }
};

namespace {
const msgpack::object* Find(const MsgPackValue& v, std::string_view key) {
    const msgpack::object* obj = MsgPackAccess::Obj(v);
    if (!obj || obj->type != msgpack::type::MAP) return nullptr;
    const auto& map = obj->via.map;
    for (std::uint32_t i = 0; i < map.size; ++i) {
        const auto& k = map.ptr[i].key;
        if (k.type == msgpack::type::STR && std::string_view(k.via.str.ptr, k.via.str.size) == key)
            return &map.ptr[i].val;
    }
    return nullptr;
}
}  // namespace

bool MsgPackValue::IsNil() const {
    return !_obj || MsgPackAccess::Obj(*this)->type == msgpack::type::NIL;
}
bool MsgPackValue::IsMap() const {
    return _obj && MsgPackAccess::Obj(*this)->type == msgpack::type::MAP;
}
bool MsgPackValue::IsString() const {
    return _obj && MsgPackAccess::Obj(*this)->type == msgpack::type::STR;
}

namespace {
bool ToDouble(const msgpack::object& o, double& out) {
    switch (o.type) {
        case msgpack::type::POSITIVE_INTEGER:
            out = static_cast<double>(o.via.u64);
            return true;
        case msgpack::type::NEGATIVE_INTEGER:
            out = static_cast<double>(o.via.i64);
            return true;
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            out = o.via.f64;
            return true;
        default:
            return false;
    }
}

std::int32_t ToInt32(const msgpack::object& o) {
    double d;
    if (!ToDouble(o, d) || !std::isfinite(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

std::string ToText(const msgpack::object& o) {
    if (o.type == msgpack::type::STR) return std::string(o.via.str.ptr, o.via.str.size);
    return {};
}

nlohmann::ordered_json Json(const msgpack::object& o) {
    switch (o.type) {
        case msgpack::type::NIL:
            return nullptr;
        case msgpack::type::BOOLEAN:
            return o.via.boolean;
        case msgpack::type::POSITIVE_INTEGER:
            return o.via.u64;
        case msgpack::type::NEGATIVE_INTEGER:
            return o.via.i64;
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            if (!std::isfinite(o.via.f64)) return nullptr;
            return o.via.f64;
        case msgpack::type::STR:
            return std::string(o.via.str.ptr, o.via.str.size);
        case msgpack::type::BIN: {
            auto arr = nlohmann::ordered_json::array();
            for (std::uint32_t i = 0; i < o.via.bin.size; ++i)
                arr.push_back(static_cast<std::uint8_t>(o.via.bin.ptr[i]));
            return arr;
        }
        case msgpack::type::ARRAY: {
            auto arr = nlohmann::ordered_json::array();
            for (std::uint32_t i = 0; i < o.via.array.size; ++i) arr.push_back(Json(o.via.array.ptr[i]));
            return arr;
        }
        case msgpack::type::MAP: {
            auto obj = nlohmann::ordered_json::object();
            for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                const auto& k = o.via.map.ptr[i].key;
                std::string key =
                    k.type == msgpack::type::STR
                        ? ToText(k)
                        : Json(k).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                obj[key] = Json(o.via.map.ptr[i].val);
            }
            return obj;
        }
        default:
            return nullptr;
    }
}

template <typename T, typename F>
std::vector<T> List(const msgpack::object* o, F convert) {
    std::vector<T> out;
    if (!o || o->type != msgpack::type::ARRAY) return out;
    out.reserve(o->via.array.size);
    for (std::uint32_t i = 0; i < o->via.array.size; ++i) out.push_back(convert(o->via.array.ptr[i]));
    return out;
}
}  // namespace

bool MsgPackValue::Has(std::string_view key) const {
    return Find(*this, key) != nullptr;
}

double MsgPackValue::Double(std::string_view key) const {
    double d = 0;
    if (const auto* o = Find(*this, key)) ToDouble(*o, d);
    return d;
}
float MsgPackValue::Float(std::string_view key) const {
    return static_cast<float>(Double(key));
}
std::int32_t MsgPackValue::Int(std::string_view key) const {
    const auto* o = Find(*this, key);
    return o ? ToInt32(*o) : 0;
}
bool MsgPackValue::Bool(std::string_view key) const {
    const auto* o = Find(*this, key);
    return o && o->type == msgpack::type::BOOLEAN && o->via.boolean;
}
std::string MsgPackValue::String(std::string_view key) const {
    const auto* o = Find(*this, key);
    return o ? ToText(*o) : std::string();
}
std::vector<float> MsgPackValue::FloatList(std::string_view key) const {
    return List<float>(Find(*this, key), [](const msgpack::object& o) {
        double d = 0;
        ToDouble(o, d);
        return static_cast<float>(d);
    });
}
std::vector<std::int32_t> MsgPackValue::IntList(std::string_view key) const {
    return List<std::int32_t>(Find(*this, key), ToInt32);
}
std::vector<std::string> MsgPackValue::StringList(std::string_view key) const {
    return List<std::string>(Find(*this, key), ToText);
}
std::vector<MsgPackValue> MsgPackValue::MapList(std::string_view key) const {
    std::vector<MsgPackValue> out;
    const auto* o = Find(*this, key);
    if (!o || o->type != msgpack::type::ARRAY) return out;
    for (std::uint32_t i = 0; i < o->via.array.size; ++i)
        out.push_back(MsgPackAccess::Make(*this, &o->via.array.ptr[i]));
    return out;
}
MsgPackValue MsgPackValue::Field(std::string_view key) const {
    const auto* o = Find(*this, key);
    return o ? MsgPackAccess::Make(*this, o) : MsgPackValue();
}

std::string MsgPackValue::AsString() const {
    return _obj ? ToText(*MsgPackAccess::Obj(*this)) : std::string();
}

nlohmann::ordered_json MsgPackValue::ToJson() const {
    return _obj ? Json(*MsgPackAccess::Obj(*this)) : nlohmann::ordered_json();
}

namespace {
void PackJson(msgpack::sbuffer& buf, msgpack::packer<msgpack::sbuffer>& pk, const nlohmann::json& j,
              int depth) {
    if (depth > 32) {
        pk.pack_nil();
        return;
    }
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            pk.pack_nil();
            break;
        case nlohmann::json::value_t::boolean:
            j.get<bool>() ? pk.pack_true() : pk.pack_false();
            break;
        case nlohmann::json::value_t::number_integer:
            pk.pack_int64(j.get<std::int64_t>());
            break;
        case nlohmann::json::value_t::number_unsigned:
            pk.pack_uint64(j.get<std::uint64_t>());
            break;
        case nlohmann::json::value_t::number_float:
            MsgPackWriter::Float(buf, static_cast<float>(j.get<double>()));
            break;
        case nlohmann::json::value_t::string:
            pk.pack(j.get_ref<const std::string&>());
            break;
        case nlohmann::json::value_t::array:
            pk.pack_array(static_cast<std::uint32_t>(j.size()));
            for (const auto& e : j) PackJson(buf, pk, e, depth + 1);
            break;
        case nlohmann::json::value_t::object:
            pk.pack_map(static_cast<std::uint32_t>(j.size()));
            for (auto it = j.begin(); it != j.end(); ++it) {
                pk.pack(it.key());
                PackJson(buf, pk, it.value(), depth + 1);
            }
            break;
        default:
            pk.pack_nil();
            break;
    }
}
}  // namespace

std::string JsonToMsgPack(const nlohmann::json& j) {
    msgpack::sbuffer buf;
    msgpack::packer<msgpack::sbuffer> pk(&buf);
    PackJson(buf, pk, j, 0);
    return std::string(buf.data(), buf.size());
}

}  // namespace carrom
