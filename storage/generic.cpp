/*
 * Null-tolerant string, path, UTF-8 and CRC-32 helpers. The UTF-8 pair handles only 16-bit units,
 * so encodings run to three bytes and longer forms are refused. The CRC functions count buffer
 * positions from 1 and leave a field of crcLen bytes out of the sum. AssignCRC32 can then write
 * the checksum into that field as uppercase hex, and CompareCRC32 can recompute it and compare.
 */
#include "storage/generic.h"

#include <array>
#include <cstdlib>
#include <cstring>

void ozFree(void* p) {
    if (p) free(p);
}

size_t ozStrlen(const char* s) { return s ? std::strlen(s) : 0; }

void ozAppendStr(std::string& s, const char* add) {
    if (add) s += add;
}

void ozStrToUpper(char* s) {
    if (!s) return;
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

// Chartype 1 reads one byte per character and any other value reads two; ozIncFC returns the
// matching step.
uint16_t ozGetChar(ozStream* s, int chartype) { return chartype == 1 ? read_8ubit(s) : read_16ubit(s); }

int ozIncFC(int chartype) { return chartype == 1 ? 1 : 2; }

int our_wctomb(char* buf, uint16_t unit) {
    if (!buf) return 0;
    if (unit < 0x80) {
        buf[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        // 0xE9 gives 0xC0+3 and 0x80+41, the bytes C3 A9.
        buf[0] = static_cast<char>(0xC0 + unit / 64);
        buf[1] = static_cast<char>(0x80 + unit % 64);
        return 2;
    }
    buf[0] = static_cast<char>(0xE0 + unit / 4096);
    buf[1] = static_cast<char>(0x80 + (unit / 64) % 64);
    buf[2] = static_cast<char>(0x80 + unit % 64);
    return 3;
}

int our_mbtowc(uint16_t* unit, const char* bytes, size_t count) {
    if (!bytes) return 0;
    if (count == 0) return -2;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    unsigned c0 = s[0];
    if (c0 < 0x80) {
        if (unit) *unit = static_cast<uint16_t>(c0);
        return 1;
    }
    if (c0 < 0xC0) return -1;
    // Lengths of four to six are still computed, so that a short input reports -2 before such
    // forms are refused as -1.
    size_t need = c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : c0 < 0xF8 ? 4 : c0 < 0xFC ? 5 : 6;
    if (count < need) return -2;
    if (need > 3) return -1;
    uint32_t v = need == 2 ? (c0 & 0x1F) : (c0 & 0x0F);
    for (size_t i = 1; i < need; ++i) {
        if ((s[i] & 0xC0) != 0x80) return -1;
        v = (v << 6) | (s[i] & 0x3F);
    }
    // Overlong forms are refused: C0 80 decodes to 0, which is below 0x80, and gives -1.
    if ((need == 2 && v < 0x80) || (need == 3 && v < 0x800)) return -1;
    if (unit) *unit = static_cast<uint16_t>(v);
    return static_cast<int>(need);
}

std::string ozWideStrToMB(const uint16_t* units, size_t maxUnits) {
    std::string out;
    if (!units) return out;
    char buf[4];
    for (size_t i = 0; i < maxUnits && units[i]; ++i) out.append(buf, our_wctomb(buf, units[i]));
    return out;
}

std::string ozWideCharToMB(uint16_t unit) {
    char buf[4];
    return std::string(buf, our_wctomb(buf, unit));
}

int oz::strcasecmp(const char* a, const char* b) {
    // Two nulls compare equal; a single null differs.
    if (!a || !b) return a == b ? 0 : 1;
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    for (; *a && *b; ++a, ++b)
        if (up(static_cast<unsigned char>(*a)) != up(static_cast<unsigned char>(*b))) return 1;
    // A string that is a prefix of the other differs, as with "abc" against "ABCD".
    return (*a || *b) ? 1 : 0;
}

const char* base_name(const char* path) {
    if (!path) return path;
    const char* slash = std::strrchr(path, '/');
    if (!slash) return path;
    // With a trailing slash, "/a/b/" gives the empty string after it, while "///" gives "/".
    if (slash[1] == '\0') {
        // A path made only of slashes keeps its last one.
        for (const char* p = path; *p; ++p)
            if (*p != '/') return slash + 1;
        return slash;
    }
    return slash + 1;
}

void remove_suffix(char* name, const char* suffix) {
    if (!name || !suffix) return;
    size_t n = std::strlen(name), k = std::strlen(suffix);
    // A name equal to the suffix is left whole, because n must exceed k.
    if (n > k && std::strcmp(name + n - k, suffix) == 0) name[n - k] = '\0';
}

void remove_suffix(std::string& name, const char* suffix) {
    if (!suffix) return;
    size_t k = std::strlen(suffix);
    if (name.size() > k && name.compare(name.size() - k, k, suffix) == 0) name.resize(name.size() - k);
}

namespace {

// The CRC-32 table of the reflected polynomial 0xEDB88320, built by the compiler.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> crctable = makeCrcTable();
static_assert(crctable[1] == 0x77073096u && crctable[128] == 0xEDB88320u);

bool fieldFits(size_t len, size_t crcPos, size_t crcLen) {
    // With a 1-based crcPos the field covers crcPos..crcPos+crcLen-1. For len 20, crcPos 13 and
    // crcLen 8 it fits exactly, since 8 <= 20-12.
    return crcPos >= 1 && crcPos <= len && crcLen <= len - (crcPos - 1);
}
}  // namespace

uint32_t CalcCRC32(const uint8_t* buf, size_t len, size_t crcPos, size_t crcLen) {
    uint32_t crc = 0xFFFFFFFFu;
    // A null buffer returns the CRC of no bytes, which is 0.
    if (!buf) return ~crc;
    for (size_t pos = 1; pos <= len; ++pos) {
        if (crcLen && pos >= crcPos && pos < crcPos + crcLen) continue;
        crc = crctable[(crc ^ buf[pos - 1]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

int AssignCRC32(uint8_t* buf, size_t len, size_t crcPos, size_t crcLen) {
    if (crcLen < 8) return -1;
    if (crcLen > 99) return -2;
    if (crcPos > len || !fieldFits(len, crcPos, crcLen)) return -3;
    uint32_t crc = CalcCRC32(buf, len, crcPos, crcLen);
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < crcLen; ++i) {
        size_t fromRight = crcLen - 1 - i;
        // The CRC is written right-aligned as eight hex digits; with crcLen 10 the first two bytes
        // are '0'.
        buf[crcPos - 1 + i] = fromRight < 8 ? static_cast<uint8_t>(digits[(crc >> (4 * fromRight)) & 0xF]) : '0';
    }
    return 0;
}

int CompareCRC32(const uint8_t* buf, size_t len, size_t crcPos, size_t crcLen) {
    if (!buf || crcLen == 0 || !fieldFits(len, crcPos, crcLen)) return -1;
    uint64_t v = 0;
    for (size_t i = 0; i < crcLen; ++i) {
        uint8_t c = buf[crcPos - 1 + i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        v = (v << 4) | static_cast<uint64_t>(d);
        // Leading zeros are accepted, but a value past 32 bits or a lowercase digit fails.
        if (v > 0xFFFFFFFFull) return -1;
    }
    return v == CalcCRC32(buf, len, crcPos, crcLen) ? 0 : -1;
}
