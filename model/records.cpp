/*
 * Readers for the small fixed-size records shared by paragraphs, runs, sections and table rows,
 * plus copy, equality and default helpers. Each record has one parser that works on an
 * oz::ByteCursor. The stream forms go through fromStream, which buffers exactly the record's bytes
 * and then runs that same parser. Version-dependent records take the Word 97 layout only when ver
 * is 7 and the Word 6 layout otherwise; Word 6 borders are converted into BRC. imageANLD rebuilds
 * a fixed 84-byte image of an ANLD so its checksum does not depend on the version it was read
 * from.
 */
#include "model/records.h"

#include <vector>

#include "model/sep.h"
#include "storage/generic.h"

namespace {

// Stream forms read the record's bytes first and then parse them like a buffer,
// so one reader serves both; bytes the stream does not have read as zeros.
template <class F>
void fromStream(ozStream* s, size_t n, F parse) {
    // The vector is value-initialised, so any byte the stream does not supply stays zero, and a
    // null stream yields an all-zero record.
    std::vector<uint8_t> bytes(n);
    // The count the read returns is not checked; a short read just leaves zeros at the end of the
    // buffer.
    if (s) ozStream_read(bytes.data(), 1, n, s);
    // The cursor covers exactly n bytes, so the parser cannot consume anything past this record.
    oz::ByteCursor cur(bytes);
    parse(cur);
}

}  // namespace

// ---- BRC -----------------------------------------------------------------

void ozInitBRC(BRC& b) { b = BRC{}; }
void ozCopyBRC(BRC& dest, const BRC& src) { dest = src; }

// Compares field by field, fSpare included, so two borders that differ only in their spare bit are
// unequal.
int ozEqualBRC(const BRC& a, const BRC& b) {
    return a.dptLineWidth == b.dptLineWidth && a.brcType == b.brcType && a.ico == b.ico &&
           a.dptSpace == b.dptSpace && a.fShadow == b.fShadow && a.fFrame == b.fFrame && a.fSpare == b.fSpare;
}

// Three whole bytes come first, then one packed byte; for example, a last byte of 0x65 gives
// dptSpace 5, fShadow 1, fFrame 1 and fSpare 0.
void ozGetBRC_internal(BRC& b, oz::ByteCursor& cur) {
    b.dptLineWidth = cur.u8();
    b.brcType = cur.u8();
    b.ico = cur.u8();
    uint8_t last = cur.u8();
    b.dptSpace = last & 0x1F;
    b.fShadow = (last >> 5) & 1;
    b.fFrame = (last >> 6) & 1;
    b.fSpare = (last >> 7) & 1;
}

// Only the bits unpacked here are assigned, and fFrame and fSpare keep their earlier values; for
// example, w = 0x0849 gives width 1, type 1, shadow 0, ico 1 and space 1.
void ozGetBRC_internal6(BRC& b, oz::ByteCursor& cur) {
    uint16_t w = cur.u16();
    b.dptLineWidth = w & 0x07;
    b.brcType = (w >> 3) & 0x03;
    b.fShadow = (w >> 5) & 1;
    b.ico = (w >> 6) & 0x1F;
    b.dptSpace = (w >> 11) & 0x1F;
}

void ozGetBRC(int ver, BRC& b, ozStream* s) {
    fromStream(s, oz::brcSize(ver), [&](oz::ByteCursor& c) { ozGetBRCFromBucket(ver, b, c); });
}

// The return value is fixed by version, not counted from the cursor, and matches oz::brcSize for
// the same ver.
size_t ozGetBRCFromBucket(int ver, BRC& b, oz::ByteCursor& cur) {
    if (ver == 7) {
        ozGetBRC_internal(b, cur);
        return 4;
    }
    ozGetBRC_internal6(b, cur);
    return 2;
}

void ozInitBRC10(BRC10& b) { b = BRC10{}; }

// Packs three 3-bit widths, a 5-bit space and two flags into one word, from the low bits up.
void ozGetBRC10_internal(BRC10& b, oz::ByteCursor& cur) {
    uint16_t w = cur.u16();
    b.dxpLine2Width = w & 7;
    b.dxpSpaceBetween = (w >> 3) & 7;
    b.dxpLine1Width = (w >> 6) & 7;
    b.dxpSpace = (w >> 9) & 0x1F;
    b.fShadow = (w >> 14) & 1;
    b.fSpare = (w >> 15) & 1;
}

size_t ozGetBRC10FromBucket(BRC10& b, oz::ByteCursor& cur) {
    ozGetBRC10_internal(b, cur);
    return 2;
}

// The result starts from a default BRC, so dptLineWidth, ico and fFrame are always zero after
// conversion.
void ozConvertBRC10ToBRC(BRC& dest, const BRC10& src) {
    dest = BRC{};
    dest.dptSpace = src.dxpSpace;
    dest.fShadow = src.fShadow;
    // Combines the second-line width and the gap into one value; for example, between 1 and line2
    // 1 give 9, and any nonzero value outside the case-1 match maps to type 0.
    unsigned low = src.dxpSpaceBetween * 8u + src.dxpLine2Width;
    uint8_t type = 0;
    switch (src.dxpLine1Width) {
        case 1: type = low == 0 ? 1 : low == 9 ? 3 : 0; break;  // single, or double (S 1, L2 1)
        case 2: type = low == 0 ? 2 : 0; break;
        case 4: type = low == 0 ? 3 : 0; break;
        case 6: type = low == 0 ? 6 : 0; break;
        case 7: type = low == 0 ? 5 : 0; break;
        default: type = 0; break;
    }
    dest.brcType = type;
}

// ---- SHD -----------------------------------------------------------------

void ozInitSHD(SHD& s) { s = SHD{}; }
void ozCopySHD(SHD& dest, const SHD& src) { dest = src; }

// Two 5-bit colour indexes and a 6-bit pattern fill the 16-bit word.
void ozGetSHD_internal(SHD& s, oz::ByteCursor& cur) {
    uint16_t w = cur.u16();
    s.icoFore = w & 0x1F;
    s.icoBack = (w >> 5) & 0x1F;
    s.ipat = (w >> 10) & 0x3F;
}

void ozGetSHD(SHD& sh, ozStream* s) {
    fromStream(s, 2, [&](oz::ByteCursor& c) { ozGetSHD_internal(sh, c); });
}

void ozGetSHDFromBucket(SHD& s, oz::ByteCursor& cur) { ozGetSHD_internal(s, cur); }

// ---- TLP -----------------------------------------------------------------

void ozInitTLP(TLP& t) { t = TLP{}; }
void ozCopyTLP(TLP& dest, const TLP& src) { dest = src; }

// A signed 16-bit itl, then a flag word of which only bits 0 to 8 are kept.
void ozGetTLP_internal(TLP& t, oz::ByteCursor& cur) {
    t.itl = cur.s16();
    uint16_t w = cur.u16();
    t.fBorders = w & 1;
    t.fShading = (w >> 1) & 1;
    t.fFont = (w >> 2) & 1;
    t.fColor = (w >> 3) & 1;
    t.fBestFit = (w >> 4) & 1;
    t.fHdrRows = (w >> 5) & 1;
    t.fLastRow = (w >> 6) & 1;
    t.fHdrCols = (w >> 7) & 1;
    t.fLastCol = (w >> 8) & 1;
}

void ozGetTLP(TLP& t, ozStream* s) {
    fromStream(s, 4, [&](oz::ByteCursor& c) { ozGetTLP_internal(t, c); });
}

void ozGetTLPFromBucket(TLP& t, oz::ByteCursor& cur) { ozGetTLP_internal(t, cur); }

// ---- TC ------------------------------------------------------------------

void ozInitTC(TC& tc) { tc = TC{}; }
void ozCopyTC(TC& dest, const TC& src) { dest = src; }

static void setTCFlags(TC& tc, uint16_t w) {
    tc.fFirstMerged = w & 1;
    tc.fMerged = (w >> 1) & 1;
    tc.fVertical = (w >> 2) & 1;
    tc.fBackward = (w >> 3) & 1;
    tc.fRotateFont = (w >> 4) & 1;
    tc.fVertMerge = (w >> 5) & 1;
    tc.fVertRestart = (w >> 6) & 1;
    tc.vertAlign = (w >> 7) & 3;
    tc.fUnused = (w >> 9) & 0x7F;
}

// The ver 7 path assigns every TC field (flags, wUnused and four 4-byte borders), so it needs no
// reset. The Word 6 path resets first, because it never reads wUnused and fills each border only
// through ozConvertBRC10ToBRC.
size_t ozGetTC_internal(int ver, TC& tc, oz::ByteCursor& cur) {
    if (ver == 7) {
        setTCFlags(tc, cur.u16());
        tc.wUnused = cur.u16();
        ozGetBRC_internal(tc.brcTop, cur);
        ozGetBRC_internal(tc.brcLeft, cur);
        ozGetBRC_internal(tc.brcBottom, cur);
        ozGetBRC_internal(tc.brcRight, cur);
        return 20;
    }
    tc = TC{};
    setTCFlags(tc, cur.u16());
    BRC* borders[4] = {&tc.brcTop, &tc.brcLeft, &tc.brcBottom, &tc.brcRight};
    for (BRC* b : borders) {
        BRC10 old;
        ozGetBRC10_internal(old, cur);
        ozConvertBRC10ToBRC(*b, old);
    }
    // Word 6 size: a 2-byte flag word plus four 2-byte BRC10 borders.
    return 10;
}

size_t ozGetTCFromBucket(int ver, TC& tc, oz::ByteCursor& cur) { return ozGetTC_internal(ver, tc, cur); }

// ---- TAP -----------------------------------------------------------------

void ozInitTAP(TAP& tap) {
    // Every paragraph initialisation copies a default row; build it once.
    static const TAP cache{};
    tap = cache;
}

void ozCopyTAP(TAP& dest, const TAP& src) { dest = src; }

// ---- DCS -----------------------------------------------------------------

void ozInitDCS(DCS& d) { d = DCS{}; }
void ozCopyDCS(DCS& dest, const DCS& src) { dest = src; }

// Bits 0 to 2 are fdct, 3 to 7 count, and the high byte reserved.
void ozGetDCS_internal(DCS& d, oz::ByteCursor& cur) {
    uint16_t w = cur.u16();
    d.fdct = w & 7;
    d.count = (w >> 3) & 0x1F;
    d.reserved = (w >> 8) & 0xFF;
}

void ozGetDCS(DCS& d, ozStream* s) {
    fromStream(s, 2, [&](oz::ByteCursor& c) { ozGetDCS_internal(d, c); });
}

void ozGetDCSFromBucket(DCS& d, oz::ByteCursor& cur) { ozGetDCS_internal(d, cur); }

// ---- LSPD ----------------------------------------------------------------

void ozInitLSPD(LSPD& l) { l = LSPD{}; }
void ozCopyLSPD(LSPD& dest, const LSPD& src) { dest = src; }

// Two signed 16-bit values in file order, four bytes in all.
void ozGetLSPDFromBucket(LSPD& l, oz::ByteCursor& cur) {
    l.dyaLine = cur.s16();
    l.fMultLinespace = cur.s16();
}

// ---- PHE -----------------------------------------------------------------

void ozInitPHE(PHE& p, int) { p = PHE{}; }
// Both views cover all twelve bytes, so the copy is whole in either view.
void ozCopyPHE(PHE& dest, const PHE& src, int) { dest = src; }

// Splits the first 32-bit word of a PHE into view 0's fields. PHE::dcpTtpNext later rebuilds the
// word from these fields and shifts it, so every bit has to be kept here.
static void setPHEFirstWord(PHE& p, uint32_t w) {
    p.fSpare = w & 1;
    p.fUnk = (w >> 1) & 1;
    p.fDiffLines = (w >> 2) & 1;
    p.reserved1 = (w >> 3) & 0x1F;
    p.clMac = (w >> 8) & 0xFF;
    p.reserved2 = static_cast<uint16_t>(w >> 16);
}

// View 0 reads the flags byte, clMac and the spare word separately and packs them into the same
// word shape that view 1 reads in one go. For example, flags 0x05 and clMac 3 give 0x0305, which
// yields fSpare 1, fDiffLines 1 and clMac 3.
void ozGetPHE(PHE& p, int view, oz::ByteCursor& cur) {
    if (view) {
        setPHEFirstWord(p, cur.u32());
    } else {
        uint32_t flags = cur.u8();
        uint32_t clMac = cur.u8();
        uint32_t spare = cur.u16();
        setPHEFirstWord(p, flags | clMac << 8 | spare << 16);
    }
    p.dxaCol = static_cast<int32_t>(cur.u32());
    p.dymLine = static_cast<int32_t>(cur.u32());
}

// Word 6 form of 6 bytes: flags, clMac, a signed dxaCol and an unsigned dymLine. reserved2 becomes
// zero because no spare word is read.
void ozGetPHE6(PHE& p, oz::ByteCursor& cur) {
    uint32_t flags = cur.u8();
    uint32_t clMac = cur.u8();
    setPHEFirstWord(p, flags | clMac << 8);
    p.dxaCol = cur.s16();
    p.dymLine = cur.u16();
}

// ---- NUMRM ---------------------------------------------------------------

void ozInitNUMRM(NUMRM& n) { n = NUMRM{}; }
void ozCopyNUMRM(NUMRM& dest, const NUMRM& src) { dest = src; }

// Reads the fields strictly in record order, so the DTTM reader must consume exactly its own bytes
// for the arrays after it to line up.
void ozGetNUMRM_internal(NUMRM& n, oz::ByteCursor& cur) {
    n.fNumRM = cur.u8();
    n.Spare1 = cur.u8();
    n.ibstNumRM = cur.s16();
    ozGetDTTMFromBucket(n.dttmNumRM, cur);
    for (auto& b : n.rgbxchNums) b = cur.u8();
    for (auto& b : n.rgnfc) b = cur.u8();
    n.Spare2 = cur.s16();
    for (auto& v : n.PNBR) v = cur.s32();
    for (auto& c : n.xst) c = cur.u16();
}

void ozGetNUMRM(NUMRM& n, ozStream* s) {
    fromStream(s, cbNUMRM, [&](oz::ByteCursor& c) { ozGetNUMRM_internal(n, c); });
}

void ozGetNUMRMFromBucket(NUMRM& n, oz::ByteCursor& cur) { ozGetNUMRM_internal(n, cur); }

// ---- ANLD ----------------------------------------------------------------

void ozInitANLD(ANLD& a) { a = ANLD{}; }
void ozCopyANLD(ANLD& dest, const ANLD& src) { dest = src; }

// The 16 ANLV bytes and 4 flag bytes are common to both versions; only the characters differ.
// Thirty-two 2-byte characters make 84 bytes, and thirty-two 1-byte characters make 52. The return
// value comes from oz::anldSize, not from the cursor.
size_t ozGetANLD_FromBucket(int ver, ANLD& a, oz::ByteCursor& cur) {
    ozGetANLV_internal(a, cur);
    a.fNumber1 = cur.u8();
    a.fNumberAcross = cur.u8();
    a.fRestartHdn = cur.u8();
    a.fSpareX = cur.u8();
    for (auto& c : a.rgxch) c = ver == 7 ? cur.u16() : cur.u8();
    return oz::anldSize(ver);
}

void ozGetANLD(int ver, ANLD& a, ozStream* s) {
    fromStream(s, oz::anldSize(ver), [&](oz::ByteCursor& c) { ozGetANLD_FromBucket(ver, a, c); });
}

// Always produces the ver 7 layout, whatever version the ANLD came from, with 16-bit values
// written low byte first. The bit positions in bytes 3 to 5 mirror the unpacking in
// ozGetANLV_internal.
std::array<uint8_t, 84> oz::imageANLD(const ANLD& a) {
    std::array<uint8_t, 84> img{};
    auto put16 = [&](size_t off, uint16_t v) {
        img[off] = v & 0xFF;
        img[off + 1] = v >> 8;
    };
    img[0] = a.nfc;
    img[1] = a.cxchTextBefore;
    img[2] = a.cxchTextAfter;
    img[3] = static_cast<uint8_t>(a.jc | a.fPrev << 2 | a.fHang << 3 | a.fSetBold << 4 | a.fSetItalic << 5 |
                                  a.fSetSmallCaps << 6 | a.fSetCaps << 7);
    img[4] = static_cast<uint8_t>(a.fSetStrike | a.fSetKul << 1 | a.fPrevSpace << 2 | a.fBold << 3 |
                                  a.fItalic << 4 | a.fSmallCaps << 5 | a.fCaps << 6 | a.fStrike << 7);
    img[5] = static_cast<uint8_t>(a.kul | a.ico << 3);
    // ftc is signed; it is written as its 16-bit two's-complement pattern.
    put16(6, static_cast<uint16_t>(a.ftc));
    put16(8, a.hps);
    put16(10, a.iStartAt);
    put16(12, a.dxaIndent);
    put16(14, a.dxaSpace);
    img[16] = a.fNumber1;
    img[17] = a.fNumberAcross;
    img[18] = a.fRestartHdn;
    img[19] = a.fSpareX;
    for (size_t i = 0; i < a.rgxch.size(); ++i) put16(20 + 2 * i, a.rgxch[i]);
    return img;
}

// The checksum covers the rebuilt image rather than the struct's memory, so padding and bitfield
// layout do not affect it.
uint32_t ozCheckSumANLD(const ANLD& a) {
    auto img = oz::imageANLD(a);
    return CalcCRC32(img.data(), img.size(), 0, 0);
}

// ---- ANLV and OLST -------------------------------------------------------

void ozGetANLV_internal(ANLV& a, oz::ByteCursor& cur) {
    a.nfc = cur.u8();
    a.cxchTextBefore = cur.u8();
    a.cxchTextAfter = cur.u8();
    uint8_t b3 = cur.u8();
    a.jc = b3 & 3;
    a.fPrev = (b3 >> 2) & 1;
    a.fHang = (b3 >> 3) & 1;
    a.fSetBold = (b3 >> 4) & 1;
    a.fSetItalic = (b3 >> 5) & 1;
    a.fSetSmallCaps = (b3 >> 6) & 1;
    a.fSetCaps = (b3 >> 7) & 1;
    uint8_t b4 = cur.u8();
    a.fSetStrike = b4 & 1;
    a.fSetKul = (b4 >> 1) & 1;
    a.fPrevSpace = (b4 >> 2) & 1;
    a.fBold = (b4 >> 3) & 1;
    a.fItalic = (b4 >> 4) & 1;
    a.fSmallCaps = (b4 >> 5) & 1;
    a.fCaps = (b4 >> 6) & 1;
    a.fStrike = (b4 >> 7) & 1;
    uint8_t b5 = cur.u8();
    a.kul = b5 & 7;
    a.ico = (b5 >> 3) & 0x1F;
    a.ftc = cur.s16();
    a.hps = cur.u16();
    a.iStartAt = cur.u16();
    a.dxaIndent = cur.u16();
    a.dxaSpace = cur.u16();
}

void ozGetANLV(ANLV& a, ozStream* s) {
    fromStream(s, cbANLV, [&](oz::ByteCursor& c) { ozGetANLV_internal(a, c); });
}

void ozGetANLVFromBucket(ANLV& a, oz::ByteCursor& cur) { ozGetANLV_internal(a, cur); }

// In ver 7 only the first 32 rgxch elements are overwritten; in other versions each element is
// read as one byte.
void ozGetOLST_internal(int ver, OLST& o, oz::ByteCursor& cur) {
    for (auto& lv : o.rganlv) ozGetANLV_internal(lv, cur);
    o.fRestartHdr = cur.u8();
    o.fSpareOlst2 = cur.u8();
    o.fSpareOlst3 = cur.u8();
    o.fSpareOlst4 = cur.u8();
    if (ver == 7) {
        for (size_t i = 0; i < 32; ++i) o.rgxch[i] = cur.u16();
    } else {
        for (auto& c : o.rgxch) c = cur.u8();
    }
}

void ozGetOLST(int ver, OLST& o, ozStream* s) {
    fromStream(s, cbOLST, [&](oz::ByteCursor& c) { ozGetOLST_internal(ver, o, c); });
}

void ozGetOLSTFromBucket(int ver, OLST& o, oz::ByteCursor& cur) { ozGetOLST_internal(ver, o, cur); }

// ---- TBD -----------------------------------------------------------------

void ozInitTBD(TBD& t) { t = TBD{}; }
void ozCopyTBD(TBD& dest, const TBD& src) { dest = src; }

// Three bits of alignment, three of leader and two reserved, from the low bit up.
void ozGetTBD_internal(TBD& t, oz::ByteCursor& cur) {
    uint8_t b = cur.u8();
    t.jc = b & 7;
    t.tlc = (b >> 3) & 7;
    t.reserved = (b >> 6) & 3;
}

void ozGetTBD(TBD& t, ozStream* s) {
    fromStream(s, 1, [&](oz::ByteCursor& c) { ozGetTBD_internal(t, c); });
}

// Reads through a copy of the cursor, so the caller's position does not move and the caller must
// advance past the byte itself.
void ozGetTBDFromBucket(TBD& t, const oz::ByteCursor& cur) {
    oz::ByteCursor peek = cur;
    ozGetTBD_internal(t, peek);
}
