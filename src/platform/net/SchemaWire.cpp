/*
 * Decodes and encodes little-endian primitives, length-prefixed strings and a number whose first
 * byte selects its form. The ByteReader methods share one cursor over memory the reader does not
 * own: ReadLE checks the length and copies bytes without moving that cursor, and its caller
 * advances by the width once the value is in. SetSigned, SetUnsigned and SetFloat fill three views
 * of a decoded number, so a consumer can read it as signed, unsigned or double whichever form
 * arrived. The writers append to a string, choosing prefixes that Number and String read back.
 */
#include "platform/net/SchemaWire.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace carrom {

namespace {
template <typename T>
bool ReadLE(const std::uint8_t* p, size_t avail, T& out) {
    // A short buffer leaves out untouched, so callers must not use their local variable after a
    // false result.
    if (avail < sizeof(T)) return false;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&out, p, sizeof(T));
    } else {
        std::uint64_t v = 0;
        // The first byte is the lowest: 34 12 becomes 0x34 | 0x12 << 8 = 0x1234.
        for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        if constexpr (std::is_same_v<T, float>) {
            // Narrow to 32 bits before copying: on a big-endian host the first four bytes of v are
            // its high half, which is zero here.
            std::uint32_t bits = static_cast<std::uint32_t>(v);
            std::memcpy(&out, &bits, sizeof out);
        } else if constexpr (std::is_same_v<T, double>) {
            std::memcpy(&out, &v, sizeof out);
        } else {
            out = static_cast<T>(v);
        }
    }
    return true;
}

// Shifting the value instead of copying its memory gives the same bytes on any host. Floats go
// through their bit pattern, since a plain cast would convert the value and lose the fraction.
template <typename T>
void WriteLE(std::string& out, T v) {
    std::uint64_t bits = 0;
    if constexpr (std::is_same_v<T, float>) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        bits = b;
    } else if constexpr (std::is_same_v<T, double>) {
        std::memcpy(&bits, &v, sizeof bits);
    } else {
        // A negative value is sign-extended to 64 bits, but the loop emits only the low sizeof(T)
        // bytes: int32 -33 becomes DF FF FF FF.
        bits = static_cast<std::uint64_t>(v);
    }
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Fills the numeric views only; kind is the caller's job. For -1, u64 wraps to 2^64-1 while number
// stays -1.0. Beyond 2^53 number may be rounded, so exact 64-bit values must be taken from the
// integer views.
void SetSigned(WireValue& out, std::int64_t v) {
    out.i64 = v;
    out.u64 = static_cast<std::uint64_t>(v);
    out.number = static_cast<double>(v);
}
void SetUnsigned(WireValue& out, std::uint64_t v) {
    out.u64 = v;
    // Values from 2^63 up show as negative in this view; u64 stays exact.
    out.i64 = static_cast<std::int64_t>(v);
    out.number = static_cast<double>(v);
}
void SetFloat(WireValue& out, double v) {
    out.number = v;
    // Integer views of a float keep the integer kinds' readers meaningful; out of range is 0.
    out.i64 = v > -9.2e18 && v < 9.2e18 ? static_cast<std::int64_t>(v) : 0;  // NaN fails both
    // Goes through i64 because converting a negative double straight to unsigned is undefined. For
    // -2.7, i64 is -2 and u64 is 2^64-2.
    out.u64 = static_cast<std::uint64_t>(out.i64);
}
}  // namespace

bool ByteReader::Bytes(size_t n, std::string& out) {
    // Comparing with what remains, not testing _pos + n against the end, keeps a huge n from
    // overflowing the sum.
    if (Remaining() < n) return false;
    out.assign(reinterpret_cast<const char*>(_p + _pos), n);
    _pos += n;
    return true;
}

// The cursor moves only after a successful decode, so a failed call leaves the position as it was,
// though out.kind is already set. String and Number have no fixed width and end in the default
// branch.
bool ByteReader::Fixed(WireKind kind, WireValue& out) {
    out.kind = kind;
    const std::uint8_t* p = _p + _pos;
    size_t avail = Remaining();
    size_t width = 0;
    switch (kind) {
        case WireKind::Int8: {
            std::uint8_t v;
            if (!ReadLE(p, avail, v)) return false;
            // The byte is read unsigned, then reinterpreted to recover its sign: 0xFE gives -2.
            // The wider signed kinds do the same.
            SetSigned(out, static_cast<std::int8_t>(v));
            width = 1;
            break;
        }
        case WireKind::UInt8: {
            std::uint8_t v;
            if (!ReadLE(p, avail, v)) return false;
            SetUnsigned(out, v);
            width = 1;
            break;
        }
        case WireKind::Int16: {
            std::uint16_t v;
            if (!ReadLE(p, avail, v)) return false;
            SetSigned(out, static_cast<std::int16_t>(v));
            width = 2;
            break;
        }
        case WireKind::UInt16: {
            std::uint16_t v;
            if (!ReadLE(p, avail, v)) return false;
            SetUnsigned(out, v);
            width = 2;
            break;
        }
        case WireKind::Int32: {
            std::uint32_t v;
            if (!ReadLE(p, avail, v)) return false;
            SetSigned(out, static_cast<std::int32_t>(v));
            width = 4;
            break;
        }
        case WireKind::UInt32: {
            std::uint32_t v;
            if (!ReadLE(p, avail, v)) return false;
            SetUnsigned(out, v);
            width = 4;
            break;
        }
        case WireKind::Int64: {
            std::uint64_t v;
            if (!ReadLE(p, avail, v)) return false;
            SetSigned(out, static_cast<std::int64_t>(v));
            width = 8;
            break;
        }
        case WireKind::UInt64: {
            std::uint64_t v;
            if (!ReadLE(p, avail, v)) return false;
            SetUnsigned(out, v);
            width = 8;
            break;
        }
        case WireKind::Float32: {
            float v;
            if (!ReadLE(p, avail, v)) return false;
            SetFloat(out, v);
            width = 4;
            break;
        }
        case WireKind::Float64: {
            double v;
            if (!ReadLE(p, avail, v)) return false;
            SetFloat(out, v);
            width = 8;
            break;
        }
        case WireKind::Boolean: {
            if (avail < 1) return false;
            // Only boolean is set; the numeric views keep whatever out held before.
            out.boolean = p[0] != 0;
            width = 1;
            break;
        }
        default:
            return false;
    }
    _pos += width;
    return true;
}

// Handles the number forms that the inline path in Number does not take. The prefix is consumed
// first and not given back on failure, so a caller that wants to try another reading must save
// Position beforehand.
bool ByteReader::AnyNumber(WireValue& out) {
    std::uint8_t prefix;
    if (!U8(prefix)) return false;
    out.kind = WireKind::Number;
    if (prefix < 0x80) {
        SetUnsigned(out, prefix);
        return true;
    }
    if (prefix == 0xca) {  // what moving pieces send: their coordinates
        float v;
        if (!ReadLE(Here(), Remaining(), v)) return false;
        _pos += 4;
        SetFloat(out, v);
        return true;
    }
    // The prefix is itself the value: 0xff is -1 and 0xe0 is -32, with no payload to skip.
    if (prefix >= 0xe0) {
        SetSigned(out, static_cast<std::int8_t>(prefix));
        return true;
    }
    WireKind fixed;
    switch (prefix) {
        case 0xca:
            fixed = WireKind::Float32;
            break;
        case 0xcb:
            fixed = WireKind::Float64;
            break;
        case 0xcc:
            fixed = WireKind::UInt8;
            break;
        case 0xcd:
            fixed = WireKind::UInt16;
            break;
        case 0xce:
            fixed = WireKind::UInt32;
            break;
        case 0xcf:
            fixed = WireKind::UInt64;
            break;
        case 0xd0:
            fixed = WireKind::Int8;
            break;
        case 0xd1:
            fixed = WireKind::Int16;
            break;
        case 0xd2:
            fixed = WireKind::Int32;
            break;
        case 0xd3:
            fixed = WireKind::Int64;
            break;
        default:
            return false;
    }
    if (!Fixed(fixed, out)) return false;
    // Fixed stored the concrete width as the kind; put Number back so the caller sees the kind it
    // asked for.
    out.kind = WireKind::Number;
    return true;
}

// Called by Index when the next byte is not a one-byte value. Signed prefixes are accepted as long
// as the value is not negative: d0 05 yields 5.
bool ByteReader::WideIndex(std::int32_t& out) {
    std::uint8_t prefix;
    if (!U8(prefix)) return false;
    const std::uint8_t* p = Here();
    size_t avail = Remaining();
    std::uint64_t v = 0;
    size_t width = 0;
    // Non-negative integers only: a float here is not an id even when integral.
    switch (prefix) {
        case 0xcc:
        case 0xd0: {
            std::uint8_t x;
            if (!ReadLE(p, avail, x)) break;
            width = 1;
            // All ones stands for a negative value; it exceeds the int32 limit, so the range test
            // below rejects it without a separate flag.
            v = prefix == 0xd0 && std::int8_t(x) < 0 ? ~0ull : x;
            break;
        }
        case 0xcd:
        case 0xd1: {
            std::uint16_t x;
            if (!ReadLE(p, avail, x)) break;
            width = 2;
            v = prefix == 0xd1 && std::int16_t(x) < 0 ? ~0ull : x;
            break;
        }
        case 0xce:
        case 0xd2: {
            std::uint32_t x;
            if (!ReadLE(p, avail, x)) break;
            width = 4;
            v = prefix == 0xd2 && std::int32_t(x) < 0 ? ~0ull : x;
            break;
        }
        case 0xcf:
        case 0xd3: {
            std::uint64_t x;
            if (!ReadLE(p, avail, x)) break;
            width = 8;
            v = prefix == 0xd3 && std::int64_t(x) < 0 ? ~0ull : x;
            break;
        }
        default:
            break;
    }
    // Zero width covers both an unknown prefix and a cut-off payload. The limit is tested before
    // narrowing, so 2^31 is refused instead of turning negative.
    if (width == 0 || v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        // Give the prefix back, so a failed Index leaves the cursor where it started.
        _pos -= 1;
        return false;
    }
    _pos += width;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool ByteReader::String(std::string& out) {
    std::uint8_t prefix;
    if (!U8(prefix)) return false;
    std::uint64_t len = 0;
    if (prefix >= 0xa0 && prefix <= 0xbf) {
        // The low five bits hold the length: 0xa5 announces 5 bytes.
        len = prefix & 0x1f;
    } else if (prefix == 0xd9) {
        std::uint8_t v;
        if (!ReadLE(Here(), Remaining(), v)) return false;
        _pos += 1;
        len = v;
    } else if (prefix == 0xda) {
        std::uint16_t v;
        if (!ReadLE(Here(), Remaining(), v)) return false;
        _pos += 2;
        len = v;
    } else if (prefix == 0xdb) {
        std::uint32_t v;
        if (!ReadLE(Here(), Remaining(), v)) return false;
        _pos += 4;
        len = v;
    } else {
        return false;
    }
    // By now the header is consumed, so a truncated text fails with the cursor just past it.
    if (len > Remaining()) return false;
    return Bytes(static_cast<size_t>(len), out);
}

bool ByteReader::Primitive(WireKind kind, WireValue& out) {
    switch (kind) {
        case WireKind::String:
            // Set here because String fills only text; Number and Fixed set the kind themselves.
            out.kind = kind;
            return String(out.text);
        case WireKind::Number:
            return Number(out);
        default:
            return Fixed(kind, out);
    }
}

// Picks the shortest form that holds v: 127 is the single byte 7f, 200 is cc c8, 300 is cd 2c 01.
void WriteUInt(std::string& out, std::uint64_t v) {
    if (v < 0x80) {
        out.push_back(static_cast<char>(v));
    } else if (v <= 0xFF) {
        out.push_back(static_cast<char>(0xcc));
        WriteLE<std::uint8_t>(out, static_cast<std::uint8_t>(v));
    } else if (v <= 0xFFFF) {
        out.push_back(static_cast<char>(0xcd));
        WriteLE<std::uint16_t>(out, static_cast<std::uint16_t>(v));
    } else if (v <= 0xFFFFFFFFu) {
        out.push_back(static_cast<char>(0xce));
        WriteLE<std::uint32_t>(out, static_cast<std::uint32_t>(v));
    } else {
        out.push_back(static_cast<char>(0xcf));
        WriteLE<std::uint64_t>(out, v);
    }
}

void WriteNumber(std::string& out, double v) {
    // The order of tests matters: whole numbers are tried as integers before any float form. The
    // 1.8e19 bound lies below 2^64, keeping the cast defined. Negative zero passes v >= 0 and is
    // written as plain 0.
    if (std::floor(v) == v && v >= 0 && v < 1.8e19) {
        WriteUInt(out, static_cast<std::uint64_t>(v));
    } else if (std::floor(v) == v && v >= -32 && v < 0) {
        out.push_back(static_cast<char>(static_cast<std::int8_t>(v)));
    } else if (std::floor(v) == v && v >= -2147483648.0 && v < 0) {
        out.push_back(static_cast<char>(0xd2));
        WriteLE<std::int32_t>(out, static_cast<std::int32_t>(v));
    } else if (static_cast<double>(static_cast<float>(v)) == v) {
        out.push_back(static_cast<char>(0xca));
        WriteLE<float>(out, static_cast<float>(v));
    } else {
        out.push_back(static_cast<char>(0xcb));
        WriteLE<double>(out, v);
    }
}

void WriteString(std::string& out, std::string_view s) {
    size_t n = s.size();
    // The length counts bytes, not characters. Up to 31 fits in the prefix (31 gives 0xbf); 32
    // needs d9 20.
    if (n < 32) {
        out.push_back(static_cast<char>(0xa0 | n));
    } else if (n <= 0xFF) {
        out.push_back(static_cast<char>(0xd9));
        WriteLE<std::uint8_t>(out, static_cast<std::uint8_t>(n));
    } else if (n <= 0xFFFF) {
        out.push_back(static_cast<char>(0xda));
        WriteLE<std::uint16_t>(out, static_cast<std::uint16_t>(n));
    } else {
        out.push_back(static_cast<char>(0xdb));
        WriteLE<std::uint32_t>(out, static_cast<std::uint32_t>(n));
    }
    out.append(s);
}

}  // namespace carrom
