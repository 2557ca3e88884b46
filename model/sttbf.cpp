/*
 * Loads string tables from the table stream in three layouts: the header form with an optional
 * 0xFFFF wide marker, the Word 6 form of at most 17 byte-counted strings, and counted 16-bit
 * strings packed until the table ends. It also reads entries back out of a loaded table. Each
 * loader first clears the table, then copies the lcb bytes at fc into a buffer and walks that
 * buffer with a cursor, so a string can never extend past its table. Counts that claim more than
 * the bytes can hold are cut, with a warning. After any loader returns, cData equals the number of
 * entries actually stored, and it is 0 when the read fails.
 */
#include "model/sttbf.h"

#include <algorithm>
#include <cstdio>

#include "model/oz.h"
#include "storage/bytecursor.h"
#include "storage/error.h"
#include "storage/support.h"

namespace {

void clearTable(STTBF* t) {
    t->cData = 0;
    t->strings8.clear();
    t->strings16.clear();
    t->extraData.clear();
}

// `len` characters of `unit` bytes each, cut to what the table holds.
std::optional<std::string> take8(oz::ByteCursor& cur, size_t len, const char* what) {
    // A zero length gives no value, which the table stores as an empty entry. Longer lengths go to
    // take unchanged once the warning is issued.
    if (len == 0) return std::nullopt;
    if (len > cur.remaining()) ozWarning("%s: a string runs past the end of its table, cut\n", what);
    auto bytes = cur.take(len);
    return std::string(bytes.begin(), bytes.end());
}

std::u16string take16(oz::ByteCursor& cur, size_t len, const char* what) {
    // The length is cut to the whole 16-bit units that remain. For example, 10 units announced
    // with 7 bytes left gives 3 units, and the odd byte stays unread.
    if (len > cur.remaining() / 2) {
        ozWarning("%s: a string runs past the end of its table, cut\n", what);
        len = cur.remaining() / 2;
    }
    std::u16string s(len, u'\0');
    for (size_t i = 0; i < len; ++i) s[i] = static_cast<char16_t>(cur.u16());
    return s;
}

}  // namespace

void ozGetSTTBF(STTBF* t, uint32_t fc, uint32_t lcb, ozStream* stream) {
    clearTable(t);
    if (lcb == 0) return;
    std::vector<uint8_t> bytes;
    if (!oz::readTable(stream, fc, lcb, bytes, "string table")) return;
    oz::ByteCursor cur(bytes);
    t->fExtend = cur.u16();
    // A first word of 0xFFFF marks 16-bit strings and is followed by the count. Any other first
    // word is itself the count of 8-bit strings.
    bool wide = t->fExtend == 0xFFFF;
    uint16_t declared = wide ? cur.u16() : t->fExtend;
    t->cbExtra = cur.u16();
    // Each entry takes at least its length field and its extra bytes.
    size_t entryMin = (wide ? 2 : 1) + static_cast<size_t>(t->cbExtra);
    // For example, 8-bit strings with cbExtra 2 need at least 3 bytes each, so 30 bytes left allow
    // at most 10 entries.
    size_t n = std::min<size_t>(declared, cur.remaining() / entryMin);
    if (n < declared) ozWarning("string table: %u strings announced, room for %zu\n", declared, n);
    t->cData = static_cast<uint16_t>(n);
    if (wide)
        t->strings16.resize(n);
    else
        t->strings8.resize(n);
    if (t->cbExtra) t->extraData.assign(n, std::vector<uint8_t>(t->cbExtra, 0));
    for (size_t i = 0; i < n; ++i) {
        if (wide) {
            uint16_t len = cur.u16();
            // A wide entry of length 0 stays without a value.
            if (len) t->strings16[i] = take16(cur, len, "string table");
        } else {
            t->strings8[i] = take8(cur, cur.u8(), "string table");
        }
        if (t->cbExtra) cur.read(t->extraData[i].data(), t->cbExtra);
    }
}

void ozGetSTTBF6(STTBF* t, uint32_t fc, uint32_t lcb, ozStream* stream) {
    clearTable(t);
    if (lcb == 0) return;
    std::vector<uint8_t> bytes;
    if (!oz::readTable(stream, fc, lcb, bytes, "string table")) return;
    t->fExtend = 17;
    t->cbExtra = 0;
    // Seventeen strings at most, and only those that begin inside the table.
    // Word 6 and 95 files start the table with its own byte length; strings
    // start after it.
    oz::ByteCursor cur(bytes);
    // For example, with lcb 0x40, leading bytes 40 00 are skipped as the table's own length.
    if (bytes.size() >= 2 && static_cast<uint32_t>(bytes[0] | (bytes[1] << 8)) == lcb) cur.skip(2);
    while (t->strings8.size() < 17 && cur.remaining() > 0) t->strings8.push_back(take8(cur, cur.u8(), "string table"));
    t->cData = static_cast<uint16_t>(t->strings8.size());
}

void ozGetGrpXst(STTBF* t, uint32_t fc, uint32_t lcb, ozStream* stream) {
    clearTable(t);
    t->fExtend = 1;
    t->cbExtra = 0;
    if (lcb == 0) return;
    std::vector<uint8_t> bytes;
    if (!oz::readTable(stream, fc, lcb, bytes, "owner names")) return;
    oz::ByteCursor cur(bytes);
    while (cur.remaining() >= 2) {
        // The cap keeps the count within cData's 16 bits.
        if (t->strings16.size() == 0xFFFF) {
            ozWarning("owner names: more than 65535 names, the rest dropped\n");
            break;
        }
        uint16_t n = cur.u16();
        t->strings16.push_back(take16(cur, n, "owner names"));
    }
    if (cur.remaining() == 1) ozWarning("owner names: a stray byte at the end of the table\n");
    t->cData = static_cast<uint16_t>(t->strings16.size());
}

void ozReleaseSTTBF(STTBF* t) {
    if (!t) return;
    clearTable(t);
}

void ozListSTTBF(const STTBF* t) {
    if (!t) return;
    if (!t->strings8.empty()) {
        for (const auto& s : t->strings8) fprintf(stderr, "string is %s\n", s ? s->c_str() : "");
    } else {
        for (const auto& s : t->strings16) {
            fprintf(stderr, "string is ");
            if (s)
                for (char16_t u : *s) {
                    if (u == 0) break;
                    fprintf(stderr, "%c", static_cast<int>(u & 0xFF));
                }
            fprintf(stderr, "\n");
        }
    }
    if (!t->extraData.empty()) {
        for (const auto& block : t->extraData)
            for (uint8_t b : block) fprintf(stderr, " %x ", b);
        fprintf(stderr, "\n");
    }
}

const char16_t* UssrStrBegin(const STTBF* t, int i) {
    if (!t || i < 0 || static_cast<size_t>(i) >= t->strings16.size()) return nullptr;
    const auto& s = t->strings16[static_cast<size_t>(i)];
    // Strings shorter than 11 units give nullptr. A string of exactly 11 gives a pointer to its
    // terminator, and the pointer stays valid only while the string is unchanged.
    if (!s || s->size() < 11) return nullptr;
    return s->c_str() + 11;
}

std::optional<oz::DocumentTitle> oz::documentTitle(const STTBF* t) {
    // A table with three or fewer strings has no string 2 to offer.
    if (!t || t->cData <= 2) return std::nullopt;
    DocumentTitle title;
    if (!t->strings16.empty()) {
        if (t->strings16.size() <= 2 || !t->strings16[2]) return std::nullopt;
        const std::u16string& s = *t->strings16[2];
        // The title is cut at the first 0 unit, or kept whole when there is none.
        title.units = s.substr(0, s.find(u'\0'));
        title.chartype = 0;
    } else {
        if (t->strings8.size() <= 2 || !t->strings8[2]) return std::nullopt;
        for (char c : *t->strings8[2]) {
            if (c == 0) break;
            title.units.push_back(static_cast<uint8_t>(c));
        }
        title.chartype = 1;
    }
    return title;
}
