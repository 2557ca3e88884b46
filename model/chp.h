// Character properties (CHP), the character exception of a disk page
// (CHPX) and their assembly from a run's style plus its exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/records.h"

struct STSH;
struct CHPX_FKP;

// The Word 97 character property record, reserved fields left out.
// Default member initialisers give the same record as ozInitCHP.
struct CHP {
    // first flag byte
    uint8_t fBold : 1 = 0;
    uint8_t fItalic : 1 = 0;
    uint8_t fRMarkDel : 1 = 0;
    uint8_t fOutline : 1 = 0;
    uint8_t fFldVanish : 1 = 0;
    uint8_t fSmallCaps : 1 = 0;
    uint8_t fCaps : 1 = 0;
    uint8_t fVanish : 1 = 0;
    // second flag byte
    uint8_t fRMark : 1 = 0;
    uint8_t fSpec : 1 = 0;
    uint8_t fStrike : 1 = 0;
    uint8_t fObj : 1 = 0;
    uint8_t fShadow : 1 = 0;
    uint8_t fLowerCase : 1 = 0;
    uint8_t fData : 1 = 0;
    uint8_t fOle2 : 1 = 0;
    uint16_t fEmboss : 1 = 0;
    uint16_t fImprint : 1 = 0;
    uint16_t fDStrike : 1 = 0;
    uint16_t fUsePgsuSettings : 1 = 1;
    uint16_t ftc = 0;
    uint16_t ftcAscii = 0;
    uint16_t ftcFE = 0;
    uint16_t ftcOther = 0;
    uint16_t hps = 20;  // half points
    int32_t dxaSpace = 0;
    uint8_t iss : 3 = 0;
    uint8_t kul : 4 = 0;
    uint8_t fSpecSymbol : 1 = 0;
    uint8_t ico : 5 = 0;
    uint8_t fSpareIco : 1 = 0;
    uint8_t fSysVanish : 1 = 0;
    uint8_t hpsPos : 1 = 0;  // only the low bit of the position sprms' operand
    uint16_t lid = 0;
    uint16_t lidDefault = 0x400;  // 0x400: the document's own language
    uint16_t lidFE = 0x400;
    uint8_t idct = 0;
    uint8_t idctHint = 0;
    uint8_t wCharScale = 100;
    int32_t fcPic_fcObj_lTagObj = -1;
    int16_t ibstRMark = 0;
    int16_t ibstRMarkDel = 0;
    DTTM dttmRMark{};
    DTTM dttmRMarkDel{};
    uint16_t istd = 10;  // istdNormalChar
    int16_t ftcSym = 0;
    uint16_t xchSym = 0;
    int16_t idslRMReason = 0;
    int16_t idslReasonDel = 0;
    uint8_t ysr = 0;
    uint8_t chYsr = 0;
    uint16_t cpg = 0;
    uint16_t hpsKern = 0;
    uint16_t icoHighlight : 5 = 0;
    uint16_t fHighlight : 1 = 0;
    uint16_t kcd : 3 = 0;
    uint16_t fNavHighlight : 1 = 0;
    uint16_t fChsDiff : 1 = 0;
    uint16_t fMacChs : 1 = 0;
    uint16_t fFtcAsciSym : 1 = 0;
    uint16_t fPropRMark = 0;
    int16_t ibstPropRMark = 0;
    DTTM dttmPropRMark{};
    uint8_t sfxtText = 0;
    uint8_t fDispFldRMark = 0;
    int16_t ibstDispFldRMark = 0;
    DTTM dttmDispFldRMark{};
    uint16_t xstDispFldRMark[16] = {};
    SHD shd{};
    BRC brc{};
};

// A character exception: the run's grpprl as stored on a disk page, or the
// merged grpprl of a character style (then `istd` is that style's index).
struct CHPX {
    uint16_t istd = 0;
    // Always grpprl.size(). A page stores the length in one byte, but a merged
    // style grpprl may be longer and is kept whole.
    uint32_t cbGrpprl = 0;
    std::vector<uint8_t> grpprl;
};

// A style exception as read from the style sheet. The paragraph form has
// `istd` and a grpprl of cbUPX-2 bytes; the character form only a grpprl of
// cbUPX bytes. `grpprl` always holds exactly the grpprl bytes read.
struct UPXF {
    uint16_t cbUPX = 0;
    uint16_t istd = 0;
    std::vector<uint8_t> grpprl;
};

void ozInitCHP(CHP* chp);
void ozCopyCHP(CHP* dest, const CHP* src);
void ozInitCHPFromIstd(CHP* chp, uint16_t istd, const STSH* stsh);

// Grpprl loops. The span is the grpprl itself; nothing outside it is read.
void ozAddCHPXFromBucket(CHP* chp, std::span<const uint8_t> grpprl, const STSH* stsh);
void ozAddCHPXFromBucket6(CHP* chp, std::span<const uint8_t> grpprl, const STSH* stsh);
void ozAddCHPXFromBucket(CHP* chp, const UPXF* upxf, const STSH* stsh);
void ozAddCHPXFromBucket6(CHP* chp, const UPXF* upxf, const STSH* stsh);
// Applies a character style's merged grpprl (two-byte codes, operands in the
// form of the sheet's version), then chp->istd := chpx->istd.
void ozApplyCHPXFromBucket(CHP* chp, const CHPX* chpx, const STSH* stsh);

// Fills the CHP of the run that ends at fcEnd; chp->istd holds the
// paragraph's style on entry and again on return. Returns 1 when the run's
// exception has a grpprl. A page without runs gives the style's properties.
int ozAssembleSimpleCHP(int version, CHP* chp, uint32_t fcEnd, const CHPX_FKP* page, const STSH* stsh);
namespace oz {
// The core of the assembly over one exception of a page (none: the style's
// properties alone).
int assembleCHPFromCHPX(int version, CHP* chp, const CHPX* chpx, const STSH* stsh);
}  // namespace oz

// Empties the record but keeps its grpprl's buffer, as ozInitPAPX.
void ozInitCHPX(CHPX* chpx);
// Reads one CHPX at `pos` of a disk page (bounded by the page's bytes).
void ozGetCHPX(int version, CHPX* chpx, std::span<const uint8_t> page, size_t pos);
void ozCopyCHPX(CHPX* dest, const CHPX* src);
void ozReleaseCHPX(CHPX* chpx);
void ozInitCHPXFromIstd(CHPX* chpx, uint16_t istd, const STSH* stsh);
// The style's own sprm replaces the base's one of the same code; the result
// is ordered by code.
// `version` decides the operand forms (7 Word 97, else Word 6); the codes
// are two-byte in both.
void ozMergeCHPXFromBucket(CHPX* dest, const UPXF* upxf, int version = 7);
// Rewrites a Word 6 character grpprl with two-byte codes; operands unchanged.
void ozUpdateCHPXBucket(UPXF* upxf);
int ozCompLT(const void* a, const void* b);
int ozCompEQ(const void* a, const void* b);
