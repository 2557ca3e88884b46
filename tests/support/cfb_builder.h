// Builds compound-file bytes by hand for tests: a plain layout, written
// directly from the format's description, sharing nothing with the library's
// writer, plus helpers to damage the result in precise places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cfbtest {

inline constexpr uint32_t kFree = 0xFFFFFFFFu;
inline constexpr uint32_t kEnd = 0xFFFFFFFEu;
inline constexpr uint32_t kFat = 0xFFFFFFFDu;
inline constexpr uint32_t kDif = 0xFFFFFFFCu;
inline constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Entry {
    std::string name;           // raw bytes; "\x05SummaryInformation" works
    std::vector<uint8_t> data;  // streams only
    int type = 2;               // 1 storage, 2 stream
    int parent = 0;             // 0 the root, else the directory index of a storage
};

struct Options {
    // Free blocks placed before the big streams, to make the depot large.
    size_t padBlocks = 0;
    // Fill the small-block depot's unused slots with END_OF_CHAIN instead of
    // FREE, as some real writers do.
    bool sbdSlackEndOfChain = false;
};

struct Built {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> fatBlocks, extBlocks, dirBlocks;
    // Per entry (directory index - 1): its start block (big or small number).
    std::vector<uint32_t> start;
    uint32_t nEntries = 0;  // including the root

    size_t blockOff(uint32_t b) const { return (static_cast<size_t>(b) + 1) * 512; }
    size_t entryOff(uint32_t i) const { return blockOff(dirBlocks.at(i / 4)) + (i % 4) * 128; }
    uint32_t get32(size_t off) const;
    void put32(size_t off, uint32_t v);
    void put16(size_t off, uint16_t v);
    // The big-block link of block b (through the depot as written).
    uint32_t link(uint32_t b) const;
    void setLink(uint32_t b, uint32_t v);
    void setEntry32(uint32_t i, size_t field, uint32_t v) { put32(entryOff(i) + field, v); }
    void setNameLength(uint32_t i, uint16_t len) { put16(entryOff(i) + 0x40, len); }
};

// Root children (and each storage's children) are linked in one line of
// next links, in the order given.
Built build(const std::vector<Entry>& entries, const Options& o = {});

// Writes the bytes to a fresh temporary file; the file is removed when the
// returned object goes away.
struct TempFile {
    std::string path;
    explicit TempFile(const std::vector<uint8_t>& bytes, const char* tag = "cfb");
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();
};

std::vector<uint8_t> pattern(size_t n, uint32_t seed);
uint32_t crc32(const uint8_t* p, size_t n);
inline uint32_t crc32(const std::vector<uint8_t>& v) { return crc32(v.data(), v.size()); }

}  // namespace cfbtest
