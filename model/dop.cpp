/*
 * Reads the document property record of a Word 6, Word 7 or later file into a DOP, and resets the
 * record and its sub-records to their defaults. ozGetDOP fills a zeroed buffer of the size that
 * version's form takes, from offset fc of the stream. It then hands a cursor over that buffer to
 * getDOPFromBucket, which decodes the fields in file order and stops at the end of the Word 6 or
 * Word 7 form. The sub-record readers each take one packed word plus the fields after it, and both
 * the DOP parse and the stand-alone ozGet readers use them.
 */
#include "model/dop.h"

#include <vector>

#include "model/oz.h"

namespace {

// These are the bytes read for each form. ozGetDOP picks one by version, and any version other
// than Word 6 or Word 7 gets the 500-byte form.
constexpr size_t kDop6Size = 84;
constexpr size_t kDop7Size = 88;
constexpr size_t kDop97Size = 500;

// Reads n bytes from the stream's current position into a zero-filled buffer and parses the record
// from there, so any bytes the stream does not supply parse as zeros. The callers pass 2, 310, 10
// and 12, which are exactly the sizes their body readers consume.
template <class Rec, class Fn>
void fromStream(Rec* r, ozStream* s, size_t n, Fn fn) {
    std::vector<uint8_t> b(n, 0);
    ozStream_read(b.data(), 1, n, s);
    oz::ByteCursor cur(b);
    fn(*r, cur);
}

// bits keeps n bits starting at position at, so n must stay below 32 for the mask's shift to be
// defined. Example: bits(0x0118, 3, 2) is (0x0118 >> 3) & 3 = 0x23 & 3 = 3.
inline uint8_t bit(uint32_t v, int at) { return (v >> at) & 1; }
inline uint32_t bits(uint32_t v, int at, int n) { return (v >> at) & ((1u << n) - 1); }

}  // namespace

void ozInitCOPTS(COPTS* c) { *c = COPTS{}; }
void ozInitDOPTYPOGRAPHY(DOPTYPOGRAPHY* t) { *t = DOPTYPOGRAPHY{}; }
void ozInitDOGRID(DOGRID* g) { *g = DOGRID{}; }
void ozInitASUMYI(ASUMYI* a) { *a = ASUMYI{}; }

// Value-initialises the whole record, then runs each sub-record's initialiser, including
// ozInitDTTM on all three dates.
void ozInitDOP(DOP* dop) {
    *dop = DOP{};
    ozInitDTTM(dop->dttmCreated);
    ozInitDTTM(dop->dttmRevised);
    ozInitDTTM(dop->dttmLastPrint);
    ozInitCOPTS(&dop->copts);
    ozInitDOPTYPOGRAPHY(&dop->doptypography);
    ozInitDOGRID(&dop->dogrid);
    ozInitASUMYI(&dop->asumyi);
}

// Bits 0 to 11 of the word are the twelve flags in declaration order, and bits 12 to 15 go to
// reserved; the record takes 2 bytes.
void oz::readCOPTSBody(COPTS& c, oz::ByteCursor& cur) {
    uint16_t v = cur.u16();
    c.fNoTabForInd = bit(v, 0);
    c.fNoSpaceRaiseLower = bit(v, 1);
    c.fSuppressSpbfAfterPageBreak = bit(v, 2);
    c.fWrapTrailSpaces = bit(v, 3);
    c.fMapPrintTextColor = bit(v, 4);
    c.fNoColumnBalance = bit(v, 5);
    c.fConvMailMergeEsc = bit(v, 6);
    c.fSuppressTopSpacing = bit(v, 7);
    c.fOrigWordTableRules = bit(v, 8);
    c.fTransparentMetafiles = bit(v, 9);
    c.fShowBreaksInFrames = bit(v, 10);
    c.fSwapBordersFacingPgs = bit(v, 11);
    c.reserved = static_cast<uint8_t>(bits(v, 12, 4));
}

// Consumes 310 bytes: the word, the two counts, then all 101 and all 51 array entries whatever the
// counts say. For example, 0x0016 gives fKerningPunct 0, iJustification 3, iLevelOfKinsoku 2 and
// f2on1 0.
void oz::readDOPTYPOGRAPHYBody(DOPTYPOGRAPHY& t, oz::ByteCursor& cur) {
    uint16_t v = cur.u16();
    t.fKerningPunct = bit(v, 0);
    t.iJustification = static_cast<uint8_t>(bits(v, 1, 2));
    t.iLevelOfKinsoku = static_cast<uint8_t>(bits(v, 3, 2));
    t.f2on1 = bit(v, 5);
    t.reserved = static_cast<uint16_t>(bits(v, 6, 10));
    t.cchFollowingPunct = cur.s16();
    t.cchLeadingPunct = cur.s16();
    for (auto& x : t.rgxchFPunct) x = cur.u16();
    for (auto& x : t.rgxchLPunct) x = cur.u16();
}

// The packed word splits 7+1+7+1 bits, from bit 0 upward; the record takes 10 bytes.
void oz::readDOGRIDBody(DOGRID& g, oz::ByteCursor& cur) {
    g.xaGrid = cur.s16();
    g.yaGrid = cur.s16();
    g.dxaGrid = cur.s16();
    g.dyaGrid = cur.s16();
    uint16_t v = cur.u16();
    g.dyGridDisplay = static_cast<uint8_t>(bits(v, 0, 7));
    g.fTurnItOff = bit(v, 7);
    g.dxGridDisplay = static_cast<uint8_t>(bits(v, 8, 7));
    g.fFollowMargins = bit(v, 15);
}

void oz::readASUMYIBody(ASUMYI& a, oz::ByteCursor& cur) {
    uint16_t v = cur.u16();
    a.fValid = bit(v, 0);
    a.fView = bit(v, 1);
    a.iViewBy = static_cast<uint8_t>(bits(v, 2, 2));
    a.fUpdateProps = bit(v, 4);
    a.reserved = static_cast<uint16_t>(bits(v, 5, 11));
    a.wDlgLevel = cur.s16();
    a.lHighestLevel = cur.s32();
    a.lCurrentLevel = cur.s32();
}

// Each reads from the stream's current position rather than an offset, and the byte count passed
// must match what its body reader takes.
void ozGetCOPTS(COPTS* c, ozStream* s) { fromStream(c, s, 2, oz::readCOPTSBody); }
void ozGetDOPTYPOGRAPHY(DOPTYPOGRAPHY* t, ozStream* s) { fromStream(t, s, 310, oz::readDOPTYPOGRAPHYBody); }
void ozGetDOGRID(DOGRID* g, ozStream* s) { fromStream(g, s, 10, oz::readDOGRIDBody); }
void ozGetASUMYI(ASUMYI* a, ozStream* s) { fromStream(a, s, 12, oz::readASUMYIBody); }

// The read order is the stored layout, so moving or dropping a read shifts every field after it.
// The result is measured from the cursor's starting position, so it holds even when that position
// is not 0.
size_t oz::getDOPFromBucket(int version, DOP* d, oz::ByteCursor& cur) {
    size_t start = cur.pos();
    uint32_t v = cur.u16();
    d->fFacingPages = bit(v, 0);
    d->fWidowControl = bit(v, 1);
    d->fPMHMainDoc = bit(v, 2);
    d->grfSuppression = static_cast<uint8_t>(bits(v, 3, 2));
    d->fpc = static_cast<uint8_t>(bits(v, 5, 2));
    d->reserved1 = bit(v, 7);
    d->grpfIhdt = static_cast<uint8_t>(bits(v, 8, 8));
    v = cur.u16();
    d->rncFtn = static_cast<uint8_t>(bits(v, 0, 2));
    // The low 2 bits hold rncFtn and the top 14 hold nFtn; for example, 0x0009 gives rncFtn 1 and
    // nFtn 2.
    d->nFtn = static_cast<uint16_t>(bits(v, 2, 14));
    v = cur.u8();
    d->fOutlineDirtySave = bit(v, 0);
    d->reserved2 = static_cast<uint8_t>(bits(v, 1, 7));
    v = cur.u8();
    d->fOnlyMacPics = bit(v, 0);
    d->fOnlyWinPics = bit(v, 1);
    d->fLabelDoc = bit(v, 2);
    d->fHyphCapitals = bit(v, 3);
    d->fAutoHyphen = bit(v, 4);
    d->fFormNoFields = bit(v, 5);
    d->fLinkStyles = bit(v, 6);
    d->fRevMarking = bit(v, 7);
    v = cur.u8();
    d->fBackup = bit(v, 0);
    d->fExactCWords = bit(v, 1);
    d->fPagHidden = bit(v, 2);
    d->fPagResults = bit(v, 3);
    d->fLockAtn = bit(v, 4);
    d->fMirrorMargins = bit(v, 5);
    d->reserved3 = bit(v, 6);
    d->fDfltTrueType = bit(v, 7);
    v = cur.u8();
    d->fPagSuppressTopSpacing = bit(v, 0);
    d->fProtEnabled = bit(v, 1);
    d->fDispFormFldSel = bit(v, 2);
    d->fRMView = bit(v, 3);
    d->fRMPrint = bit(v, 4);
    d->reserved4 = bit(v, 5);
    d->fLockRev = bit(v, 6);
    d->fEmbedFonts = bit(v, 7);
    oz::readCOPTSBody(d->copts, cur);
    d->dxaTab = cur.u16();
    d->wSpare = cur.u16();
    d->dxaHotZ = cur.u16();
    d->cConsecHypLim = cur.u16();
    d->wSpare2 = cur.u16();
    oz::readDTTMBody(d->dttmCreated, cur);
    oz::readDTTMBody(d->dttmRevised, cur);
    oz::readDTTMBody(d->dttmLastPrint, cur);
    d->nRevision = cur.s16();
    d->tmEdited = cur.s32();
    d->cWords = cur.s32();
    d->cCh = cur.s32();
    d->cPg = cur.s16();
    d->cParas = cur.s32();
    v = cur.u16();
    d->rncEdn = static_cast<uint8_t>(bits(v, 0, 2));
    d->nEdn = static_cast<uint16_t>(bits(v, 2, 14));
    v = cur.u16();
    d->epc = static_cast<uint8_t>(bits(v, 0, 2));
    d->nfcFtnRef = static_cast<uint8_t>(bits(v, 2, 4));
    d->nfcEdnRef = static_cast<uint8_t>(bits(v, 6, 4));
    d->fPrintFormData = bit(v, 10);
    d->fSaveFormData = bit(v, 11);
    d->fShadeFormData = bit(v, 12);
    d->reserved5 = static_cast<uint8_t>(bits(v, 13, 2));
    d->fWCFtnEdn = bit(v, 15);
    d->cLines = cur.s32();
    d->cWordsFtnEnd = cur.s32();
    d->cChFtnEdn = cur.s32();
    d->cPgFtnEdn = cur.s16();
    d->cParasFtnEdn = cur.s32();
    d->cLinesFtnEdn = cur.s32();
    d->lKeyProtDoc = cur.s32();
    v = cur.u16();
    d->wvkSaved = static_cast<uint8_t>(bits(v, 0, 3));
    d->wScaleSaved = static_cast<uint16_t>(bits(v, 3, 9));
    d->zkSaved = static_cast<uint8_t>(bits(v, 12, 2));
    d->fRotateFontW6 = bit(v, 14);
    d->iGutterPos = bit(v, 15);

    if (version == FORMAT_WORD6) {
        // Word 6 has no second copy of the compatibility flags: mirror them.
        d->fNoTabForInd = d->copts.fNoTabForInd;
        d->fNoSpaceRaiseLower = d->copts.fNoSpaceRaiseLower;
        d->fSuppressSpbfAfterPageBreak = d->copts.fSuppressSpbfAfterPageBreak;
        d->fWrapTrailSpaces = d->copts.fWrapTrailSpaces;
        d->fMapPrintTextColor = d->copts.fMapPrintTextColor;
        d->fNoColumnBalance = d->copts.fNoColumnBalance;
        d->fConvMailMergeEsc = d->copts.fConvMailMergeEsc;
        d->fSuppressTopSpacing = d->copts.fSuppressTopSpacing;
        d->fOrigWordTableRules = d->copts.fOrigWordTableRules;
        d->fTransparentMetafiles = d->copts.fTransparentMetafiles;
        d->fShowBreaksInFrames = d->copts.fShowBreaksInFrames;
        d->fSwapBordersFacingPgs = d->copts.fSwapBordersFacingPgs;
        // Word 6 stops after the word holding iGutterPos, and every later field keeps what the DOP
        // held before the call.
        return cur.pos() - start;
    }
    // Word 7 and later store the flags again in 32 bits: bits 0 to 11 match COPTS, bits 16 to 21
    // hold further flags, and the rest are reserved.
    uint32_t w = cur.u32();
    d->fNoTabForInd = bit(w, 0);
    d->fNoSpaceRaiseLower = bit(w, 1);
    d->fSuppressSpbfAfterPageBreak = bit(w, 2);
    d->fWrapTrailSpaces = bit(w, 3);
    d->fMapPrintTextColor = bit(w, 4);
    d->fNoColumnBalance = bit(w, 5);
    d->fConvMailMergeEsc = bit(w, 6);
    d->fSuppressTopSpacing = bit(w, 7);
    d->fOrigWordTableRules = bit(w, 8);
    d->fTransparentMetafiles = bit(w, 9);
    d->fShowBreaksInFrames = bit(w, 10);
    d->fSwapBordersFacingPgs = bit(w, 11);
    d->reserved6 = static_cast<uint8_t>(bits(w, 12, 4));
    d->fSuppressTopSpacingMac5 = bit(w, 16);
    d->fTruncDxaExpand = bit(w, 17);
    d->fPrintBodyBeforeHdr = bit(w, 18);
    d->fNoLeading = bit(w, 19);
    d->reserved7 = bit(w, 20);
    d->fMWSmallCaps = bit(w, 21);
    d->reserved8 = static_cast<uint16_t>(bits(w, 22, 10));
    // Only versions other than Word 6 and Word 7 go on to the typography, grid and statistics
    // fields.
    if (version == FORMAT_WORD7) return cur.pos() - start;

    // adt, typography and grid take 2 + 310 + 10 = 322 bytes, which places the next flag word at
    // 410 when the Word 7 part ended at 88.
    d->adt = cur.u16();
    oz::readDOPTYPOGRAPHYBody(d->doptypography, cur);
    oz::readDOGRIDBody(d->dogrid, cur);
    v = cur.u16();
    d->reserved9 = bit(v, 0);
    d->lvl = static_cast<uint8_t>(bits(v, 1, 4));
    d->fGramAllDone = bit(v, 5);
    d->fGramAllClean = bit(v, 6);
    d->fSubsetFonts = bit(v, 7);
    d->fHideLastVersion = bit(v, 8);
    d->fHtmlDoc = bit(v, 9);
    d->fSnapBorder = bit(v, 11);
    d->fIncludeHeader = bit(v, 12);
    d->fIncludeFooter = bit(v, 13);
    d->fForcePageSizePag = bit(v, 14);
    d->fMinFontSizePag = bit(v, 15);
    v = cur.u16();
    d->fHaveVersions = bit(v, 0);
    d->fAutoVersion = bit(v, 1);
    d->reserved10 = static_cast<uint16_t>(bits(v, 2, 14));
    oz::readASUMYIBody(d->asumyi, cur);
    d->cChWS = cur.s32();
    d->cChWSFtnEdn = cur.s32();
    d->grfDocEvents = cur.s32();
    w = cur.u32();
    d->fVirusPrompted = bit(w, 0);
    d->fVirusLoadSafe = bit(w, 1);
    d->KeyVirusSession30 = bits(w, 2, 30);
    for (auto& b : d->Spare) b = cur.u8();
    d->reserved11 = cur.s32();
    d->reserved12 = cur.s32();
    d->cDBC = cur.s32();
    d->cDBCFtnEdn = cur.s32();
    d->reserved13 = cur.s32();
    d->nfcFtnRef2 = cur.s16();
    d->nfcEdnRef2 = cur.s16();
    d->hpsZoonFontPag = cur.s16();
    d->dywDispPag = cur.s16();
    return cur.pos() - start;
}

// Always starts from the defaults, so a zero lcb or a null stream returns a reset DOP rather than
// stale values.
void ozGetDOP(int version, DOP* dop, uint32_t fc, uint32_t lcb, ozStream* s) {
    ozInitDOP(dop);
    if (lcb == 0 || !s) return;
    // The form size depends on version alone, and lcb matters only when it is zero.
    size_t n = version == FORMAT_WORD6 ? kDop6Size : version == FORMAT_WORD7 ? kDop7Size : kDop97Size;
    // The form is read whole from fc whatever lcb says; what the stream does
    // not hold reads as zeros.
    std::vector<uint8_t> bytes(n, 0);
    uint64_t size = oz::streamSize(s);
    // When fc is at or past the end of the stream nothing is read, yet the parse still runs over
    // all-zero bytes and overwrites the ozInitDOP values field by field.
    if (fc < size) {
        ozStream_goto(s, fc);
        ozStream_read(bytes.data(), 1, n, s);
    }
    oz::ByteCursor cur(bytes);
    oz::getDOPFromBucket(version, dop, cur);
}
