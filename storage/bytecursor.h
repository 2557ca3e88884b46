// The one way document bytes are read: a cursor over a borrowed span that
// never reads outside it. Reads past the end give zeros and set a flag the
// caller can test; positions are size_t so nothing wraps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace oz {

class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    explicit ByteCursor(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

    uint8_t u8() {
        if (pos_ >= size_) { overrun_ = true; return 0; }
        return data_[pos_++];
    }
    uint16_t u16() {
        uint16_t lo = u8();
        uint16_t hi = u8();
        return static_cast<uint16_t>(lo | (hi << 8));
    }
    uint32_t u32() {
        uint32_t lo = u16();
        uint32_t hi = u16();
        return lo | (hi << 16);
    }
    int8_t s8() { return static_cast<int8_t>(u8()); }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    int32_t s32() { return static_cast<int32_t>(u32()); }

    // The next n bytes, or as many as remain (then the overrun flag is set).
    std::span<const uint8_t> take(size_t n) {
        size_t k = std::min(n, remaining());
        if (k < n) overrun_ = true;
        std::span<const uint8_t> out(data_ + pos_, k);
        pos_ += k;
        return out;
    }
    // Copies n bytes into dst; what is not there is zero-filled.
    size_t read(void* dst, size_t n) {
        auto got = take(n);
        if (!got.empty()) std::memcpy(dst, got.data(), got.size());
        if (got.size() < n) std::memset(static_cast<uint8_t*>(dst) + got.size(), 0, n - got.size());
        return got.size();
    }
    // The next n bytes as a cursor of their own: a record body that cannot
    // read into its neighbour. The parent moves past them.
    ByteCursor sub(size_t n) {
        auto s = take(n);
        return ByteCursor(s.data(), s.size());
    }
    void skip(size_t n) {
        if (n > remaining()) { overrun_ = true; pos_ = size_; return; }
        pos_ += n;
    }
    // Absolute position; a position past the end sets the flag and lands at the end.
    void seek(size_t pos) {
        if (pos > size_) { overrun_ = true; pos_ = size_; return; }
        pos_ = pos;
    }
    // A cursor over [pos, pos+n) of the same bytes, clipped to what exists.
    ByteCursor window(size_t pos, size_t n) const {
        if (pos > size_) return ByteCursor();
        return ByteCursor(data_ + pos, std::min(n, size_ - pos));
    }

    size_t pos() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool overrun() const { return overrun_; }
    void clearOverrun() { overrun_ = false; }
    const uint8_t* data() const { return data_; }
    const uint8_t* here() const { return data_ ? data_ + pos_ : nullptr; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool overrun_ = false;
};

// The little-endian value at `off` of `bytes`, through a cursor: what lies
// outside the bytes reads as zero.
inline uint16_t u16At(std::span<const uint8_t> bytes, size_t off) { return ByteCursor(bytes).window(off, 2).u16(); }
inline uint32_t u32At(std::span<const uint8_t> bytes, size_t off) { return ByteCursor(bytes).window(off, 4).u32(); }

// True when [off, off+len) lies inside a buffer of `size` bytes (no overflow).
inline bool fits(uint64_t off, uint64_t len, uint64_t size) {
    return off <= size && len <= size - off;
}

}  // namespace oz
