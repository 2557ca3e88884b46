/*
 * Lays out a compound file in one pass: it counts the blocks the entries need, sizes the depot and
 * its extension blocks, hands out block numbers in a fixed order, copies stream data in, then
 * writes the depot tables, the header and the directory. The Built result keeps the block lists it
 * handed out, so tests can find any field through blockOff, entryOff or link and overwrite it.
 * TempFile, pattern and crc32 give tests a file on disk, repeatable data and a checksum to
 * compare.
 */
#include "support/cfb_builder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace cfbtest {

namespace {
// Rounds up; b must not be zero. For example, ceilDiv(130, 128) is 2.
size_t ceilDiv(size_t a, size_t b) { return (a + b - 1) / b; }
}  // namespace

// Reads little-endian; at() throws when the four bytes run past the buffer.
uint32_t Built::get32(size_t off) const {
    return static_cast<uint32_t>(bytes.at(off)) | (static_cast<uint32_t>(bytes.at(off + 1)) << 8) |
           (static_cast<uint32_t>(bytes.at(off + 2)) << 16) | (static_cast<uint32_t>(bytes.at(off + 3)) << 24);
}
void Built::put32(size_t off, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.at(off + k) = static_cast<uint8_t>(v >> (8 * k));
}
void Built::put16(size_t off, uint16_t v) {
    bytes.at(off) = static_cast<uint8_t>(v);
    bytes.at(off + 1) = static_cast<uint8_t>(v >> 8);
}
// The link for block b is in depot block b / 128, at slot b % 128. For example, b = 130 reads the
// third word of the second depot block.
uint32_t Built::link(uint32_t b) const { return get32(blockOff(fatBlocks.at(b / 128)) + (b % 128) * 4); }
void Built::setLink(uint32_t b, uint32_t v) { put32(blockOff(fatBlocks.at(b / 128)) + (b % 128) * 4, v); }

Built build(const std::vector<Entry>& entries, const Options& o) {
    Built out;
    // The extra entry is the root, at directory index 0.
    const size_t nEntries = entries.size() + 1;
    out.nEntries = static_cast<uint32_t>(nEntries);
    // Each 512-byte directory block holds four 128-byte entries.
    const size_t nDir = ceilDiv(nEntries, 4);
    size_t nMini = 0, nBig = 0;
    for (const auto& e : entries) {
        // Storages and empty streams take no blocks, and their start stays kEnd.
        if (e.type != 2 || e.data.empty()) continue;
        // Streams up to 4095 bytes go into 64-byte mini blocks; for example, 100 bytes take 2. A
        // stream of 5000 bytes takes 10 big blocks.
        if (e.data.size() <= 4095) nMini += ceilDiv(e.data.size(), 64);
        else nBig += ceilDiv(e.data.size(), 512);
    }
    const size_t nMiniStream = ceilDiv(nMini * 64, 512);
    const size_t nMiniFat = ceilDiv(nMini, 128);
    const size_t content = nDir + nMiniFat + nMiniStream + o.padBlocks + nBig;
    // The depot must also cover its own blocks and the extension blocks, so the counts grow until
    // they settle. With content 300, the first pass gives a total of 301 and F = 3, and the second
    // gives 303 and F = 3 again, so it stops with X = 0.
    size_t F = 1, X = 0;
    for (;;) {
        size_t total = content + F + X;
        size_t f = ceilDiv(total, 128);
        size_t x = f > 109 ? ceilDiv(f - 109, 127) : 0;
        if (f <= F && x <= X) break;
        F = std::max(F, f);
        X = std::max(X, x);
    }
    const size_t total = content + F + X;
    // The extra 512 bytes are the header, which is why blockOff adds one block.
    out.bytes.assign((total + 1) * 512, 0);
    std::vector<uint32_t> fat(F * 128, kFree);
    uint32_t next = 0;
    // Chains n consecutive blocks, ending with kEnd, and returns the first; returns kEnd when n is
    // 0.
    auto take = [&](size_t n, std::vector<uint32_t>* list) {
        uint32_t first = n ? next : kEnd;
        for (size_t i = 0; i < n; ++i) {
            if (list) list->push_back(next);
            fat[next] = (i + 1 < n) ? next + 1 : kEnd;
            ++next;
        }
        return first;
    };
    // Depot blocks come first and are marked kFat, then the extension blocks, marked kDif, so no
    // stream chain uses them.
    for (size_t i = 0; i < F; ++i) {
        out.fatBlocks.push_back(next);
        fat[next++] = kFat;
    }
    for (size_t i = 0; i < X; ++i) {
        out.extBlocks.push_back(next);
        fat[next++] = kDif;
    }
    take(nDir, &out.dirBlocks);
    std::vector<uint32_t> miniFatBlocks, miniStreamBlocks;
    uint32_t miniFatStart = take(nMiniFat, &miniFatBlocks);
    uint32_t miniStreamStart = take(nMiniStream, &miniStreamBlocks);
    // Pad blocks keep the kFree they were given at the start and push the big streams further
    // along.
    next += static_cast<uint32_t>(o.padBlocks);  // free

    // Streams.
    std::vector<uint32_t> minifat(nMiniFat * 128, o.sbdSlackEndOfChain ? kEnd : kFree);
    uint32_t nextMini = 0;
    for (const auto& e : entries) {
        if (e.type != 2 || e.data.empty()) {
            out.start.push_back(kEnd);
            continue;
        }
        // Mini block m lives in mini-stream block m / 8 at (m % 8) * 64. For example, m = 9 is at
        // offset 64 of the second block. A short last piece leaves its tail zero.
        if (e.data.size() <= 4095) {
            size_t n = ceilDiv(e.data.size(), 64);
            out.start.push_back(nextMini);
            for (size_t i = 0; i < n; ++i) {
                uint32_t m = nextMini++;
                minifat[m] = (i + 1 < n) ? m + 1 : kEnd;
                size_t off = out.blockOff(miniStreamBlocks[m / 8]) + (m % 8) * 64;
                size_t k = std::min<size_t>(64, e.data.size() - i * 64);
                std::memcpy(out.bytes.data() + off, e.data.data() + i * 64, k);
            }
        } else {
            // Big streams take blocks after the pad, in entry order.
            std::vector<uint32_t> blocks;
            uint32_t s = take(ceilDiv(e.data.size(), 512), &blocks);
            out.start.push_back(s);
            for (size_t i = 0; i < blocks.size(); ++i) {
                size_t k = std::min<size_t>(512, e.data.size() - i * 512);
                std::memcpy(out.bytes.data() + out.blockOff(blocks[i]), e.data.data() + i * 512, k);
            }
        }
    }
    for (size_t i = 0; i < miniFatBlocks.size(); ++i)
        for (size_t k = 0; k < 128; ++k) out.put32(out.blockOff(miniFatBlocks[i]) + 4 * k, minifat[i * 128 + k]);

    // Depot and its extension blocks.
    for (size_t i = 0; i < F; ++i)
        for (size_t k = 0; k < 128; ++k) out.put32(out.blockOff(out.fatBlocks[i]) + 4 * k, fat[i * 128 + k]);
    // Extension block x lists depot blocks 109 + x * 127 onward, and its last word, at offset 508,
    // links the next extension block or holds kEnd.
    for (size_t x = 0; x < X; ++x) {
        size_t off = out.blockOff(out.extBlocks[x]);
        for (size_t k = 0; k < 127; ++k) {
            size_t d = 109 + x * 127 + k;
            out.put32(off + 4 * k, d < F ? out.fatBlocks[d] : kFree);
        }
        out.put32(off + 508, x + 1 < X ? out.extBlocks[x + 1] : kEnd);
    }

    // Header.
    const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.bytes.data(), sig, 8);
    // Header fields: minor and major version, byte order, block shift 9 (512 bytes) and mini shift
    // 6 (64 bytes). 0x38 is the 4096-byte cutoff matching the 4095 test above.
    out.put16(0x18, 0x3E);
    out.put16(0x1A, 3);
    out.put16(0x1C, 0xFFFE);
    out.put16(0x1E, 9);
    out.put16(0x20, 6);
    out.put32(0x2C, static_cast<uint32_t>(F));
    out.put32(0x30, out.dirBlocks.front());
    out.put32(0x38, 0x1000);
    out.put32(0x3C, miniFatStart);
    out.put32(0x40, static_cast<uint32_t>(nMiniFat));
    out.put32(0x44, X ? out.extBlocks.front() : kEnd);
    out.put32(0x48, static_cast<uint32_t>(X));
    // The header holds the first 109 depot block numbers, with kFree after them.
    for (size_t k = 0; k < 109; ++k) out.put32(0x4C + 4 * k, k < F ? out.fatBlocks[k] : kFree);

    // Directory: every slot without links first, then the entries.
    for (uint32_t i = 0; i < nDir * 4; ++i) {
        // Sets the left, right and child links to kNone, so spare slots link to nothing.
        out.setEntry32(i, 0x44, kNone);
        out.setEntry32(i, 0x48, kNone);
        out.setEntry32(i, 0x4C, kNone);
    }
    // Writes each character's low byte as a UTF-16LE unit, leaving the high byte zero, up to 31
    // units. The length counts bytes with the terminating zero: "Root Entry" gives 22.
    auto writeName = [&](uint32_t i, const std::string& name) {
        size_t off = out.entryOff(i);
        for (size_t k = 0; k < name.size() && k < 31; ++k) out.bytes[off + 2 * k] = static_cast<uint8_t>(name[k]);
        out.put16(off + 0x40, static_cast<uint16_t>((std::min<size_t>(name.size(), 31) + 1) * 2));
    };
    writeName(0, "Root Entry");
    // Type 5 marks the root, whose start and size describe the mini stream.
    out.bytes[out.entryOff(0) + 0x42] = 5;
    out.setEntry32(0, 0x74, miniStreamStart);
    out.setEntry32(0, 0x78, static_cast<uint32_t>(nMiniStream * 512));
    std::vector<uint32_t> lastChild(nEntries, kNone);
    for (uint32_t i = 1; i < nEntries; ++i) {
        const Entry& e = entries[i - 1];
        writeName(i, e.name);
        out.bytes[out.entryOff(i) + 0x42] = static_cast<uint8_t>(e.type);
        out.setEntry32(i, 0x74, out.start[i - 1]);
        out.setEntry32(i, 0x78, static_cast<uint32_t>(e.data.size()));
        uint32_t p = static_cast<uint32_t>(e.parent);
        // A parent's first child goes in its child link, and each later child goes in the right
        // link of the one before it.
        if (lastChild.at(p) == kNone) out.setEntry32(p, 0x4C, i);
        else out.setEntry32(lastChild[p], 0x48, i);
        lastChild[p] = i;
    }
    return out;
}

// mkstemp replaces the XXXXXX with a unique name and creates the file. The loop carries on after
// partial writes.
TempFile::TempFile(const std::vector<uint8_t>& bytes, const char* tag) {
    char name[256];
    const char* dir = getenv("TMPDIR");
    snprintf(name, sizeof name, "%s/oz-%s-XXXXXX", dir && *dir ? dir : "/tmp", tag);
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    close(fd);
    path = name;
}

// Deletes the file when the object goes away.
TempFile::~TempFile() { unlink(path.c_str()); }

// A linear congruential step seeded from `seed` gives the same bytes for the same seed, taking
// bits 16 to 23 each time.
std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<uint8_t>(x >> 16);
    }
    return v;
}

// Bitwise reflected CRC-32 with polynomial 0xEDB88320, inverted at the start and end. 0u - (crc &
// 1) is all ones only when the low bit is set.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

}  // namespace cfbtest
