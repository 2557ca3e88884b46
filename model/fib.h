// The file information block: where everything in a Word document lies.
//
// One record shaped like the Word 97 FIB serves every version: Word 6/7 (and
// Word 5, refused later) and Word 2 headers are read into the Word 97 places
// of the same fields, so every other reader takes its table offsets from the
// same names whatever the version.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/dttm.h"
#include "storage/support.h"

struct ozParseState;

// The 92 fc/lcb pairs of the Word 97 FIB in file order: the first 87 at 0x9A,
// then (after ftModified) the last five.
#define OZ_FIB_PAIRS(X)                                                                                              \
    X(StshfOrig) X(Stshf) X(PlcffndRef) X(PlcffndTxt) X(PlcfandRef) X(PlcfandTxt) X(Plcfsed) X(Plcfpad) X(Plcfphe)  \
    X(Sttbfglsy) X(Plcfglsy) X(Plcfhdd) X(PlcfbteChpx) X(PlcfbtePapx) X(Plcfsea) X(Sttbfffn) X(PlcffldMom)           \
    X(PlcffldHdr) X(PlcffldFtn) X(PlcffldAtn) X(PlcffldMcr) X(Sttbfbkmk) X(Plcfbkf) X(Plcfbkl) X(Cmds) X(Plcmcr)     \
    X(Sttbfmcr) X(PrDrvr) X(PrEnvPort) X(PrEnvLand) X(Wss) X(Dop) X(SttbfAssoc) X(Clx) X(PlcfpgdFtn)                \
    X(AutosaveSource) X(GrpXstAtnOwners) X(SttbfAtnbkmk) X(PlcdoaMom) X(PlcdoaHdr) X(PlcspaMom) X(PlcspaHdr)        \
    X(PlcfAtnbkf) X(PlcfAtnbkl) X(Pms) X(FormFldSttbs) X(PlcfendRef) X(PlcfendTxt) X(PlcffldEdn) X(PlcfpgdEdn)      \
    X(DggInfo) X(SttbfRMark) X(SttbCaption) X(SttbAutoCaption) X(Plcfwkb) X(Plcfspl) X(PlcftxbxTxt)                \
    X(PlcffldTxbx) X(PlcfHdrtxbxTxt) X(PlcffldHdrTxbx) X(StwUser) X(Sttbttmbd) X(Unused) X(PgdMother)              \
    X(BkdMother) X(PgdFtn) X(BkdFtn) X(PgdEdn) X(BkdEdn) X(SttbfIntlFld) X(RouteSlip) X(SttbSavedBy) X(SttbFnm)     \
    X(PlcfLst) X(PlfLfo) X(PlcftxbxBkd) X(PlcftxbxHdrBkd) X(DocUndo) X(Rgbuse) X(Usp) X(Uskf) X(PlcupcRgbuse)       \
    X(PlcupcUsp) X(SttbGlsyStyle) X(Plgosl) X(Plcocx) X(PlcfbteLvc) X(Plcflvc) X(Plcasumy) X(Plcfgram)             \
    X(SttbListNames) X(SttbfUssr)

constexpr size_t ozFIBPairCount = 92;
// Pairs that come before ftModified in a Word 97 file.
constexpr size_t ozFIBPairsBeforeFt = 87;

namespace oz {
// Word 2 header fields that have no Word 97 place; kept, never consulted.
struct FIBWord2Tail {
    uint32_t u0E = 0;
    uint16_t u12 = 0, u14 = 0, u16 = 0;
    uint32_t u24 = 0, u28 = 0, u2C = 0, u30 = 0;
    uint32_t u48 = 0, u4C = 0, u50 = 0, u54 = 0;
    uint32_t fc82 = 0;
    uint16_t lcb86 = 0;
    uint32_t fc12A = 0;
    uint16_t u12E = 0;
    uint32_t u130 = 0;
    uint16_t u134 = 0, u136 = 0;
};
}  // namespace oz

struct FIB {
    uint16_t wIdent = 0;
    uint16_t nFib = 0;
    uint16_t nProduct = 0;
    uint16_t lid = 0;
    uint16_t pnNext = 0;
    uint8_t fDot = 0;
    uint8_t fGlsy = 0;
    uint8_t fComplex = 0;
    uint8_t fHasPic = 0;
    uint8_t cQuickSaves = 0;
    uint8_t fEncrypted = 0;
    uint8_t fWhichTblStm = 0;
    uint8_t fReadOnlyRecommended = 0;
    uint8_t fWriteReservation = 0;
    uint8_t fExtChar = 0;
    uint8_t fLoadOverride = 0;
    uint8_t fFarEast = 0;
    uint8_t fCrypto = 0;
    uint16_t nFibBack = 0;
    uint32_t lKey = 0;
    uint8_t envr = 0;
    uint8_t fMac = 0;
    uint8_t fEmptySpecial = 0;
    uint8_t fLoadOverridePage = 0;
    uint8_t fFutureSavedUndo = 0;
    uint8_t fWord97Saved = 0;
    uint8_t fSpare0 = 0;
    uint16_t chs = 0;
    uint16_t chsTables = 0;
    uint32_t fcMin = 0;
    uint32_t fcMac = 0;
    uint16_t csw = 0;
    uint16_t wMagicCreated = 0;
    uint16_t wMagicRevised = 0;
    uint16_t wMagicCreatedPrivate = 0;
    uint16_t wMagicRevisedPrivate = 0;
    uint16_t pnFbpChpFirst_W6 = 0;
    uint16_t pnChpFirst_W6 = 0;
    uint16_t cpnBteChp_W6 = 0;
    uint16_t pnFbpPapFirst_W6 = 0;
    uint16_t pnPapFirst_W6 = 0;
    uint16_t cpnBtePap_W6 = 0;
    uint16_t pnFbpLvcFirst_W6 = 0;
    uint16_t pnLvcFirst_W6 = 0;
    uint16_t cpnBteLvc_W6 = 0;
    uint16_t lidFE = 0;
    uint16_t clw = 0;
    uint32_t cbMac = 0;
    uint32_t lProductCreated = 0;
    uint32_t lProductRevised = 0;
    uint32_t ccpText = 0;
    uint32_t ccpFtn = 0;
    uint32_t ccpHdd = 0;
    uint32_t ccpMcr = 0;
    uint32_t ccpAtn = 0;
    uint32_t ccpEdn = 0;
    uint32_t ccpTxbx = 0;
    uint32_t ccpHdrTxbx = 0;
    uint32_t pnFbpChpFirst = 0;
    uint32_t pnChpFirst = 0;
    uint32_t cpnBteChp = 0;
    uint32_t pnFbpPapFirst = 0;
    uint32_t pnPapFirst = 0;
    uint32_t cpnBtePap = 0;
    uint32_t pnFbpLvcFirst = 0;
    uint32_t pnLvcFirst = 0;
    uint32_t cpnBteLvc = 0;
    uint32_t fcIslandFirst = 0;
    uint32_t fcIslandLim = 0;
    uint16_t cfclcb = 0;
#define OZ_FIB_PAIR_FIELDS(n) uint32_t fc##n = 0; uint32_t lcb##n = 0;
    OZ_FIB_PAIRS(OZ_FIB_PAIR_FIELDS)
#undef OZ_FIB_PAIR_FIELDS
    FILETIME ftModified{};

    oz::FIBWord2Tail word2Tail{};
};

namespace oz {
// Pair k (0..91) of the Word 97 order: its name (without "fc") and its fields.
struct FIBPairRef {
    const char* name;
    uint32_t FIB::*fc;
    uint32_t FIB::*lcb;
};
const FIBPairRef& fibPair(size_t k);
}  // namespace oz

namespace oz {
// The bytes ozGetFIB reads as the FIB of a main stream that starts with
// `wIdent` and `nFib`: the length of the layout their version uses.
size_t fibLength(uint16_t wIdent, uint16_t nFib);
}  // namespace oz

void ozInitFIB(FIB* fib);
// Reads the FIB at offset 0 of the main stream in the layout its version uses.
void ozGetFIB(FIB* fib, ozStream* mainStream);
void ozGetFIB6(FIB* fib, ozStream* s);
void ozGetFIB2(FIB* fib, ozStream* s);
// The version code (FORMAT_* of model/oz.h, plus FORMAT_ENCRYPTED); the reason
// index of ozReason where one applies.
int ozQuerySupported(const FIB* fib, int* reason);
ozStream* ozWhichTableStream(FIB* fib, ozParseState* ps);
namespace oz {
// Makes the FIB of a readable document safe for every later reader:
// fcMin <= fcMac <= length of the main stream, and every table that does not
// lie inside its stream becomes empty (one warning for all of them).
// Returns the number of fields it changed.
int checkFIB(FIB* fib, ozStream* mainStream, ozStream* tableStream);
}  // namespace oz
