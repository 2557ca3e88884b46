/*
 * Reads the file information block at the start of a Word main stream into one FIB record in the
 * Word 97 layout, whatever the version. ozGetFIB reads wIdent and nFib and asks ozQuerySupported
 * which version they mean. It then either continues in the Word 97 layout or resets the record and
 * rereads the header through ozGetFIB6 or ozGetFIB2, which place each older field in its Word 97
 * field. The 92 fc/lcb pairs are reached by index through a member-pointer table built from
 * OZ_FIB_PAIRS, shared by the readers and checkFIB. ozWhichTableStream chooses where the tables
 * live, and checkFIB clamps the text bounds and empties tables outside their stream.
 */
#include "model/fib.h"

#include <array>
#include <string>

#include "model/oz.h"
#include "storage/bytecursor.h"
#include "storage/error.h"

namespace {

// The table is built once, on first use. Entry k holds the name and the fc and lcb member pointers
// of pair k in OZ_FIB_PAIRS order, so fib->*(p.fc) reaches a pair by number.
const std::array<oz::FIBPairRef, ozFIBPairCount>& pairTable() {
    static const std::array<oz::FIBPairRef, ozFIBPairCount> table = {{
#define OZ_FIB_PAIR_REF(n) {#n, &FIB::fc##n, &FIB::lcb##n},
        OZ_FIB_PAIRS(OZ_FIB_PAIR_REF)
#undef OZ_FIB_PAIR_REF
    }};
    return table;
}

// Header sizes: what each layout reads from offset 0.
constexpr size_t kFib97Size = 0x35A + 5 * 8;
constexpr size_t kFib6Size = 0x2AA;
constexpr size_t kFib2Size = 0x140;

// The header bytes from offset 0; a short stream gives zeros for the rest,
// as the stream readers do.
std::vector<uint8_t> headerBytes(ozStream* s, size_t n) {
    // The buffer is zero-filled first, so bytes past a short stream read as 0. The stream's
    // position is set to 0 and left after the bytes read.
    std::vector<uint8_t> bytes(n, 0);
    if (!s) return bytes;
    ozStream_goto(s, 0);
    ozStream_read(bytes.data(), 1, n, s);
    return bytes;
}

// One 8-byte pair is a 32-bit offset followed by a 32-bit length.
void readPair(FIB* fib, size_t k, oz::ByteCursor& cur) {
    const oz::FIBPairRef& p = oz::fibPair(k);
    fib->*(p.fc) = cur.u32();
    fib->*(p.lcb) = cur.u32();
}

// Word 2 pairs keep their length in 16 bits.
void readPair2(FIB* fib, size_t k, oz::ByteCursor& cur) {
    const oz::FIBPairRef& p = oz::fibPair(k);
    fib->*(p.fc) = cur.u32();
    fib->*(p.lcb) = cur.u16();
}

void lowFlags(FIB* fib, uint16_t f) {
    fib->fDot = f & 1;
    fib->fGlsy = (f >> 1) & 1;
    fib->fComplex = (f >> 2) & 1;
    fib->fHasPic = (f >> 3) & 1;
    fib->cQuickSaves = (f >> 4) & 0xF;
}

// The five words a Word 6 or Word 2 FIB starts with, and the low byte of
// its flag word, which the two layouts share. Returns the flag word.
uint16_t readOldHead(FIB* fib, oz::ByteCursor& cur) {
    fib->wIdent = cur.u16();
    fib->nFib = cur.u16();
    fib->nProduct = cur.u16();
    fib->lid = cur.u16();
    fib->pnNext = cur.u16();
    uint16_t f = cur.u16();
    lowFlags(fib, f);
    return f;
}

}  // namespace

// An out-of-range index falls back to pair 0 instead of reading past the table.
const oz::FIBPairRef& oz::fibPair(size_t k) { return pairTable()[k < ozFIBPairCount ? k : 0]; }

// Only the two identifying words are set in this scratch FIB, so fEncrypted is 0 and they alone
// pick the layout. For example, nFib 101 gives kFib6Size, 0x2AA bytes.
size_t oz::fibLength(uint16_t wIdent, uint16_t nFib) {
    FIB fib;
    fib.wIdent = wIdent;
    fib.nFib = nFib;
    switch (ozQuerySupported(&fib, nullptr) & ~FORMAT_ENCRYPTED) {
        case FORMAT_WORD2: return kFib2Size;
        case FORMAT_WORD5:
        case FORMAT_WORD6:
        case FORMAT_WORD7: return kFib6Size;
        default: return kFib97Size;
    }
}

void ozInitFIB(FIB* fib) {
    // word2Tail survives the reset, and every other field, including wIdent and nFib, returns to
    // its default.
    oz::FIBWord2Tail tail = fib->word2Tail;
    *fib = FIB{};
    ozInitFILETIME(fib->ftModified);
    fib->word2Tail = tail;
}

void ozGetFIB(FIB* fib, ozStream* mainStream) {
    // The caller's record may still say "encrypted" from an earlier read.
    fib->fEncrypted = 0;
    // kFib97Size covers the whole Word 97 header. The 87 pairs from 0x9A end at 0x9A + 87 * 8 =
    // 0x352, ftModified's 8 bytes reach 0x35A, and the last five pairs add 40.
    std::vector<uint8_t> bytes = headerBytes(mainStream, kFib97Size);
    oz::ByteCursor cur(bytes);
    fib->wIdent = cur.u16();
    fib->nFib = cur.u16();
    int v = ozQuerySupported(fib, nullptr) & ~FORMAT_ENCRYPTED;
    if (v == FORMAT_WORD2) {
        // The older readers fill only the fields their layouts have, so the record is reset first
        // and everything else reads as 0. readOldHead then reads wIdent and nFib again.
        ozInitFIB(fib);
        ozGetFIB2(fib, mainStream);
        return;
    }
    if (v == FORMAT_WORD5 || v == FORMAT_WORD6 || v == FORMAT_WORD7) {
        ozInitFIB(fib);
        ozGetFIB6(fib, mainStream);
        return;
    }
    fib->nProduct = cur.u16();
    fib->lid = cur.u16();
    fib->pnNext = cur.u16();
    uint16_t f = cur.u16();
    lowFlags(fib, f);
    // Bits 8 to 15 of the flag word hold one Word 97 flag each.
    fib->fEncrypted = (f >> 8) & 1;
    fib->fWhichTblStm = (f >> 9) & 1;
    fib->fReadOnlyRecommended = (f >> 10) & 1;
    fib->fWriteReservation = (f >> 11) & 1;
    fib->fExtChar = (f >> 12) & 1;
    fib->fLoadOverride = (f >> 13) & 1;
    fib->fFarEast = (f >> 14) & 1;
    fib->fCrypto = (f >> 15) & 1;
    fib->nFibBack = cur.u16();
    fib->lKey = cur.u32();
    fib->envr = cur.u8();
    // Bits 0-4 hold fMac through fWord97Saved, and the top three bits are kept together in
    // fSpare0.
    uint8_t g = cur.u8();
    fib->fMac = g & 1;
    fib->fEmptySpecial = (g >> 1) & 1;
    fib->fLoadOverridePage = (g >> 2) & 1;
    fib->fFutureSavedUndo = (g >> 3) & 1;
    fib->fWord97Saved = (g >> 4) & 1;
    fib->fSpare0 = (g >> 5) & 7;
    fib->chs = cur.u16();
    fib->chsTables = cur.u16();
    fib->fcMin = cur.u32();
    fib->fcMac = cur.u32();
    fib->csw = cur.u16();
    fib->wMagicCreated = cur.u16();
    fib->wMagicRevised = cur.u16();
    fib->wMagicCreatedPrivate = cur.u16();
    fib->wMagicRevisedPrivate = cur.u16();
    fib->pnFbpChpFirst_W6 = cur.u16();
    fib->pnChpFirst_W6 = cur.u16();
    fib->cpnBteChp_W6 = cur.u16();
    fib->pnFbpPapFirst_W6 = cur.u16();
    fib->pnPapFirst_W6 = cur.u16();
    fib->cpnBtePap_W6 = cur.u16();
    fib->pnFbpLvcFirst_W6 = cur.u16();
    fib->pnLvcFirst_W6 = cur.u16();
    fib->cpnBteLvc_W6 = cur.u16();
    fib->lidFE = cur.u16();
    fib->clw = cur.u16();
    fib->cbMac = cur.u32();
    fib->lProductCreated = cur.u32();
    fib->lProductRevised = cur.u32();
    fib->ccpText = cur.u32();
    fib->ccpFtn = cur.u32();
    fib->ccpHdd = cur.u32();
    fib->ccpMcr = cur.u32();
    fib->ccpAtn = cur.u32();
    fib->ccpEdn = cur.u32();
    fib->ccpTxbx = cur.u32();
    fib->ccpHdrTxbx = cur.u32();
    fib->pnFbpChpFirst = cur.u32();
    fib->pnChpFirst = cur.u32();
    fib->cpnBteChp = cur.u32();
    fib->pnFbpPapFirst = cur.u32();
    fib->pnPapFirst = cur.u32();
    fib->cpnBtePap = cur.u32();
    fib->pnFbpLvcFirst = cur.u32();
    fib->pnLvcFirst = cur.u32();
    fib->cpnBteLvc = cur.u32();
    fib->fcIslandFirst = cur.u32();
    fib->fcIslandLim = cur.u32();
    // cfclcb is kept but does not steer the reading: a later format's longer
    // FIB is read as far as the pairs this record knows.
    fib->cfclcb = cur.u16();
    // Pairs 0-86 run up to ftModified, and pairs 87-91 follow it.
    for (size_t k = 0; k < ozFIBPairsBeforeFt; ++k) readPair(fib, k, cur);
    oz::readFILETIMEBody(fib->ftModified, cur);
    for (size_t k = ozFIBPairsBeforeFt; k < ozFIBPairCount; ++k) readPair(fib, k, cur);
}

// Reads the Word 6/7 layout into the Word 97 fields. Values with no Word 97 place are skipped, and
// fields with no Word 6 source keep whatever the record held.
void ozGetFIB6(FIB* fib, ozStream* s) {
    std::vector<uint8_t> bytes = headerBytes(s, kFib6Size);
    oz::ByteCursor cur(bytes);
    uint16_t f = readOldHead(fib, cur);
    fib->fEncrypted = (f >> 8) & 1;
    fib->fReadOnlyRecommended = (f >> 10) & 1;
    fib->fWriteReservation = (f >> 11) & 1;
    fib->fExtChar = (f >> 12) & 1;
    // Word 6/7 headers have no table stream flag. ozWhichTableStream returns the main stream for
    // these versions anyway.
    fib->fWhichTblStm = 0;
    fib->fLoadOverride = 0;
    fib->fFarEast = 0;
    fib->fCrypto = 0;
    fib->nFibBack = cur.u16();
    fib->lKey = cur.u32();
    fib->envr = cur.u8();
    cur.u8();  // flags of Word 97 only
    fib->chs = cur.u16();
    fib->chsTables = cur.u16();
    fib->fcMin = cur.u32();
    fib->fcMac = cur.u32();
    fib->csw = 14;
    fib->wMagicCreated = 0xCA0;
    fib->cbMac = cur.u32();
    cur.skip(8 * 2);
    fib->ccpText = cur.u32();
    fib->ccpFtn = cur.u32();
    fib->ccpHdd = cur.u32();
    fib->ccpMcr = cur.u32();
    fib->ccpAtn = cur.u32();
    fib->ccpEdn = cur.u32();
    fib->ccpTxbx = cur.u32();
    fib->ccpHdrTxbx = cur.u32();
    cur.skip(4);
    // Pairs 0-37 keep the Word 97 order from 0x58 and end at 0x58 + 38 * 8 = 0x188.
    for (size_t k = 0; k <= 37; ++k) readPair(fib, k, cur);  // 0x58
    cur.skip(2);                                             // 0x188
    // These page numbers and counts are 16 bits in this layout and are widened into the 32-bit
    // fields.
    fib->pnChpFirst = cur.u16();
    fib->pnPapFirst = cur.u16();
    fib->cpnBteChp = cur.u16();
    fib->cpnBtePap = cur.u16();
    readPair(fib, 38, cur);  // fcPlcdoaMom
    readPair(fib, 39, cur);  // fcPlcdoaHdr
    cur.skip(2 * 8);         // drawn-object pairs of a form Word 97 reads differently
    // Pairs 42-49 resume the Word 97 order, so PlcspaMom and PlcspaHdr (40, 41) are never assigned
    // here.
    for (size_t k = 42; k <= 49; ++k) readPair(fib, k, cur);
    cur.skip(8);  // fcDggInfo stays empty
    // DggInfo (50) and Plcfspl (55) are passed over, and pairs from 73 on are not assigned by this
    // reader.
    for (size_t k = 51; k <= 54; ++k) readPair(fib, k, cur);
    cur.skip(8);  // fcPlcfspl stays empty
    for (size_t k = 56; k <= 72; ++k) readPair(fib, k, cur);
}

// Fills the Word 97 fields that Word 2 has and keeps the other header words in word2Tail.
void ozGetFIB2(FIB* fib, ozStream* s) {
    std::vector<uint8_t> bytes = headerBytes(s, kFib2Size);
    oz::ByteCursor cur(bytes);
    uint16_t f = readOldHead(fib, cur);
    fib->fEncrypted = (f >> 8) & 1;
    fib->fWhichTblStm = 0;
    fib->fReadOnlyRecommended = 0;
    fib->fWriteReservation = 0;
    fib->fExtChar = 0;
    fib->fLoadOverride = 0;
    fib->fFarEast = 0;
    fib->fCrypto = 0;
    fib->nFibBack = cur.u16();
    oz::FIBWord2Tail& t = fib->word2Tail;
    t.u0E = cur.u32();
    t.u12 = cur.u16();
    t.u14 = cur.u16();
    t.u16 = cur.u16();
    fib->fcMin = cur.u32();
    fib->fcMac = cur.u32();
    fib->cbMac = cur.u32();
    t.u24 = cur.u32();
    t.u28 = cur.u32();
    t.u2C = cur.u32();
    t.u30 = cur.u32();
    fib->ccpText = cur.u32();
    fib->ccpFtn = cur.u32();
    fib->ccpHdd = cur.u32();
    fib->ccpMcr = cur.u32();
    fib->ccpAtn = cur.u32();
    t.u48 = cur.u32();
    t.u4C = cur.u32();
    t.u50 = cur.u32();
    t.u54 = cur.u32();
    // Word 2 pairs are 6 bytes each. Pairs 0-6 from 0x58 end at 0x58 + 7 * 6 = 0x82, where a pair
    // with no Word 97 place follows.
    for (size_t k = 0; k <= 6; ++k) readPair2(fib, k, cur);  // 0x58
    t.fc82 = cur.u32();
    t.lcb86 = cur.u16();
    // Plcfphe sits at 0x88, so pairs 7 and 9 are left unread.
    readPair2(fib, 8, cur);  // 0x88 fcPlcfphe
    // Pairs 10-35 take 26 * 6 = 156 bytes from 0x8E and end at 0x12A, where the tail resumes.
    for (size_t k = 10; k <= 35; ++k) readPair2(fib, k, cur);  // 0x8E
    t.fc12A = cur.u32();
    t.u12E = cur.u16();
    t.u130 = cur.u32();
    t.u134 = cur.u16();
    t.u136 = cur.u16();
    // These four words end the header at 0x140, which is kFib2Size.
    fib->pnChpFirst = cur.u16();
    fib->pnPapFirst = cur.u16();
    fib->cpnBteChp = cur.u16();
    fib->cpnBtePap = cur.u16();
}

// wIdent is tested first and overrides nFib. After that, nFib up to 100 means Word 2, 101 Word 6,
// 103 or 104 Word 7, and anything else, 102 included, Word 8. The encryption bit is OR-ed on top,
// and its reason replaces the version's. reason is left untouched for Word 5 and for unencrypted
// Word 8.
int ozQuerySupported(const FIB* fib, int* reason) {
    int v;
    if (fib->wIdent == 0x37FE) {
        v = FORMAT_WORD5;
    } else if (fib->nFib <= 100) {
        v = FORMAT_WORD2;
        if (reason) *reason = 1;
    } else if (fib->nFib == 101) {
        v = FORMAT_WORD6;
        if (reason) *reason = 2;
    } else if (fib->nFib == 103 || fib->nFib == 104) {
        v = FORMAT_WORD7;
        if (reason) *reason = 3;
    } else {
        v = FORMAT_WORD8;
    }
    if (fib->fEncrypted) {
        v |= FORMAT_ENCRYPTED;
        if (reason) *reason = 4;
    }
    return v;
}

// ps is dereferenced, so it must not be null. Only Word 8 files have separate table streams, and
// older files keep their tables in the main stream. If the named stream is absent the other one is
// used, so the result is null when neither exists.
ozStream* ozWhichTableStream(FIB* fib, ozParseState* ps) {
    if ((ozQuerySupported(fib, nullptr) & ~FORMAT_ENCRYPTED) != FORMAT_WORD8) return ps->mainStream;
    if (fib->fWhichTblStm) {
        if (ps->table1Stream) return ps->table1Stream;
        ozError(("!!, the FIB lied to us, (told us to use the 1Table) making a heroic effort to use the other "
                 "table stream, hold on tight\n"));
        return ps->table0Stream;
    }
    if (ps->table0Stream) return ps->table0Stream;
    ozError(("!!, the FIB lied to us, (told us to use the 0Table) making a heroic effort to use the other table "
             "stream, hold on tight\n"));
    return ps->table1Stream;
}

int oz::checkFIB(FIB* fib, ozStream* mainStream, ozStream* tableStream) {
    int changed = 0;
    // The end is clamped to the stream first, so the start is then clamped to the corrected end.
    if (mainStream) {
        uint64_t size = oz::streamSize(mainStream);
        if (fib->fcMac > size) {
            ozWarning("the text ends at %u, past the end of the document stream (%llu bytes); it is cut there\n",
                      fib->fcMac, static_cast<unsigned long long>(size));
            fib->fcMac = static_cast<uint32_t>(size);
            ++changed;
        }
        if (fib->fcMin > fib->fcMac) {
            ozWarning("the text starts at %u, after its end at %u; the document has no text\n", fib->fcMin,
                      fib->fcMac);
            fib->fcMin = fib->fcMac;
            ++changed;
        }
    }
    if (!tableStream) return changed;
    uint64_t size = oz::streamSize(tableStream);
    std::string names;
    int dropped = 0;
    // A pair that does not fit its stream is emptied by zeroing lcb, which readers such as
    // ozGetFFN_STTBF treat as no table; fc keeps its value. Pairs already at lcb 0 are passed
    // over.
    for (size_t k = 0; k < ozFIBPairCount; ++k) {
        const oz::FIBPairRef& p = oz::fibPair(k);
        uint32_t& fc = fib->*(p.fc);
        uint32_t& lcb = fib->*(p.lcb);
        if (lcb == 0 || oz::fits(fc, lcb, size)) continue;
        // At most eight names are listed. dropped counts them all, and ", ..." marks the rest.
        if (dropped < 8) {
            if (!names.empty()) names += ", ";
            names += "fc";
            names += p.name;
        }
        ++dropped;
        lcb = 0;
        ++changed;
    }
    if (dropped) {
        ozWarning("%d table(s) named by the FIB lie outside their stream of %llu bytes and are ignored: %s%s\n",
                  dropped, static_cast<unsigned long long>(size), names.c_str(), dropped > 8 ? ", ..." : "");
    }
    // changed counts each clamped bound and each emptied pair once.
    return changed;
}
