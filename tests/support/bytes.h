// Little-endian bytes written by hand for tests: numbers appended to a buffer
// or written at a place in it, buffers joined, and a builder whose calls
// chain for records read field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace oztest {

using Bytes = std::vector<uint8_t>;

// Appended at the end of the buffer.
inline void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// Written at `at`; the buffer grows with zeros to hold them.
inline void put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2, 0);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) append(out, p);
    return out;
}

// The numbers as little-endian bytes.
inline Bytes le16(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) put16(out, static_cast<uint16_t>(v));
    return out;
}
inline Bytes le32(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) put32(out, v);
    return out;
}

// A record written field by field: ByteBuilder().u16(1).u32(2).b
struct ByteBuilder {
    Bytes b;
    ByteBuilder& u8(unsigned v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ByteBuilder& u16(unsigned v) {
        put16(b, static_cast<uint16_t>(v));
        return *this;
    }
    ByteBuilder& u32(uint32_t v) {
        put32(b, v);
        return *this;
    }
    ByteBuilder& add(const Bytes& v) {
        append(b, v);
        return *this;
    }
    ByteBuilder& add(const ByteBuilder& v) { return add(v.b); }
    // A string with a count in front: 8-bit characters after a byte count,
    // 16-bit units after a 16-bit count.
    ByteBuilder& str8(const std::string& s) {
        u8(static_cast<unsigned>(s.size()));
        for (char c : s) u8(static_cast<uint8_t>(c));
        return *this;
    }
    ByteBuilder& str16(const std::u16string& s) {
        u16(static_cast<unsigned>(s.size()));
        for (char16_t c : s) u16(c);
        return *this;
    }
};

}  // namespace oztest
