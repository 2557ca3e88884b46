// Paragraph properties (PAP, the row's TAP inside), the paragraph exception
// of a disk page (PAPX) and their assembly from the paragraph's style plus
// its exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/records.h"
#include "storage/support.h"

struct STSH;
struct UPXF;
struct PAPX_FKP;

// The Word 97 paragraph property record, reserved fields left out. Default
// member initialisers give the same record as ozInitPAP.
struct PAP {
    uint16_t istd = 0;
    uint8_t jc = 0;
    uint8_t fKeep = 0;
    uint8_t fKeepFollow = 0;
    uint8_t fPageBreakBefore = 0;
    uint8_t fBrLnAbove : 1 = 0;
    uint8_t fBrLnBelow : 1 = 0;
    uint8_t fUnused : 2 = 0;
    uint8_t pcVert : 2 = 0;
    uint8_t pcHorz : 2 = 0;
    uint8_t brcp = 0;
    uint8_t brcl = 0;
    uint8_t ilvl = 0;  // list level 0-8
    uint8_t fNoLnn = 0;
    int16_t ilfo = 0;  // 1-based list override; 0 none; 2047 Word 6 numbering
    uint8_t nLvlAnm = 0;
    uint8_t fSideBySide = 0;
    uint8_t fNoAutoHyph = 0;
    uint8_t fWidowControl = 1;
    int32_t dxaRight = 0;
    int32_t dxaLeft = 0;
    int32_t dxaLeft1 = 0;
    LSPD lspd{.dyaLine = 240, .fMultLinespace = 1};
    uint32_t dyaBefore = 0;
    uint32_t dyaAfter = 0;
    PHE phe{};
    uint8_t fCrLf = 0;
    uint8_t fUsePgsuSettings = 0;
    uint8_t fAdjustRight = 0;
    uint8_t fKinsoku = 0;
    uint8_t fWordWrap = 0;
    uint8_t fOverflowPunct = 0;
    uint8_t fTopLinePunct = 0;
    uint8_t fAutoSpaceDE = 0;
    uint8_t fAutoSpaceDN = 0;
    uint16_t wAlignFont = 0;
    uint16_t fVertical : 1 = 0;
    uint16_t fBackward : 1 = 0;
    uint16_t fRotateFont : 1 = 0;
    int8_t fInTable = 0;
    int8_t fTtp = 0;
    uint8_t wr = 0;
    uint8_t fLocked = 0;
    TAP ptap{};
    int32_t dxaAbs = 0;
    int32_t dyaAbs = 0;
    int32_t dxaWidth = 0;
    BRC brcTop{};
    BRC brcLeft{};
    BRC brcBottom{};
    BRC brcRight{};
    BRC brcBetween{};
    BRC brcBar{};
    int32_t dxaFromText = 0;
    int32_t dyaFromText = 0;
    uint16_t dyaHeight : 15 = 0;
    uint16_t fMinHeight : 1 = 0;
    SHD shd{};
    DCS dcs{};
    uint8_t lvl = 9;  // outline level; 9 = body text
    uint8_t fNumRMIns = 0;
    ANLD anld{};
    int16_t fPropRMark = 0;
    int16_t ibstPropRMark = 0;
    DTTM dttmPropRMark{};
    NUMRM numrm{};
    int16_t itbdMac = 0;
    int16_t rgdxaTab[64] = {};
    TBD rgtbd[64]{};
};

// A paragraph exception as a disk page stores it: `cb` counts the style index
// and the grpprl; `grpprl` holds the cb-2 grpprl bytes (those that exist).
struct PAPX {
    uint16_t cb = 0;
    uint16_t istd = 0;
    std::vector<uint8_t> grpprl;
};

void ozInitPAP(PAP* pap);
void ozCopyPAP(PAP* dest, const PAP* src);
void ozInitPAPFromIstd(PAP* pap, uint16_t istd, const STSH* stsh);

// Grpprl loops: `istd` is stored first, then the grpprl's sprms are applied.
// Nothing outside the span is read.
void ozAddPAPXFromBucket(PAP* pap, uint16_t istd, std::span<const uint8_t> grpprl, const STSH* stsh,
                         ozStream* data);
void ozAddPAPXFromBucket6(PAP* pap, uint16_t istd, std::span<const uint8_t> grpprl, const STSH* stsh);
void ozAddPAPXFromBucket(PAP* pap, const UPXF* upxf, const STSH* stsh, ozStream* data);
void ozAddPAPXFromBucket6(PAP* pap, const UPXF* upxf, const STSH* stsh);

// Fills the PAP of the paragraph that ends at fcEnd from its page: the style
// start, the page's exception, the paragraph height. Returns 1 when the
// exception has a grpprl (cb > 2). A page without runs gives the defaults.
int ozAssembleSimplePAP(int version, PAP* pap, uint32_t fcEnd, const PAPX_FKP* page, const STSH* stsh,
                        ozStream* data);
namespace oz {
// The core of the assembly over one exception of a page (none: the defaults).
int assemblePAPFromPAPX(int version, PAP* pap, const PAPX* papx, const STSH* stsh, ozStream* data);
}  // namespace oz

// Empties the record but keeps its grpprl's buffer (a disk page refilled in
// the page cache reuses it); ozReleasePAPX frees it.
void ozInitPAPX(PAPX* papx);
// Reads one PAPX at `pos` of a disk page (bounded by the page's bytes).
void ozGetPAPX(int version, PAPX* papx, std::span<const uint8_t> page, size_t pos);
void ozReleasePAPX(PAPX* papx);

int isPAPConform(const PAP* a, const PAP* b);
void ozCopyConformPAP(PAP* dest, const PAP* src);
