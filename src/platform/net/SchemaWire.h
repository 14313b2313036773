#pragma once
// Primitive encodings shared by room frames and state payloads: the schema's number
// ("snum", msgpack-like with little-endian payloads), its string header and fixed widths.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/net/SchemaTypes.h"

namespace carrom {

// Reads bounded input; every read fails cleanly at the end of the data.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, size_t size) : _p(data), _n(size) {}
    explicit ByteReader(std::string_view s)
        : _p(reinterpret_cast<const std::uint8_t*>(s.data())), _n(s.size()) {}

    size_t Position() const { return _pos; }
    size_t Remaining() const { return _n - _pos; }
    bool AtEnd() const { return _pos >= _n; }
    const std::uint8_t* Here() const { return _p + _pos; }
    std::uint8_t Peek() const { return _p[_pos]; }
    void Seek(size_t pos) { _pos = pos < _n ? pos : _n; }
    bool Skip(size_t n) {
        if (Remaining() < n) return false;
        _pos += n;
        return true;
    }

    bool U8(std::uint8_t& out) {
        if (AtEnd()) return false;
        out = _p[_pos++];
        return true;
    }
    bool Bytes(size_t n, std::string& out);
    // Fixed-width little-endian primitive of a state field.
    bool Fixed(WireKind kind, WireValue& out);
    // The schema's variable-width number.
    bool Number(WireValue& out) {
        if (Remaining() >= 5 && _p[_pos] == 0xca && std::endian::native == std::endian::little) {
            float v;  // the usual case: a coordinate of a moving piece
            std::memcpy(&v, _p + _pos + 1, sizeof v);
            _pos += 5;
            out.kind = WireKind::Number;
            out.number = v;
            // Integer views keep the integer kinds' readers meaningful; out of range (or NaN) is 0.
            out.i64 = out.number > -9.2e18 && out.number < 9.2e18 ? static_cast<std::int64_t>(out.number) : 0;
            out.u64 = static_cast<std::uint64_t>(out.i64);
            return true;
        }
        return AnyNumber(out);
    }
    // A number that must be a non-negative integer below 2^31 (reference ids, indices).
    bool Index(std::int32_t& out) {
        if (!AtEnd() && _p[_pos] < 0x80) {  // the usual case: a positive fixint
            out = _p[_pos++];
            return true;
        }
        return WideIndex(out);
    }
    bool String(std::string& out);
    // Any primitive of the given kind.
    bool Primitive(WireKind kind, WireValue& out);

private:
    bool WideIndex(std::int32_t& out);
    bool AnyNumber(WireValue& out);

    const std::uint8_t* _p;
    size_t _n;
    size_t _pos = 0;
};

// Writers for the same encodings (outgoing frames, tests, benchmarks).
void WriteNumber(std::string& out, double v);
void WriteUInt(std::string& out, std::uint64_t v);
void WriteString(std::string& out, std::string_view s);

}  // namespace carrom
