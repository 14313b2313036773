#pragma once
// Primitive encodings shared by room frames and state payloads: the schema's number
// ("snum", msgpack-like with little-endian payloads), its string header and fixed widths.
#include <cstddef>
#include <cstdint>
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
    bool Skip(size_t n);

    bool U8(std::uint8_t& out);
    bool Bytes(size_t n, std::string& out);
    // Fixed-width little-endian primitive of a state field.
    bool Fixed(WireKind kind, WireValue& out);
    // The schema's variable-width number.
    bool Number(WireValue& out);
    // A number that must be a non-negative integer below 2^31 (reference ids, indices).
    bool Index(std::int32_t& out);
    bool String(std::string& out);
    // Any primitive of the given kind.
    bool Primitive(WireKind kind, WireValue& out);

private:
    const std::uint8_t* _p;
    size_t _n;
    size_t _pos = 0;
};

// Writers for the same encodings (outgoing frames, tests, benchmarks).
void WriteNumber(std::string& out, double v);
void WriteUInt(std::string& out, std::uint64_t v);
void WriteString(std::string& out, std::string_view s);

}  // namespace carrom
