// The small records shared by paragraphs, runs, sections and table rows:
// borders (BRC, the old BRC10), shading (SHD), table look (TLP), table cells
// (TC) and rows (TAP), drop caps (DCS), line spacing (LSPD), paragraph height
// (PHE), numbering revision marks (NUMRM), Word 6 auto-numbering (ANLD),
// section outline numbering (OLST with its ANLV levels) and tab descriptors (TBD).
//
// Every reader takes an oz::ByteCursor: it reads exactly its record and never
// past the cursor's bytes (missing bytes read as zeros). Readers whose record
// size depends on the Word version return the bytes they took.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/dttm.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

// ---- Borders -------------------------------------------------------------

// A border: 4 bytes, the same in memory and in a Word 97 file.
struct BRC {
    uint8_t dptLineWidth = 0;
    uint8_t brcType = 0;
    uint8_t ico = 0;
    uint8_t dptSpace : 5 = 0;
    uint8_t fShadow : 1 = 0;
    uint8_t fFrame : 1 = 0;
    uint8_t fSpare : 1 = 0;
};

// The old two-byte border of Word 6 files.
struct BRC10 {
    uint16_t dxpLine2Width : 3 = 0;
    uint16_t dxpSpaceBetween : 3 = 0;
    uint16_t dxpLine1Width : 3 = 0;
    uint16_t dxpSpace : 5 = 0;
    uint16_t fShadow : 1 = 0;
    uint16_t fSpare : 1 = 0;
};

void ozInitBRC(BRC& b);
void ozCopyBRC(BRC& dest, const BRC& src);
int ozEqualBRC(const BRC& a, const BRC& b);
void ozGetBRC_internal(BRC& b, oz::ByteCursor& cur);   // 4-byte form
void ozGetBRC_internal6(BRC& b, oz::ByteCursor& cur);  // Word 6 U16 form; fFrame/fSpare kept
void ozGetBRC(int ver, BRC& b, ozStream* s);
// ver 7: the 4-byte form (returns 4); any other ver the 2-byte form (returns 2).
size_t ozGetBRCFromBucket(int ver, BRC& b, oz::ByteCursor& cur);
namespace oz {
// Bytes a BRC takes in a file of this version.
inline size_t brcSize(int ver) { return ver == 7 ? 4 : 2; }
}  // namespace oz

void ozInitBRC10(BRC10& b);
void ozGetBRC10_internal(BRC10& b, oz::ByteCursor& cur);
size_t ozGetBRC10FromBucket(BRC10& b, oz::ByteCursor& cur);  // returns 2
void ozConvertBRC10ToBRC(BRC& dest, const BRC10& src);

// ---- Shading -------------------------------------------------------------

struct SHD {
    uint16_t icoFore : 5 = 0;
    uint16_t icoBack : 5 = 0;
    uint16_t ipat : 6 = 0;
};

void ozInitSHD(SHD& s);
void ozCopySHD(SHD& dest, const SHD& src);
void ozGetSHD_internal(SHD& s, oz::ByteCursor& cur);
void ozGetSHD(SHD& sh, ozStream* s);
void ozGetSHDFromBucket(SHD& s, oz::ByteCursor& cur);  // 2 bytes

// ---- Table look, cells and rows -----------------------------------------

struct TLP {
    int16_t itl = 0;
    uint16_t fBorders : 1 = 0;
    uint16_t fShading : 1 = 0;
    uint16_t fFont : 1 = 0;
    uint16_t fColor : 1 = 0;
    uint16_t fBestFit : 1 = 0;
    uint16_t fHdrRows : 1 = 0;
    uint16_t fLastRow : 1 = 0;
    uint16_t fHdrCols : 1 = 0;
    uint16_t fLastCol : 1 = 0;
};

void ozInitTLP(TLP& t);
void ozCopyTLP(TLP& dest, const TLP& src);
void ozGetTLP_internal(TLP& t, oz::ByteCursor& cur);
void ozGetTLP(TLP& t, ozStream* s);
void ozGetTLPFromBucket(TLP& t, oz::ByteCursor& cur);  // 4 bytes

struct TC {
    uint16_t fFirstMerged : 1 = 0;
    uint16_t fMerged : 1 = 0;
    uint16_t fVertical : 1 = 0;
    uint16_t fBackward : 1 = 0;
    uint16_t fRotateFont : 1 = 0;
    uint16_t fVertMerge : 1 = 0;
    uint16_t fVertRestart : 1 = 0;
    uint16_t vertAlign : 2 = 0;
    uint16_t fUnused : 7 = 0;
    uint16_t wUnused = 0;
    BRC brcTop;
    BRC brcLeft;
    BRC brcBottom;
    BRC brcRight;
};

void ozInitTC(TC& tc);
void ozCopyTC(TC& dest, const TC& src);
// ver 7: the 20-byte form; any other ver the 10-byte form with BRC10 borders.
// Returns the bytes the record takes (20 or 10).
size_t ozGetTC_internal(int ver, TC& tc, oz::ByteCursor& cur);
size_t ozGetTCFromBucket(int ver, TC& tc, oz::ByteCursor& cur);
namespace oz {
inline size_t tcSize(int ver) { return ver == 7 ? 20 : 10; }
}  // namespace oz

constexpr int itcMax = 64;  // cells a row can hold

struct TAP {
    int16_t jc = 0;
    int32_t dxaGapHalf = 0;
    int32_t dyaRowHeight = 0;
    uint8_t fCantSplit = 0;
    uint8_t fTableHeader = 0;
    TLP tlp;
    int32_t lwHTMLProps = 0;
    uint16_t fCaFull : 1 = 0;
    uint16_t fFirstRow : 1 = 0;
    uint16_t fLastRow : 1 = 0;
    uint16_t fOutline : 1 = 0;
    int16_t itcMac = 0;
    int32_t dxaAdjust = 0;
    int32_t dxaScale = 0;
    int32_t dxsInch = 0;
    std::array<int16_t, itcMax + 1> rgdxaCenter{};
    std::array<int16_t, itcMax + 1> rgdxaCenterPrint{};
    std::array<TC, itcMax> rgtc{};
    std::array<SHD, itcMax> rgshd{};
    std::array<BRC, 6> rgbrcTable{};  // top, left, bottom, right, inside horizontal, inside vertical
};

void ozInitTAP(TAP& tap);
void ozCopyTAP(TAP& dest, const TAP& src);

// ---- Small paragraph records --------------------------------------------

struct DCS {
    uint16_t fdct : 3 = 0;
    uint16_t count : 5 = 0;
    uint16_t reserved : 8 = 0;
};

void ozInitDCS(DCS& d);
void ozCopyDCS(DCS& dest, const DCS& src);
void ozGetDCS_internal(DCS& d, oz::ByteCursor& cur);
void ozGetDCS(DCS& d, ozStream* s);
void ozGetDCSFromBucket(DCS& d, oz::ByteCursor& cur);  // 2 bytes

struct LSPD {
    int16_t dyaLine = 0;
    int16_t fMultLinespace = 0;
};

void ozInitLSPD(LSPD& l);
void ozCopyLSPD(LSPD& dest, const LSPD& src);
void ozGetLSPDFromBucket(LSPD& l, oz::ByteCursor& cur);  // 4 bytes

// Paragraph height: 12 bytes with two views. View 0 (paragraphs) reads the
// first four bytes as flags, clMac and a spare word; view 1 (table rows) as
// one U32 of fSpare, fUnk and dcpTtpNext. Both views share the bytes, so the
// record keeps view 0's fields and derives view 1's.
struct PHE {
    uint8_t fSpare : 1 = 0;
    uint8_t fUnk : 1 = 0;
    uint8_t fDiffLines : 1 = 0;
    uint8_t reserved1 : 5 = 0;
    uint8_t clMac = 0;
    uint16_t reserved2 = 0;
    int32_t dxaCol = 0;
    int32_t dymLine = 0;  // view 1: dymTableHeight

    uint32_t firstWord() const {
        return uint32_t(fSpare) | uint32_t(fUnk) << 1 | uint32_t(fDiffLines) << 2 | uint32_t(reserved1) << 3 |
               uint32_t(clMac) << 8 | uint32_t(reserved2) << 16;
    }
    uint32_t dcpTtpNext() const { return firstWord() >> 2; }
    int32_t dymTableHeight() const { return dymLine; }
};

void ozInitPHE(PHE& p, int view);
void ozCopyPHE(PHE& dest, const PHE& src, int view);
// The 12-byte Word 97 form in the given view.
void ozGetPHE(PHE& p, int view, oz::ByteCursor& cur);
// The 6-byte Word 6 form.
void ozGetPHE6(PHE& p, oz::ByteCursor& cur);

constexpr size_t cbNUMRM = 128;

struct NUMRM {
    uint8_t fNumRM = 0;
    uint8_t Spare1 = 0;
    int16_t ibstNumRM = 0;
    DTTM dttmNumRM;
    std::array<uint8_t, 9> rgbxchNums{};
    std::array<uint8_t, 9> rgnfc{};
    int16_t Spare2 = 0;
    std::array<int32_t, 9> PNBR{};
    std::array<uint16_t, 32> xst{};
};

void ozInitNUMRM(NUMRM& n);
void ozCopyNUMRM(NUMRM& dest, const NUMRM& src);
void ozGetNUMRM_internal(NUMRM& n, oz::ByteCursor& cur);
void ozGetNUMRM(NUMRM& n, ozStream* s);
void ozGetNUMRMFromBucket(NUMRM& n, oz::ByteCursor& cur);  // 128 bytes

// One number level: of a section's outline numbering, and the first 16
// bytes of a paragraph's auto-numbering (16 bytes in the file).
struct ANLV {
    uint8_t nfc = 0;
    uint8_t cxchTextBefore = 0;
    uint8_t cxchTextAfter = 0;
    uint8_t jc : 2 = 0;
    uint8_t fPrev : 1 = 0;
    uint8_t fHang : 1 = 0;
    uint8_t fSetBold : 1 = 0;
    uint8_t fSetItalic : 1 = 0;
    uint8_t fSetSmallCaps : 1 = 0;
    uint8_t fSetCaps : 1 = 0;
    uint8_t fSetStrike : 1 = 0;
    uint8_t fSetKul : 1 = 0;
    uint8_t fPrevSpace : 1 = 0;
    uint8_t fBold : 1 = 0;
    uint8_t fItalic : 1 = 0;
    uint8_t fSmallCaps : 1 = 0;
    uint8_t fCaps : 1 = 0;
    uint8_t fStrike : 1 = 0;
    uint8_t kul : 3 = 0;
    uint8_t ico : 5 = 0;
    int16_t ftc = 0;
    uint16_t hps = 0;
    uint16_t iStartAt = 0;
    uint16_t dxaIndent = 0;
    uint16_t dxaSpace = 0;
};

// Word 6 auto-numbering of a paragraph (84 bytes in Word 97 operands, 52 in Word 6):
// a number level followed by its number text.
struct ANLD : ANLV {
    uint8_t fNumber1 = 0;
    uint8_t fNumberAcross = 0;
    uint8_t fRestartHdn = 0;
    uint8_t fSpareX = 0;
    std::array<uint16_t, 32> rgxch{};
};

namespace oz {
inline size_t anldSize(int ver) { return ver == 7 ? 84 : 52; }
}  // namespace oz
void ozInitANLD(ANLD& a);
void ozCopyANLD(ANLD& dest, const ANLD& src);
// ver 7: the 84-byte form; any other ver the 52-byte form. Returns the bytes taken.
size_t ozGetANLD_FromBucket(int ver, ANLD& a, oz::ByteCursor& cur);
void ozGetANLD(int ver, ANLD& a, ozStream* s);
namespace oz {
// The 84-byte image the checksum covers.
std::array<uint8_t, 84> imageANLD(const ANLD& a);
}  // namespace oz
uint32_t ozCheckSumANLD(const ANLD& a);

// ---- Section outline numbering ------------------------------------------
// OLST is declared with the section record (model/sep.h); its readers live
// here with the other fixed-size records.

struct OLST;
constexpr size_t cbANLV = 16;
constexpr size_t cbOLST = 212;  // both versions
void ozGetANLV_internal(ANLV& a, oz::ByteCursor& cur);
void ozGetANLV(ANLV& a, ozStream* s);
void ozGetANLVFromBucket(ANLV& a, oz::ByteCursor& cur);  // 16 bytes
// ver 7: 32 UTF-16 characters (elements 32-63 keep their values); any other
// ver: 64 bytes widened into all 64 elements. 212 bytes either way.
void ozGetOLST_internal(int ver, OLST& o, oz::ByteCursor& cur);
void ozGetOLST(int ver, OLST& o, ozStream* s);
void ozGetOLSTFromBucket(int ver, OLST& o, oz::ByteCursor& cur);

// ---- Tab descriptors -----------------------------------------------------

struct TBD {
    uint8_t jc : 3 = 0;
    uint8_t tlc : 3 = 0;
    uint8_t reserved : 2 = 0;
};

void ozInitTBD(TBD& t);
void ozCopyTBD(TBD& dest, const TBD& src);
void ozGetTBD_internal(TBD& t, oz::ByteCursor& cur);
void ozGetTBD(TBD& t, ozStream* s);
// Reads the byte at the cursor without moving it.
void ozGetTBDFromBucket(TBD& t, const oz::ByteCursor& cur);
