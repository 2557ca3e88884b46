/*
 * Parses the font table into FFN records. The Word 97 form starts with a count (extended when
 * 0xFFFF) and an extra-bytes word, and each record carries PANOSE, a font signature and a UTF-16
 * name. The Word 6/95 form starts with a size word and has shorter records with an 8-bit name.
 * recordOf cuts each record to its own length, and parsing runs on that sub-cursor, so the bytes a
 * record lacks read as 0. The stream entry points load the table's bytes and hand them to the
 * cursor readers, and fontAt and the name lookups then index ffns by font code.
 */
#include "model/ffn.h"

#include <algorithm>
#include <cstring>

#include "storage/error.h"
#include "storage/generic.h"

namespace {

// These are ten single bytes in file order, the 10 bytes ozGetPANOSE buffers.
void readPANOSE(PANOSE& p, oz::ByteCursor& c) {
    p.bFamilyType = c.u8();
    p.bSerifStyle = c.u8();
    p.bWeight = c.u8();
    p.bProportion = c.u8();
    p.bContrast = c.u8();
    p.bStrokeVariation = c.u8();
    p.bArmStyle = c.u8();
    p.bLetterform = c.u8();
    p.bMidline = c.u8();
    p.bXHeight = c.u8();
}

// Four Unicode-range words come first, then two code-page words: 24 bytes in all.
void readFONTSIGNATURE(FONTSIGNATURE& f, oz::ByteCursor& c) {
    for (auto& v : f.fsUsb) v = c.u32();
    for (auto& v : f.fsCsb) v = c.u32();
}

// The fields both forms share, from the start of a record.
void readHead(FFN& ffn, oz::ByteCursor& r) {
    // The whole record is cleared first, so any field or name unit a short record never reaches
    // stays zero.
    ffn = FFN{};
    ffn.cbFfnM1 = r.u8();
    // In the flag byte, bits 0-1 are the pitch request, bit 2 is TrueType and bits 4-6 are the
    // family. For example, 0x26 gives prq 2, fTrueType 1, ff 2.
    uint8_t bits = r.u8();
    ffn.prq = bits & 0x03;
    ffn.fTrueType = (bits >> 2) & 0x01;
    ffn.ff = (bits >> 4) & 0x07;
    ffn.wWeight = r.s16();
    ffn.chs = r.u8();
    ffn.ixchSzAlt = r.u8();
}

// The bytes of one record: cbFfnM1 + 1, or what is left of them.
oz::ByteCursor recordOf(oz::ByteCursor& c, bool& cut) {
    size_t start = c.pos();
    // The length byte is peeked through a window without moving c. The sub-cursor then starts at
    // that same byte, so readHead reads it again as cbFfnM1, and c moves past the record.
    size_t len = static_cast<size_t>(c.window(start, 1).u8()) + 1;
    // cut marks a record whose declared length runs past the table's end.
    cut = len > c.remaining();
    return c.sub(len);
}

void parseFFN(FFN& ffn, oz::ByteCursor r) {
    readHead(ffn, r);
    readPANOSE(ffn.panose, r);
    readFONTSIGNATURE(ffn.fs, r);
    // 40 bytes precede the UTF-16 name; what the record lacks reads as 0.
    int k = (static_cast<int>(ffn.cbFfnM1) - 39) / 2;
    k = std::min<int>(k, kFfnNameUnits);
    for (int i = 0; i < k; ++i) ffn.xszFfn[i] = r.u16();
}

void parseFFN6(FFN& ffn, oz::ByteCursor r) {
    readHead(ffn, r);
    // 6 bytes precede the 8-bit name, each byte widened to a unit.
    int k = static_cast<int>(ffn.cbFfnM1) - 5;
    k = std::min<int>(k, kFfnNameUnits);
    for (int i = 0; i < k; ++i) ffn.xszFfn[i] = r.u8();
}

// A record read from a stream's current position, which ends after it.
std::vector<uint8_t> recordFromStream(ozStream* s) {
    std::vector<uint8_t> bytes;
    if (!s) return bytes;
    uint8_t cb = read_8ubit(s);
    // The length byte is kept as byte 0, so the buffer has the shape of a record inside the table
    // and the same parsers apply.
    bytes.resize(static_cast<size_t>(cb) + 1);
    bytes[0] = cb;
    ozStream_read(bytes.data() + 1, 1, cb, s);
    return bytes;
}

}  // namespace

void ozInitPANOSE(PANOSE* p) {
    if (p) *p = PANOSE{};
}
void ozInitFONTSIGNATURE(FONTSIGNATURE* f) {
    if (f) *f = FONTSIGNATURE{};
}
void ozInitFFN(FFN* f) {
    if (f) *f = FFN{};
}

void ozGetPANOSE(PANOSE* p, ozStream* s) {
    if (!p || !s) return;
    uint8_t b[10];
    ozStream_read(b, 1, sizeof b, s);
    oz::ByteCursor c(b, sizeof b);
    readPANOSE(*p, c);
}

void ozGetFONTSIGNATURE(FONTSIGNATURE* f, ozStream* s) {
    if (!f || !s) return;
    uint8_t b[24];
    ozStream_read(b, 1, sizeof b, s);
    oz::ByteCursor c(b, sizeof b);
    readFONTSIGNATURE(*f, c);
}

void ozGetFFN(FFN* ffn, ozStream* s) {
    if (!ffn) return;
    auto bytes = recordFromStream(s);
    parseFFN(*ffn, oz::ByteCursor(bytes));
}

void ozGetFFN6(FFN* ffn, ozStream* s) {
    if (!ffn) return;
    auto bytes = recordFromStream(s);
    parseFFN6(*ffn, oz::ByteCursor(bytes));
}

void oz::readFfnSttbf(FFN_STTBF& t, oz::ByteCursor& c) {
    t.ffns.clear();
    t.cData = 0;
    if (c.remaining() == 0) return;
    // An extended table marks itself with 0xFFFF in the first word, and its real count follows.
    // Otherwise the first word is the count itself, and fExtend keeps the raw word either way.
    uint16_t w = c.u16();
    t.fExtend = w;
    uint16_t declared = w == 0xFFFF ? c.u16() : w;
    t.cbExtra = c.u16();
    // Every record takes at least one byte, so the bytes bound the count.
    t.ffns.reserve(std::min<size_t>(declared, c.remaining()));
    // Reading stops at the declared count or at the end of the bytes, whichever comes first. A cut
    // record is still kept, with its missing part reading as 0.
    while (t.ffns.size() < declared && c.remaining() > 0) {
        bool cut = false;
        FFN ffn;
        parseFFN(ffn, recordOf(c, cut));
        if (cut) ozWarning("font %zu of the font table is cut short\n", t.ffns.size());
        t.ffns.push_back(ffn);
    }
    if (t.ffns.size() < declared) ozWarning("font table holds %zu of its %u fonts\n", t.ffns.size(), declared);
    // cData follows the fonts actually read, not the declared count, so any code below cData
    // indexes ffns.
    t.cData = static_cast<uint16_t>(t.ffns.size());
}

void oz::readFfnSttbf6(FFN_STTBF& t, oz::ByteCursor& c) {
    t.ffns.clear();
    t.cData = 0;
    t.fExtend = 0;
    t.cbExtra = 0;
    if (c.remaining() == 0) return;
    uint16_t size = c.u16();
    // The size word is compared against the whole table's length. A mismatch is only reported, and
    // reading goes on over the bytes present.
    if (size != c.size()) ozError(("FFN STTBF lens differ\n"));
    while (c.remaining() > 0) {
        // cData holds 16 bits, so the loop stops at 0xFFFF fonts even when bytes remain.
        if (t.ffns.size() == 0xFFFF) {
            ozWarning("font table has more fonts than a font code can name; the rest are skipped\n");
            break;
        }
        bool cut = false;
        FFN ffn;
        parseFFN6(ffn, recordOf(c, cut));
        if (cut) ozWarning("font %zu of the font table is cut short\n", t.ffns.size());
        t.ffns.push_back(ffn);
    }
    t.cData = static_cast<uint16_t>(t.ffns.size());
}

void ozGetFFN_STTBF(FFN_STTBF* t, uint32_t fc, uint32_t lcb, ozStream* s) {
    if (!t) return;
    t->ffns.clear();
    t->cData = 0;
    std::vector<uint8_t> bytes;
    // A zero length or a failed read leaves t with no fonts, and nothing is parsed.
    if (lcb == 0 || !oz::readTable(s, fc, lcb, bytes, "font table")) return;
    oz::ByteCursor c(bytes);
    oz::readFfnSttbf(*t, c);
}

void ozGetFFN_STTBF6(FFN_STTBF* t, uint32_t fc, uint32_t lcb, ozStream* s) {
    if (!t) return;
    t->ffns.clear();
    t->cData = 0;
    std::vector<uint8_t> bytes;
    if (lcb == 0 || !oz::readTable(s, fc, lcb, bytes, "font table")) return;
    oz::ByteCursor c(bytes);
    oz::readFfnSttbf6(*t, c);
}

void ozReleaseFFN_STTBF(FFN_STTBF* t) {
    if (!t) return;
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<FFN>().swap(t->ffns);
    // No font is left to index, so none may be counted.
    t->cData = 0;
}

std::string ozGetFontnameFromCode(const FFN_STTBF* t, int code) {
    if (!t) return {};
    const FFN* f = oz::fontAt(*t, code);
    if (!f) return {};
    return ozWideStrToMB(f->xszFfn.data(), f->xszFfn.size());
}

namespace oz {

const FFN* fontAt(const FFN_STTBF& t, int ftc) {
    // Negative codes and codes at or past the end both give null, so callers need no bounds check
    // of their own.
    if (ftc < 0 || static_cast<size_t>(ftc) >= t.ffns.size()) return nullptr;
    return &t.ffns[static_cast<size_t>(ftc)];
}

bool fontNameStartsWith(const FFN_STTBF& t, int ftc, const char* prefix) {
    const FFN* f = fontAt(t, ftc);
    if (!f || !prefix) return false;
    size_t n = std::strlen(prefix);
    // A prefix longer than the stored units cannot match, and this check also keeps i inside
    // xszFfn.
    if (n > kFfnNameUnits) return false;
    for (size_t i = 0; i < n; ++i)
        if (f->xszFfn[i] != static_cast<uint8_t>(prefix[i])) return false;
    return true;
}

}  // namespace oz
