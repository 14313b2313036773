#include "platform/net/MsgPack.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>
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

MsgPackMap& MsgPackMap::Set(std::string key, float v) {
    return Put(std::move(key), Kind::Float, &Entry::f, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, std::int32_t v) {
    return Put(std::move(key), Kind::Int, &Entry::i, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, bool v) {
    return Put(std::move(key), Kind::Bool, &Entry::b, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, std::string v) {
    return Put(std::move(key), Kind::String, &Entry::s, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<float> v) {
    return Put(std::move(key), Kind::FloatList, &Entry::floats, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<std::int32_t> v) {
    return Put(std::move(key), Kind::IntList, &Entry::ints, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<bool> v) {
    return Put(std::move(key), Kind::BoolList, &Entry::bools, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<std::string> v) {
    return Put(std::move(key), Kind::StringList, &Entry::strings, std::move(v));
}
MsgPackMap& MsgPackMap::Set(std::string key, std::vector<MsgPackMap> v) {
    return Put(std::move(key), Kind::MapList, &Entry::maps, std::move(v));
}

// The packer's output, grown in place and handed over without a copy.
struct PayloadBuffer {
    std::string bytes;
    void write(const char* p, size_t n) { bytes.append(p, n); }
};

struct MsgPackWriter {
    using Packer = msgpack::packer<PayloadBuffer>;
    static void Float(char* out, float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        out[0] = static_cast<char>(0xca);
        out[1] = static_cast<char>(bits >> 24);
        out[2] = static_cast<char>(bits >> 16);
        out[3] = static_cast<char>(bits >> 8);
        out[4] = static_cast<char>(bits);
    }
    // Always float32 on the wire (the packer would turn integral floats into integers).
    static void Float(PayloadBuffer& buf, float f) {
        char b[5];
        Float(b, f);
        buf.write(b, sizeof b);
    }
    static void Floats(PayloadBuffer& buf, const std::vector<float>& list) {
        size_t at = buf.bytes.size();
        buf.bytes.resize(at + 5 * list.size());
        char* out = buf.bytes.data() + at;
        for (float f : list) Float(out, f), out += 5;
    }
    static void Write(PayloadBuffer& buf, Packer& pk, const MsgPackMap& m) {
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
                    Floats(buf, e.floats);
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
    PayloadBuffer buf;
    MsgPackWriter::Packer pk(buf);
    MsgPackWriter::Write(buf, pk, *this);
    return std::move(buf.bytes);
}

// ---- incoming ----

namespace {
std::uint16_t Be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint64_t Be64(const std::uint8_t* p) {
    return std::uint64_t(Be32(p)) << 32 | Be32(p + 4);
}
float Float32At(const std::uint8_t* p) {
    std::uint32_t bits = Be32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool IsMapByte(std::uint8_t b) {
    return (b & 0xf0) == 0x80 || b == 0xde || b == 0xdf;
}

// Scans one value at p and moves p past it: false, with `why`, when it is cut short, holds a
// byte that starts no value, or goes past the limits. The containers still open are a stack
// of item counts, so hostile nesting costs no recursion.
bool Scan(const std::uint8_t*& p, const std::uint8_t* end, const char*& why) {
    std::uint64_t left[MsgPackValue::MaxDepth + 1];
    size_t open = 0;
    left[0] = 1;
    for (;;) {
        while (left[open] == 0) {
            if (open == 0) return true;
            --open;
        }
        if (p >= end) return why = "cut short", false;
        std::uint8_t b = *p;
        if (b == 0xca) {
            // A run of 32-bit floats: the bulk of a shot record.
            std::uint64_t n = left[open];
            while (n >= 4 && end - p >= 20 && p[0] == 0xca && p[5] == 0xca && p[10] == 0xca && p[15] == 0xca)
                p += 20, n -= 4;
            while (n && end - p >= 5 && *p == 0xca) p += 5, --n;
            if (n == left[open]) return why = "cut short", false;
            left[open] = n;
            continue;
        }
        --left[open];
        size_t avail = static_cast<size_t>(end - p) - 1;
        size_t head = 0;           // bytes after the type byte that hold a length or a count
        std::uint64_t length = 0;  // payload bytes
        std::uint64_t items = 0;   // container: values inside
        bool container = false;
        if (b <= 0x7f || b >= 0xe0 || b == 0xc0 || b == 0xc2 || b == 0xc3) {
        } else if (b <= 0x8f) {
            container = true, items = 2u * (b & 0x0f);
        } else if (b <= 0x9f) {
            container = true, items = b & 0x0f;
        } else if (b <= 0xbf) {
            length = b & 0x1f;
        } else {
            switch (b) {
                case 0xc4:
                case 0xd9:
                    head = 1;
                    break;
                case 0xc5:
                case 0xda:
                    head = 2;
                    break;
                case 0xc6:
                case 0xdb:
                    head = 4;
                    break;
                case 0xc7:
                    head = 1, length = 1;
                    break;
                case 0xc8:
                    head = 2, length = 1;
                    break;
                case 0xc9:
                    head = 4, length = 1;
                    break;
                case 0xcb:
                case 0xcf:
                case 0xd3:
                    length = 8;
                    break;
                case 0xcc:
                case 0xd0:
                    length = 1;
                    break;
                case 0xcd:
                case 0xd1:
                    length = 2;
                    break;
                case 0xce:
                case 0xd2:
                    length = 4;
                    break;
                case 0xd4:
                case 0xd5:
                case 0xd6:
                case 0xd7:
                case 0xd8:
                    length = 1 + (1u << (b - 0xd4));  // type byte and data
                    break;
                case 0xdc:
                case 0xde:
                    head = 2, container = true;
                    break;
                case 0xdd:
                case 0xdf:
                    head = 4, container = true;
                    break;
                default:
                    return why = "a byte that starts no value", false;
            }
        }
        if (avail < head) return why = "cut short", false;
        if (head) {
            std::uint64_t n = head == 1 ? p[1] : head == 2 ? Be16(p + 1) : Be32(p + 1);
            if (container) {
                if (n > MsgPackValue::MaxItems) return why = "too many items", false;
                items = IsMapByte(b) ? 2 * n : n;
            } else {
                if (b >= 0xc7 && b <= 0xc9 && n + 1 > MsgPackValue::MaxItems)
                    return why = "extension too large", false;
                length += n;
            }
        }
        avail -= head;
        if (container) {
            if (open == MsgPackValue::MaxDepth) return why = "nested too deep", false;
            if (items > avail) return why = "cut short", false;  // every item takes a byte at least
            p += 1 + head;
            left[++open] = items;
            continue;
        }
        if (avail < length) return why = "cut short", false;
        p += 1 + head + length;
    }
}

}  // namespace

std::int32_t ClampToInt32(double d) {
    if (!std::isfinite(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

MsgPackReader::Type MsgPackReader::Next() const {
    if (AtEnd()) return Type::Invalid;
    std::uint8_t b = *_p;
    if (b <= 0x7f || b >= 0xe0) return Type::Int;
    if (b <= 0x8f) return Type::Map;
    if (b <= 0x9f) return Type::Array;
    if (b <= 0xbf) return Type::String;
    switch (b) {
        case 0xc0:
            return Type::Nil;
        case 0xc2:
        case 0xc3:
            return Type::Bool;
        case 0xc4:
        case 0xc5:
        case 0xc6:
            return Type::Binary;
        case 0xc7:
        case 0xc8:
        case 0xc9:
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8:
            return Type::Ext;
        case 0xca:
        case 0xcb:
            return Type::Float;
        case 0xd9:
        case 0xda:
        case 0xdb:
            return Type::String;
        case 0xdc:
        case 0xdd:
            return Type::Array;
        case 0xde:
        case 0xdf:
            return Type::Map;
        case 0xc1:
            return Type::Invalid;
        default:
            return Type::Int;  // 0xcc to 0xd3
    }
}

bool MsgPackReader::Nil() {
    if (AtEnd() || *_p != 0xc0) return false;
    ++_p;
    return true;
}

bool MsgPackReader::Bool(bool& out) {
    if (AtEnd() || (*_p != 0xc2 && *_p != 0xc3)) return false;
    out = *_p++ == 0xc3;
    return true;
}

bool MsgPackReader::Number(double& out) {
    if (AtEnd()) return false;
    std::uint8_t b = *_p;
    if (b <= 0x7f) {
        out = b;
        ++_p;
        return true;
    }
    if (b >= 0xe0) {
        out = static_cast<std::int8_t>(b);
        ++_p;
        return true;
    }
    size_t avail = Remaining() - 1;
    const std::uint8_t* v = _p + 1;
    size_t width;
    switch (b) {
        case 0xca:
            width = 4;
            if (avail >= width) out = Float32At(v);
            break;
        case 0xcb:
            width = 8;
            if (avail >= width) {
                std::uint64_t bits = Be64(v);
                std::memcpy(&out, &bits, sizeof out);
            }
            break;
        case 0xcc:
            width = 1;
            if (avail >= width) out = v[0];
            break;
        case 0xcd:
            width = 2;
            if (avail >= width) out = Be16(v);
            break;
        case 0xce:
            width = 4;
            if (avail >= width) out = Be32(v);
            break;
        case 0xcf:
            width = 8;
            if (avail >= width) out = static_cast<double>(Be64(v));
            break;
        case 0xd0:
            width = 1;
            if (avail >= width) out = static_cast<std::int8_t>(v[0]);
            break;
        case 0xd1:
            width = 2;
            if (avail >= width) out = static_cast<std::int16_t>(Be16(v));
            break;
        case 0xd2:
            width = 4;
            if (avail >= width) out = static_cast<std::int32_t>(Be32(v));
            break;
        case 0xd3:
            width = 8;
            if (avail >= width) out = static_cast<double>(static_cast<std::int64_t>(Be64(v)));
            break;
        default:
            return false;
    }
    if (avail < width) return false;
    _p += 1 + width;
    return true;
}

bool MsgPackReader::Integer(std::uint64_t& bits, bool& negative) {
    if (AtEnd()) return false;
    std::uint8_t b = *_p;
    if (b <= 0x7f || b >= 0xe0) {
        negative = b >= 0xe0;
        bits = negative ? static_cast<std::uint64_t>(static_cast<std::int8_t>(b)) : b;
        ++_p;
        return true;
    }
    if (b < 0xcc || b > 0xd3) return false;
    size_t width = size_t(1) << ((b - 0xcc) & 3);
    if (Remaining() - 1 < width) return false;
    const std::uint8_t* v = _p + 1;
    std::uint64_t raw = width == 1 ? v[0] : width == 2 ? Be16(v) : width == 4 ? Be32(v) : Be64(v);
    negative = false;
    if (b >= 0xd0) {  // signed: extend from its width
        int shift = int(64 - 8 * width);
        auto value = static_cast<std::int64_t>(raw << shift) >> shift;
        negative = value < 0;
        raw = static_cast<std::uint64_t>(value);
    }
    bits = raw;
    _p += 1 + width;
    return true;
}

bool MsgPackReader::Binary(std::string_view& out) {
    if (AtEnd() || *_p < 0xc4 || *_p > 0xc6) return false;
    size_t head = size_t(1) << (*_p - 0xc4);
    size_t avail = Remaining() - 1;
    if (avail < head) return false;
    std::uint64_t length = head == 1 ? _p[1] : head == 2 ? Be16(_p + 1) : Be32(_p + 1);
    if (avail - head < length) return false;
    out = std::string_view(reinterpret_cast<const char*>(_p + 1 + head), static_cast<size_t>(length));
    _p += 1 + head + length;
    return true;
}

bool MsgPackReader::String(std::string_view& out) {
    if (AtEnd()) return false;
    std::uint8_t b = *_p;
    size_t avail = Remaining() - 1;
    size_t head;
    std::uint64_t length;
    if (b >= 0xa0 && b <= 0xbf) {
        head = 0, length = b & 0x1f;
    } else if (b == 0xd9 && avail >= 1) {
        head = 1, length = _p[1];
    } else if (b == 0xda && avail >= 2) {
        head = 2, length = Be16(_p + 1);
    } else if (b == 0xdb && avail >= 4) {
        head = 4, length = Be32(_p + 1);
    } else {
        return false;
    }
    if (avail - head < length) return false;
    out = std::string_view(reinterpret_cast<const char*>(_p + 1 + head), static_cast<size_t>(length));
    _p += 1 + head + length;
    return true;
}

template <std::uint8_t Fix, std::uint8_t Code16>
bool MsgPackReader::ContainerHeader(std::uint32_t& count) {
    if (AtEnd()) return false;
    std::uint8_t b = *_p;
    size_t avail = Remaining() - 1;
    if ((b & 0xf0) == Fix) {
        count = b & 0x0f;
        _p += 1;
    } else if (b == Code16 && avail >= 2) {
        count = Be16(_p + 1);
        _p += 3;
    } else if (b == Code16 + 1 && avail >= 4) {
        count = Be32(_p + 1);
        _p += 5;
    } else {
        return false;
    }
    return true;
}

bool MsgPackReader::Array(std::uint32_t& count) {
    return ContainerHeader<0x90, 0xdc>(count);
}

bool MsgPackReader::Map(std::uint32_t& count) {
    return ContainerHeader<0x80, 0xde>(count);
}

bool MsgPackReader::Skip() {
    const char* why;
    return Scan(_p, _end, why);
}

bool MsgPackReader::ReadFloat(float& out) {
    double d;
    if (Number(d)) {
        out = static_cast<float>(d);
        return true;
    }
    out = 0;
    return Skip();
}

bool MsgPackReader::ReadInt(std::int32_t& out) {
    double d;
    if (Number(d)) {
        out = ClampToInt32(d);
        return true;
    }
    out = 0;
    return Skip();
}

bool MsgPackReader::ReadText(std::string& out) {
    std::string_view s;
    if (String(s)) {
        out.assign(s);
        return true;
    }
    out.clear();
    return Skip();
}

namespace {
// A list's header; a value of another type is skipped and reads as an empty list.
bool ListHeader(MsgPackReader& r, std::uint32_t& count, bool& isList) {
    isList = r.Array(count);
    if (!isList) return r.Skip();
    return count <= r.Remaining();  // every item takes a byte at least
}
}  // namespace

bool MsgPackReader::ReadFloats(std::vector<float>& out) {
    out.clear();
    std::uint32_t n;
    bool isList;
    if (!ListHeader(*this, n, isList)) return false;
    if (!isList) return true;
    out.resize(n);
    float* dst = out.data();
    std::uint32_t i = 0;
    const std::uint8_t* p = _p;
    for (; i + 4 <= n && _end - p >= 20 && p[0] == 0xca && p[5] == 0xca && p[10] == 0xca && p[15] == 0xca;
         i += 4, p += 20) {
        dst[i] = Float32At(p + 1);
        dst[i + 1] = Float32At(p + 6);
        dst[i + 2] = Float32At(p + 11);
        dst[i + 3] = Float32At(p + 16);
    }
    _p = p;
    for (; i < n; ++i) {
        if (_end - _p >= 5 && *_p == 0xca) {
            dst[i] = Float32At(_p + 1);
            _p += 5;
        } else if (!ReadFloat(dst[i])) {
            return false;
        }
    }
    return true;
}

bool MsgPackReader::ReadInts(std::vector<std::int32_t>& out) {
    out.clear();
    std::uint32_t n;
    bool isList;
    if (!ListHeader(*this, n, isList)) return false;
    if (!isList) return true;
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!AtEnd() && *_p <= 0x7f)
            out[i] = *_p++;
        else if (!ReadInt(out[i]))
            return false;
    }
    return true;
}

bool MsgPackReader::ReadTexts(std::vector<std::string>& out) {
    out.clear();
    std::uint32_t n;
    bool isList;
    if (!ListHeader(*this, n, isList)) return false;
    if (!isList) return true;
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        if (!ReadText(out[i])) return false;
    return true;
}

std::optional<MsgPackValue> MsgPackValue::Parse(std::string_view bytes, std::string* error) {
    auto owner = std::make_shared<const std::string>(bytes);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(owner->data());
    const auto* end = begin + owner->size();
    const std::uint8_t* p = begin;
    const char* why = nullptr;
    if (!Scan(p, end, why)) {
        if (error) *error = fmt::format("{} at byte {}", why, p - begin);
        return std::nullopt;
    }
    if (p != end) {
        if (error) *error = "trailing bytes after the payload";
        return std::nullopt;
    }
    return MsgPackValue(owner, *owner);
}

bool MsgPackValue::Find(std::string_view key, MsgPackReader& at) const {
    MsgPackReader r = Reader();
    std::uint32_t n;
    if (!r.Map(n)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string_view k;
        if (r.String(k)) {
            if (k == key) {
                at = r;
                return true;
            }
        } else if (!r.Skip()) {
            return false;
        }
        if (!r.Skip()) return false;
    }
    return false;
}

bool MsgPackValue::IsNil() const {
    return _bytes.empty() || static_cast<std::uint8_t>(_bytes[0]) == 0xc0;
}
bool MsgPackValue::IsMap() const {
    return !_bytes.empty() && IsMapByte(static_cast<std::uint8_t>(_bytes[0]));
}
bool MsgPackValue::IsString() const {
    return Reader().Next() == MsgPackReader::Type::String;
}

bool MsgPackValue::Has(std::string_view key) const {
    MsgPackReader r;
    return Find(key, r);
}

double MsgPackValue::Double(std::string_view key) const {
    double d = 0;
    MsgPackReader r;
    if (Find(key, r) && !r.Number(d)) d = 0;
    return d;
}
float MsgPackValue::Float(std::string_view key) const {
    return static_cast<float>(Double(key));
}
std::int32_t MsgPackValue::Int(std::string_view key) const {
    double d;
    MsgPackReader r;
    return Find(key, r) && r.Number(d) ? ClampToInt32(d) : 0;
}
bool MsgPackValue::Bool(std::string_view key) const {
    bool b = false;
    MsgPackReader r;
    return Find(key, r) && r.Bool(b) && b;
}
std::string MsgPackValue::String(std::string_view key) const {
    std::string s;
    MsgPackReader r;
    if (Find(key, r)) r.ReadText(s);
    return s;
}
std::vector<float> MsgPackValue::FloatList(std::string_view key) const {
    std::vector<float> out;
    MsgPackReader r;
    if (Find(key, r)) r.ReadFloats(out);
    return out;
}
std::vector<std::int32_t> MsgPackValue::IntList(std::string_view key) const {
    std::vector<std::int32_t> out;
    MsgPackReader r;
    if (Find(key, r)) r.ReadInts(out);
    return out;
}
std::vector<std::string> MsgPackValue::StringList(std::string_view key) const {
    std::vector<std::string> out;
    MsgPackReader r;
    if (Find(key, r)) r.ReadTexts(out);
    return out;
}
std::vector<MsgPackValue> MsgPackValue::MapList(std::string_view key) const {
    std::vector<MsgPackValue> out;
    MsgPackReader r;
    std::uint32_t n;
    if (!Find(key, r) || !r.Array(n) || n > r.Remaining()) return out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const char* from = reinterpret_cast<const char*>(r._p);
        if (!r.Skip()) break;
        out.push_back(
            MsgPackValue(_owner, std::string_view(from, reinterpret_cast<const char*>(r._p) - from)));
    }
    return out;
}
MsgPackValue MsgPackValue::Field(std::string_view key) const {
    MsgPackReader r;
    if (!Find(key, r)) return {};
    const char* from = reinterpret_cast<const char*>(r._p);
    if (!r.Skip()) return {};
    return MsgPackValue(_owner, std::string_view(from, reinterpret_cast<const char*>(r._p) - from));
}

std::string MsgPackValue::AsString() const {
    std::string_view s;
    MsgPackReader r = Reader();
    return r.String(s) ? std::string(s) : std::string();
}

namespace {
// Checked bytes only: a value that cannot be read ends the walk as null.
nlohmann::ordered_json Json(MsgPackReader& r) {
    switch (r.Next()) {
        case MsgPackReader::Type::Bool: {
            bool b = false;
            r.Bool(b);
            return b;
        }
        case MsgPackReader::Type::Int: {
            std::uint64_t bits = 0;
            bool negative = false;
            r.Integer(bits, negative);
            if (negative) return static_cast<std::int64_t>(bits);
            return bits;
        }
        case MsgPackReader::Type::Float: {
            double d = 0;
            r.Number(d);
            if (!std::isfinite(d)) return nullptr;
            return d;
        }
        case MsgPackReader::Type::String: {
            std::string_view s;
            r.String(s);
            return std::string(s);
        }
        case MsgPackReader::Type::Binary: {
            std::string_view s;
            r.Binary(s);
            auto arr = nlohmann::ordered_json::array();
            for (char c : s) arr.push_back(static_cast<std::uint8_t>(c));
            return arr;
        }
        case MsgPackReader::Type::Array: {
            std::uint32_t n = 0;
            r.Array(n);
            auto arr = nlohmann::ordered_json::array();
            for (std::uint32_t i = 0; i < n && !r.AtEnd(); ++i) arr.push_back(Json(r));
            return arr;
        }
        case MsgPackReader::Type::Map: {
            std::uint32_t n = 0;
            r.Map(n);
            auto obj = nlohmann::ordered_json::object();
            for (std::uint32_t i = 0; i < n && !r.AtEnd(); ++i) {
                std::string key;
                std::string_view text;
                if (r.String(text))
                    key = text;
                else
                    key = Json(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                obj[key] = Json(r);
            }
            return obj;
        }
        case MsgPackReader::Type::Nil:
            r.Nil();
            return nullptr;
        default:
            if (!r.Skip()) r = MsgPackReader();  // stop: nothing further can be read
            return nullptr;
    }
}
}  // namespace

nlohmann::ordered_json MsgPackValue::ToJson() const {
    MsgPackReader r = Reader();
    return _bytes.empty() ? nlohmann::ordered_json() : Json(r);
}

namespace {
void PackJson(PayloadBuffer& buf, MsgPackWriter::Packer& pk, const nlohmann::json& j, int depth) {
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
    PayloadBuffer buf;
    MsgPackWriter::Packer pk(buf);
    PackJson(buf, pk, j, 0);
    return std::move(buf.bytes);
}

}  // namespace carrom
