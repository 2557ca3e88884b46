// Document properties: document-wide settings and statistics. Word 97 files
// carry the whole 500-byte record; Word 6 and Word 7 files a leading part
// of it (84 and 88 bytes), and the rest stays at its defaults.
#pragma once

#include <array>
#include <cstdint>

#include "model/dttm.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

// Compatibility options, 16 bits.
struct COPTS {
    // Each flag is 0 or 1, taken by readCOPTSBody from bits 0 to 11 of the stored word in this
    // order; DOP repeats the same twelve flags at offset 84.
    uint8_t fNoTabForInd = 0;
    uint8_t fNoSpaceRaiseLower = 0;
    uint8_t fSuppressSpbfAfterPageBreak = 0;
    uint8_t fWrapTrailSpaces = 0;
    uint8_t fMapPrintTextColor = 0;
    uint8_t fNoColumnBalance = 0;
    uint8_t fConvMailMergeEsc = 0;
    uint8_t fSuppressTopSpacing = 0;
    uint8_t fOrigWordTableRules = 0;
    uint8_t fTransparentMetafiles = 0;
    uint8_t fShowBreaksInFrames = 0;
    uint8_t fSwapBordersFacingPgs = 0;
    uint8_t reserved = 0;  // 4 bits
};

// Typography options, read from 310 bytes: a packed word, two 16-bit counts and both arrays in
// full.
struct DOPTYPOGRAPHY {
    uint8_t fKerningPunct = 0;
    uint8_t iJustification = 0;
    uint8_t iLevelOfKinsoku = 0;
    uint8_t f2on1 = 0;
    uint16_t reserved = 0;  // 10 bits
    int16_t cchFollowingPunct = 0;
    int16_t cchLeadingPunct = 0;
    // All 101 entries are always read, whatever cchFollowingPunct holds, and likewise all 51 of
    // the next array whatever cchLeadingPunct holds.
    std::array<uint16_t, 101> rgxchFPunct{};
    std::array<uint16_t, 51> rgxchLPunct{};
};

// Grid settings take 10 bytes on disk, and the last two bytes are split into the 7-bit and 1-bit
// fields.
struct DOGRID {
    int16_t xaGrid = 0;
    int16_t yaGrid = 0;
    int16_t dxaGrid = 0;
    int16_t dyaGrid = 0;
    uint8_t dyGridDisplay = 0;  // 7 bits
    uint8_t fTurnItOff = 0;
    uint8_t dxGridDisplay = 0;  // 7 bits
    uint8_t fFollowMargins = 0;
};

// Filled from 12 bytes: a flag word, wDlgLevel, then the two 32-bit levels.
struct ASUMYI {
    uint8_t fValid = 0;
    uint8_t fView = 0;
    uint8_t iViewBy = 0;
    uint8_t fUpdateProps = 0;
    uint16_t reserved = 0;  // 11 bits
    int16_t wDlgLevel = 0;
    int32_t lHighestLevel = 0;
    int32_t lCurrentLevel = 0;
};

// The decoded properties, with the offset comments giving each group's byte position in the stored
// record. Fields before 84 come from every form, 84 to 88 from Word 7 on, and the rest only from
// the 500-byte form. Single-bit fields hold 0 or 1, and multi-bit fields hold the unsigned value
// of their bits.
struct DOP {
    // offset 0
    uint8_t fFacingPages = 0, fWidowControl = 0, fPMHMainDoc = 0, grfSuppression = 0, fpc = 0, reserved1 = 0;
    uint8_t grpfIhdt = 0;
    // 2
    uint8_t rncFtn = 0;
    // Holds 14 bits, so its value runs from 0 to 16383.
    uint16_t nFtn = 0;
    // 4
    uint8_t fOutlineDirtySave = 0, reserved2 = 0;
    // 5
    uint8_t fOnlyMacPics = 0, fOnlyWinPics = 0, fLabelDoc = 0, fHyphCapitals = 0, fAutoHyphen = 0,
            fFormNoFields = 0, fLinkStyles = 0, fRevMarking = 0;
    // 6
    uint8_t fBackup = 0, fExactCWords = 0, fPagHidden = 0, fPagResults = 0, fLockAtn = 0, fMirrorMargins = 0,
            reserved3 = 0, fDfltTrueType = 0;
    // 7
    uint8_t fPagSuppressTopSpacing = 0, fProtEnabled = 0, fDispFormFldSel = 0, fRMView = 0, fRMPrint = 0,
            reserved4 = 0, fLockRev = 0, fEmbedFonts = 0;
    // 8
    COPTS copts{};
    // 10
    uint16_t dxaTab = 0, wSpare = 0, dxaHotZ = 0, cConsecHypLim = 0, wSpare2 = 0;
    // 20
    DTTM dttmCreated{}, dttmRevised{}, dttmLastPrint{};
    int16_t nRevision = 0;
    int32_t tmEdited = 0, cWords = 0, cCh = 0;
    int16_t cPg = 0;
    int32_t cParas = 0;
    // 52
    uint8_t rncEdn = 0;
    uint16_t nEdn = 0;
    // 54
    uint8_t epc = 0, nfcFtnRef = 0, nfcEdnRef = 0, fPrintFormData = 0, fSaveFormData = 0, fShadeFormData = 0,
            reserved5 = 0, fWCFtnEdn = 0;
    // 56
    int32_t cLines = 0, cWordsFtnEnd = 0, cChFtnEdn = 0;
    int16_t cPgFtnEdn = 0;
    int32_t cParasFtnEdn = 0, cLinesFtnEdn = 0, lKeyProtDoc = 0;
    // 82
    uint8_t wvkSaved = 0;
    uint16_t wScaleSaved = 0;
    uint8_t zkSaved = 0, fRotateFontW6 = 0, iGutterPos = 0;
    // 84: the compatibility flags again, with more after them
    uint8_t fNoTabForInd = 0, fNoSpaceRaiseLower = 0, fSuppressSpbfAfterPageBreak = 0, fWrapTrailSpaces = 0,
            fMapPrintTextColor = 0, fNoColumnBalance = 0, fConvMailMergeEsc = 0, fSuppressTopSpacing = 0,
            fOrigWordTableRules = 0, fTransparentMetafiles = 0, fShowBreaksInFrames = 0,
            fSwapBordersFacingPgs = 0;
    uint8_t reserved6 = 0;  // 4 bits
    uint8_t fSuppressTopSpacingMac5 = 0, fTruncDxaExpand = 0, fPrintBodyBeforeHdr = 0, fNoLeading = 0,
            reserved7 = 0, fMWSmallCaps = 0;
    uint16_t reserved8 = 0;  // 10 bits
    // 88
    uint16_t adt = 0;
    // Takes 310 bytes on disk, and dogrid takes 10 more, which brings the record to offset 410.
    DOPTYPOGRAPHY doptypography{};
    DOGRID dogrid{};
    // 410
    uint8_t reserved9 = 0, lvl = 0, fGramAllDone = 0, fGramAllClean = 0, fSubsetFonts = 0, fHideLastVersion = 0,
            fHtmlDoc = 0, fSnapBorder = 0, fIncludeHeader = 0, fIncludeFooter = 0, fForcePageSizePag = 0,
            fMinFontSizePag = 0;
    // 412
    uint8_t fHaveVersions = 0, fAutoVersion = 0;
    uint16_t reserved10 = 0;  // 14 bits
    // Starts at 414, after the two flag words at 410 and 412.
    ASUMYI asumyi{};
    int32_t cChWS = 0, cChWSFtnEdn = 0, grfDocEvents = 0;
    // 438
    uint8_t fVirusPrompted = 0, fVirusLoadSafe = 0;
    // Bits 2 to 31 of the word at 438, so at most 2^30 - 1.
    uint32_t KeyVirusSession30 = 0;  // 30 bits
    // Raw bytes from 442 to 472, copied as stored.
    std::array<uint8_t, 30> Spare{};
    int32_t reserved11 = 0, reserved12 = 0, cDBC = 0, cDBCFtnEdn = 0, reserved13 = 0;
    // These four 16-bit fields end the record at 500.
    int16_t nfcFtnRef2 = 0, nfcEdnRef2 = 0, hpsZoonFontPag = 0, dywDispPag = 0;
};

// ozInitDOP resets a whole DOP, and each of the others resets one sub-record to its member
// defaults.
void ozInitDOP(DOP* dop);
void ozInitCOPTS(COPTS* c);
void ozInitDOPTYPOGRAPHY(DOPTYPOGRAPHY* t);
void ozInitDOGRID(DOGRID* g);
void ozInitASUMYI(ASUMYI* a);
namespace oz {
// Each reads one sub-record at the cursor's position and advances it by 2, 310, 10 and 12 bytes
// respectively.
void readCOPTSBody(COPTS& c, oz::ByteCursor& cur);
void readDOPTYPOGRAPHYBody(DOPTYPOGRAPHY& t, oz::ByteCursor& cur);
void readDOGRIDBody(DOGRID& g, oz::ByteCursor& cur);
void readASUMYIBody(ASUMYI& a, oz::ByteCursor& cur);
}  // namespace oz
// These read the same sub-records from the stream's current position through a zero-filled buffer
// of that size.
void ozGetCOPTS(COPTS* c, ozStream* s);
void ozGetDOPTYPOGRAPHY(DOPTYPOGRAPHY* t, ozStream* s);
void ozGetDOGRID(DOGRID* g, ozStream* s);
void ozGetASUMYI(ASUMYI* a, ozStream* s);

namespace oz {
// Reads the form of the version from the cursor; returns the bytes taken
// (84 Word 6, 88 Word 7, 500 Word 97 and later).
size_t getDOPFromBucket(int version, DOP* dop, oz::ByteCursor& cur);
}  // namespace oz
// Reads the DOP at fc of the table stream; lcb 0 leaves the defaults.
void ozGetDOP(int version, DOP* dop, uint32_t fc, uint32_t lcb, ozStream* s);
