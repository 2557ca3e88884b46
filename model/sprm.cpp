/*
 * Decodes sprms and applies them to paragraph, table, character and section records. Codes are
 * split into their bit fields, Word 6 one-byte codes are mapped to Word 97 codes, and each
 * operand's length is worked out from the size class or from a per-code rule. applySprm is the
 * central step. It measures the operand through fittingLength, cuts a sub-cursor of exactly that
 * length, and dispatches on the code's group to a handler that can read no further. takeSprm and
 * ozEatSprm share the same length check for walking or skipping a grpprl. A length that does not
 * fit consumes the rest of the grpprl with a warning, so every loop over it stops.
 */
#include "model/sprm.h"

#include "model/chp.h"
#include "model/pap.h"
#include "model/records.h"
#include "model/sep.h"
#include "model/sprm_table.h"
#include "model/stylesheet.h"
#include "storage/error.h"

namespace {

// One-byte Word 6 codes to Word 97 codes (0: unknown in Word 6).
constexpr uint16_t rgsprmWord6[256] = {
    0x0000, 0x0000, 0x4600, 0xC601, 0x2602, 0x2403, 0x2404, 0x2405,  // 0
    0x2406, 0x2407, 0x2408, 0x2409, 0xC63E, 0x240D, 0x240C, 0xC60D,  // 8
    0x840E, 0x840F, 0x4610, 0x8411, 0x6412, 0xA413, 0xA414, 0xC615,  // 16
    0x2416, 0x2417, 0x8418, 0x8419, 0x841A, 0x261B, 0x461C, 0x461D,  // 24
    0x461E, 0x461F, 0x4620, 0x4621, 0x4622, 0x2423, 0x6424, 0x6425,  // 32
    0x6426, 0x6427, 0x6428, 0x6629, 0x242A, 0x442B, 0x442C, 0x442D,  // 40
    0x842E, 0x842F, 0x2430, 0x2431, 0x0000, 0x0000, 0x0000, 0x0000,  // 48
    0x0000, 0x2400, 0x2401, 0x4400, 0x0000, 0x0000, 0x0000, 0x0000,  // 56
    0x0000, 0x0841, 0x0801, 0x0802, 0x6A03, 0x4804, 0x6805, 0x0806,  // 64
    0x4807, 0xEA08, 0x6A09, 0x080A, 0x0000, 0x0000, 0x0000, 0x0000,  // 72
    0x4A30, 0xCA31, 0x2A32, 0x2A33, 0x0000, 0x0835, 0x0836, 0x0837,  // 80
    0x0838, 0x0839, 0x083A, 0x083B, 0x083C, 0x483D, 0x2A3E, 0xEA3F,  // 88
    0x8840, 0x4A41, 0x2A42, 0x4A43, 0x2A44, 0x4845, 0x2A46, 0xCA47,  // 96
    0x2A48, 0xCA49, 0xCA4A, 0x484B, 0xCA4C, 0x4A4D, 0x484E, 0x4800,  // 104
    0x4801, 0x4802, 0x0000, 0x0000, 0x0000, 0x0855, 0x0856, 0x2E00,  // 112
    0xCE01, 0x6C02, 0x6C03, 0x6C04, 0x6C05, 0x0000, 0x0000, 0x0000,  // 120
    0x0000, 0x0000, 0x0000, 0x3000, 0x3001, 0xD202, 0x0000, 0x0000,  // 128
    0xF203, 0xF203, 0x3005, 0x3006, 0x5007, 0x5008, 0x3009, 0x300A,  // 136
    0x500B, 0x900C, 0x300D, 0x300E, 0xB00F, 0xB010, 0x3011, 0x3012,  // 144
    0x3013, 0x3014, 0x5015, 0x9016, 0xB017, 0xB018, 0x0000, 0x301A,  // 152
    0x501B, 0x501C, 0x301D, 0x301E, 0xB01F, 0xB020, 0xB021, 0xB022,  // 160
    0x9023, 0x9024, 0xB025, 0x5026, 0x0000, 0x0000, 0x0000, 0x0000,  // 168
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x5400, 0x9601,  // 176
    0x9602, 0x3403, 0x3404, 0xD605, 0xD606, 0x9407, 0xD608, 0xD609,  // 184
    0x740A, 0xD620, 0x7621, 0x5622, 0x7623, 0x5624, 0x5625, 0xD626,  // 192
    0x7627, 0x0000, 0x0000, 0x0000, 0xD400, 0x0000, 0x0000, 0x0000,  // 200
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 208
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 216
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 224
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 232
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 240
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 248
};

// Read through ozGetrgsprmPrm, which accepts indexes 0 to 127; a 0 entry means there is no Word 97
// code.
constexpr uint16_t rgsprmPrm[128] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x2602, 0x2403, 0x2404, 0x2405,  // 0
    0x2406, 0x2407, 0x2408, 0x2409, 0x260A, 0x0000, 0x240C, 0x0000,  // 8
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 16
    0x2416, 0x2417, 0x0000, 0x0000, 0x0000, 0x261B, 0x0000, 0x0000,  // 24
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2423, 0x0000, 0x0000,  // 32
    0x0000, 0x0000, 0x0000, 0x0000, 0x242A, 0x0000, 0x0000, 0x0000,  // 40
    0x0000, 0x0000, 0x2430, 0x2431, 0x0000, 0x2433, 0x2434, 0x2435,  // 48
    0x2436, 0x2437, 0x2438, 0x0000, 0x0000, 0x243B, 0x0000, 0x0000,  // 56
    0x0000, 0x0841, 0x0801, 0x0802, 0x0000, 0x0000, 0x0000, 0x0806,  // 64
    0x0000, 0x0000, 0x0000, 0x080A, 0x0000, 0x2A0C, 0x0858, 0x2859,  // 72
    0x0000, 0x0000, 0x0000, 0x2A33, 0x0000, 0x0835, 0x0836, 0x0837,  // 80
    0x0838, 0x0839, 0x083A, 0x083B, 0x083C, 0x0000, 0x2A3E, 0x0000,  // 88
    0x0000, 0x0000, 0x2A42, 0x0000, 0x2A44, 0x0000, 0x2A46, 0x0000,  // 96
    0x2A48, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 104
    0x0000, 0x0000, 0x0000, 0x2A53, 0x0854, 0x0855, 0x0856, 0x2E00,  // 112
    0x2640, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 120
};
// Codes whose operand is a border: four bytes in Word 97, two in Word 6.
bool carriesBRC(uint16_t code) {
    // Asked only by the Word 6 branch of sprmOperandLength, which gives these codes a two-byte
    // operand there.
    switch (code) {
        case sprmPBrcTop: case sprmPBrcLeft: case sprmPBrcBottom: case sprmPBrcRight: case sprmPBrcBetween:
        case sprmPBrcBar: case sprmCBrc: case sprmSBrcTop: case sprmSBrcLeft: case sprmSBrcBottom:
        case sprmSBrcRight:
            return true;
        default:
            return false;
    }
}

// A plain store: the operand read by its size class; class 4 sign-extends
// into wider fields, every other class zero-extends.
template <class Field>
void store(Field& field, unsigned spra, oz::ByteCursor& op) {
    int64_t v = 0;
    switch (spra) {
        // The cast below truncates to the field's width: a U16 stored into a uint8_t field keeps
        // only its low byte. Example: bytes FE FF give -2 under class 4 and 65534 under class 2.
        case 0: case 1: v = op.u8(); break;
        case 2: case 5: v = op.u16(); break;
        case 4: v = op.s16(); break;
        case 3: v = op.u32(); break;
        // Class 7 takes three bytes, with the U8 supplying bits 16 to 23.
        case 7: v = op.u16() | (uint32_t(op.u8()) << 16); break;
        default: break;
    }
    field = static_cast<Field>(v);
}

// Expands against the names s and op, so every handler that uses it must keep those parameter
// names.
#define STORE(field) store(field, s.spra, op)

void readBRC(int ver, BRC& b, oz::ByteCursor& op) { ozGetBRCFromBucket(ver, b, op); }

// Reads the older border form and converts it, so the record holds a BRC either way.
void readBRC10(BRC& b, oz::ByteCursor& op) {
    BRC10 old;
    ozGetBRC10FromBucket(old, op);
    ozConvertBRC10ToBRC(b, old);
}

// Carries what applySprm passes through to the huge-PAPX handler: the stylesheet, the data stream
// and the nesting depth.
struct Context {
    const STSH* stsh;
    ozStream* data;
    int depth;
};

// Returns true when the code is one of the paragraph sprms known here and false otherwise;
// applySprm drops the result. Plain fields go through STORE, and structured operands go to their
// own readers.
bool applyParagraph(int ver, uint16_t code, const Sprm& s, PAP& pap, oz::ByteCursor& op, const Context& ctx) {
    switch (code) {
        case sprmPIstd: STORE(pap.istd); return true;
        case sprmPJc: STORE(pap.jc); return true;
        case sprmPFSideBySide: STORE(pap.fSideBySide); return true;
        case sprmPFKeep: STORE(pap.fKeep); return true;
        case sprmPFKeepFollow: STORE(pap.fKeepFollow); return true;
        case sprmPFPageBreakBefore: STORE(pap.fPageBreakBefore); return true;
        case sprmPBrcl: STORE(pap.brcl); return true;
        case sprmPBrcp: STORE(pap.brcp); return true;
        case sprmPIlvl: STORE(pap.ilvl); return true;
        case sprmPIlfo: STORE(pap.ilfo); return true;
        case sprmPFNoLineNumb: STORE(pap.fNoLnn); return true;
        case sprmPNLvlAnm: STORE(pap.nLvlAnm); return true;
        case sprmPDxaRight: STORE(pap.dxaRight); return true;
        case sprmPDxaLeft: STORE(pap.dxaLeft); return true;
        case sprmPDxaLeft1: STORE(pap.dxaLeft1); return true;
        case sprmPDyaBefore: STORE(pap.dyaBefore); return true;
        case sprmPDyaAfter: STORE(pap.dyaAfter); return true;
        case sprmPFInTable: STORE(pap.fInTable); return true;
        case sprmPFTtp: STORE(pap.fTtp); return true;
        case sprmPDxaAbs: STORE(pap.dxaAbs); return true;
        case sprmPDyaAbs: STORE(pap.dyaAbs); return true;
        case sprmPDxaWidth: STORE(pap.dxaWidth); return true;
        case sprmPWr: STORE(pap.wr); return true;
        case sprmPFNoAutoHyph: STORE(pap.fNoAutoHyph); return true;
        case sprmPDyaFromText: STORE(pap.dyaFromText); return true;
        case sprmPDxaFromText: STORE(pap.dxaFromText); return true;
        case sprmPFLocked: STORE(pap.fLocked); return true;
        case sprmPFWidowControl: STORE(pap.fWidowControl); return true;
        case sprmPFKinsoku: STORE(pap.fKinsoku); return true;
        case sprmPFWordWrap: STORE(pap.fWordWrap); return true;
        case sprmPFOverflowPunct: STORE(pap.fOverflowPunct); return true;
        case sprmPFTopLinePunct: STORE(pap.fTopLinePunct); return true;
        case sprmPFAutoSpaceDE: STORE(pap.fAutoSpaceDE); return true;
        case sprmPWAlignFont: STORE(pap.wAlignFont); return true;
        case sprmPFNumRMIns: STORE(pap.fNumRMIns); return true;
        case sprmPFUsePgsuSettings: STORE(pap.fUsePgsuSettings); return true;
        case sprmPFAdjustRight: STORE(pap.fAdjustRight); return true;

        case sprmPNest: {
            // Adds a signed shift to the left indent, floored at 0. Example: an indent of 360 with
            // -720 gives -360, which is stored as 0.
            int32_t v = pap.dxaLeft + op.s16();
            pap.dxaLeft = v < 0 ? 0 : v;
            return true;
        }
        // Line spacing, the drop cap and shading are structured operands, so each goes to its
        // reader rather than through STORE.
        case sprmPDyaLine: ozGetLSPDFromBucket(pap.lspd, op); return true;
        case sprmPBrcTop10: readBRC10(pap.brcTop, op); return true;
        case sprmPBrcLeft10: readBRC10(pap.brcLeft, op); return true;
        case sprmPBrcBottom10: readBRC10(pap.brcBottom, op); return true;
        case sprmPBrcRight10: readBRC10(pap.brcRight, op); return true;
        case sprmPBrcBetween10: readBRC10(pap.brcBetween, op); return true;
        case sprmPBrcBar10: readBRC10(pap.brcBar, op); return true;
        case sprmPDxaFromText10: pap.dxaFromText = op.s16(); return true;  // as sprmPDxaFromText
        case sprmPBrcTop: readBRC(ver, pap.brcTop, op); return true;
        case sprmPBrcLeft: readBRC(ver, pap.brcLeft, op); return true;
        case sprmPBrcBottom: readBRC(ver, pap.brcBottom, op); return true;
        case sprmPBrcRight: readBRC(ver, pap.brcRight, op); return true;
        case sprmPBrcBetween: readBRC(ver, pap.brcBetween, op); return true;
        case sprmPBrcBar: readBRC(ver, pap.brcBar, op); return true;
        case sprmPDcs: ozGetDCSFromBucket(pap.dcs, op); return true;
        case sprmPShd: ozGetSHDFromBucket(pap.shd, op); return true;
        case sprmPOutLvl: {  // only heading styles carry an outline level
            uint8_t v = op.u8();
            // The byte is read for every style but stored only for istd 1 to 9; other paragraphs
            // keep their lvl.
            if (pap.istd >= 1 && pap.istd <= 9) pap.lvl = v;
            return true;
        }

        // These need more than a field store, so they go to their helpers with the whole PAP.
        case sprmPIstdPermute: ozApplysprmPIstdPermute(&pap, op); return true;
        case sprmPIncLvl: ozApplysprmPIncLvl(&pap, op); return true;
        case sprmPChgTabsPapx: ozApplysprmPChgTabsPapx(&pap, op); return true;
        case sprmPChgTabs: ozApplysprmPChgTabs(&pap, op); return true;
        case sprmPPc: ozApplysprmPPc(&pap, op); return true;
        case sprmPFrameTextFlow: ozApplysprmPFrameTextFlow(&pap, op); return true;
        case sprmPAnld: ozApplysprmPAnld(ver, &pap, op); return true;
        case sprmPPropRMark: ozApplysprmPPropRMark(&pap, op); return true;
        case sprmPNumRM: ozApplysprmPNumRM(&pap, op); return true;
        case sprmPHugePapx:
        // Both codes share one handler, which takes the data stream and the nesting depth from the
        // context.
        case sprmPHugePapx2: ozApplysprmPHugePapx(&pap, op, ctx.data, ctx.stsh, ctx.depth); return true;
        // Known, without effect here.
        case sprmPWHeightAbs: case sprmPRuler: case sprmPFAutoSpaceDN: case sprmPISnapBaseLine: case sprmPFBiDi:
        case sprmPCrLf:
            // Accepted so they count as known; their operands are not read.
            return true;
        default:
            return false;
    }
}

// Handles row-level fields here. Every other code, and sprmTTextFlow after its error, falls to
// oz::applyTableRowSprm, whose result is returned.
bool applyTable(int ver, uint16_t code, const Sprm& s, TAP& tap, oz::ByteCursor& op) {
    switch (code) {
        case sprmTJc: STORE(tap.jc); return true;
        case sprmTFCantSplit: STORE(tap.fCantSplit); return true;
        case sprmTTableHeader: STORE(tap.fTableHeader); return true;
        case sprmTDyaRowHeight: STORE(tap.dyaRowHeight); return true;
        case sprmTHTMLProps: STORE(tap.lwHTMLProps); return true;
        // The TLP is read as a structure, not by size class.
        case sprmTTlp: ozGetTLPFromBucket(tap.tlp, op); return true;
        case sprmTDiagLine:
            // Logged and accepted without changing the TAP.
            ozError(("huh, show me this document\n"));
            return true;
        case sprmTTextFlow:
            ozError(("huh, show me this document\n"));
            return oz::applyTableRowSprm(ver, code, tap, op);
        // Accepted with no effect on the TAP.
        case sprmTFBiDi: case sprmTUndocumented1:
            return true;
        default:
            return oz::applyTableRowSprm(ver, code, tap, op);
    }
}

// The style's character properties, for the toggles.
void styleCHP(CHP& out, const CHP& chp, const STSH* stsh) { ozInitCHPFromIstd(&out, chp.istd, stsh); }

// Same contract as applyParagraph: true for a known code, and applySprm ignores the result.
bool applyCharacter(int ver, uint16_t code, const Sprm& s, CHP& chp, const STSH* stsh, oz::ByteCursor& op) {
    switch (code) {
        case sprmCIbstRMark: STORE(chp.ibstRMark); return true;
        case sprmCIdslRMark: STORE(chp.idslRMReason); return true;
        case sprmCObjLocation: STORE(chp.fcPic_fcObj_lTagObj); return true;
        case sprmCIstd: STORE(chp.istd); return true;
        case sprmCFtc: STORE(chp.ftc); return true;
        case sprmCDxaSpace: STORE(chp.dxaSpace); return true;
        case sprmCHps: STORE(chp.hps); return true;
        case sprmCHpsKern: STORE(chp.hpsKern); return true;
        case sprmCRgFtc0: STORE(chp.ftcAscii); return true;
        case sprmCRgFtc1: STORE(chp.ftcFE); return true;
        case sprmCRgFtc2: STORE(chp.ftcOther); return true;
        case sprmCSfxText: STORE(chp.sfxtText); return true;
        case sprmCIbstRMarkDel: STORE(chp.ibstRMarkDel); return true;
        case sprmCCpg: STORE(chp.cpg); return true;
        case sprmCRgLid0: STORE(chp.lidDefault); return true;
        case sprmCRgLid1: STORE(chp.lidFE); return true;
        case sprmCIdctHint: STORE(chp.idctHint); return true;

        // Flags: bit 0 of the byte.
        case sprmCFRMarkDel: chp.fRMarkDel = op.u8() & 1; return true;
        case sprmCFRMark: chp.fRMark = op.u8() & 1; return true;
        case sprmCFFldVanish: chp.fFldVanish = op.u8() & 1; return true;
        case sprmCFData: chp.fData = op.u8() & 1; return true;
        case sprmCFOle2: chp.fOle2 = op.u8() & 1; return true;
        case sprmCFFtcAsciSymb: chp.fFtcAsciSym = op.u8() & 1; return true;
        case sprmCFDStrike: chp.fDStrike = op.u8() & 1; return true;
        case sprmCFImprint: chp.fImprint = op.u8() & 1; return true;
        case sprmCFSpec: chp.fSpec = op.u8() & 1; return true;
        case sprmCFObj: chp.fObj = op.u8() & 1; return true;
        case sprmCFEmboss: chp.fEmboss = op.u8() & 1; return true;
        case sprmCFUsePgsuSettings: chp.fUsePgsuSettings = op.u8() & 1; return true;

        // Toggles, against the value of the run's style.
        case sprmCFBold: case sprmCFItalic: case sprmCFStrike: case sprmCFOutline:
        case sprmCFShadow: case sprmCFSmallCaps: case sprmCFCaps: case sprmCFVanish: {
            uint8_t v = op.u8();
            // 0 and 1 set the flag outright and skip the stylesheet lookup.
            if (v == 0 || v == 1) {
                switch (code) {
                    case sprmCFBold: chp.fBold = v; break;
                    case sprmCFItalic: chp.fItalic = v; break;
                    case sprmCFStrike: chp.fStrike = v; break;
                    case sprmCFOutline: chp.fOutline = v; break;
                    case sprmCFShadow: chp.fShadow = v; break;
                    case sprmCFSmallCaps: chp.fSmallCaps = v; break;
                    case sprmCFCaps: chp.fCaps = v; break;
                    default: chp.fVanish = v; break;
                }
                return true;
            }
            // Only 0x80 and 0x81 use the style's value. Any other operand reaches ozToggle with
            // the run's value, and ozToggle warns and returns that value unchanged.
            CHP style;
            styleCHP(style, chp, stsh);
            uint8_t sv = 0, cv = 0;
            switch (code) {
                case sprmCFBold: sv = style.fBold; cv = chp.fBold; break;
                case sprmCFItalic: sv = style.fItalic; cv = chp.fItalic; break;
                case sprmCFStrike: sv = style.fStrike; cv = chp.fStrike; break;
                case sprmCFOutline: sv = style.fOutline; cv = chp.fOutline; break;
                case sprmCFShadow: sv = style.fShadow; cv = chp.fShadow; break;
                case sprmCFSmallCaps: sv = style.fSmallCaps; cv = chp.fSmallCaps; break;
                case sprmCFCaps: sv = style.fCaps; cv = chp.fCaps; break;
                default: sv = style.fVanish; cv = chp.fVanish; break;
            }
            // 0x80 takes the style's value and 0x81 its opposite, whatever the run had. Example: a
            // bold style with 0x81 gives 0 even when the run was already 0.
            uint8_t nv = (v == 0x80 || v == 0x81) ? ozToggle(sv, v) : ozToggle(cv, v);
            switch (code) {
                case sprmCFBold: chp.fBold = nv; break;
                case sprmCFItalic: chp.fItalic = nv; break;
                case sprmCFStrike: chp.fStrike = nv; break;
                case sprmCFOutline: chp.fOutline = nv; break;
                case sprmCFShadow: chp.fShadow = nv; break;
                case sprmCFSmallCaps: chp.fSmallCaps = nv; break;
                case sprmCFCaps: chp.fCaps = nv; break;
                default: chp.fVanish = nv; break;
            }
            return true;
        }

        case sprmCPicLocation: {  // Word 6 has one leading byte more
            // Word 6 operands are five bytes, and the extra leading byte is skipped here. Setting
            // the location also marks the run special.
            if (ver != 7) op.u8();
            chp.fcPic_fcObj_lTagObj = static_cast<int32_t>(op.u32());
            chp.fSpec = 1;
            return true;
        }
        // Revision date-times are structured and read by the DTTM reader.
        case sprmCDttmRMark: ozGetDTTMFromBucket(chp.dttmRMark, op); return true;
        case sprmCDttmRMarkDel: ozGetDTTMFromBucket(chp.dttmRMarkDel, op); return true;
        case sprmCHighlight: {
            // Only the low five bits count. A value of 0 stores no colour but leaves fHighlight as
            // it was.
            uint8_t v = op.u8() & 0x1F;
            chp.icoHighlight = v;
            if (v) chp.fHighlight = 1;
            return true;
        }
        case sprmCKul: chp.kul = op.u8() & 0x0F; return true;
        case sprmCIco: chp.ico = op.u8() & 0x1F; return true;
        case sprmCIss: chp.iss = op.u8() & 0x07; return true;
        case sprmCLid: {
            // One language id fills the general, default and Far East fields alike.
            uint16_t v = op.u16();
            chp.lid = v;
            chp.lidDefault = v;
            chp.lidFE = v;
            return true;
        }
        case sprmCHpsPos: chp.hpsPos = op.u16() & 1; return true;
        case sprmCHpsNew50: {  // count byte, then the size
            // The count byte is skipped; the size follows as a U16.
            op.u8();
            chp.hps = op.u16();
            return true;
        }
        case sprmCHpsMul: {  // percentage, in 32 bits, truncated
            // The product is taken in 32 bits so large sizes do not overflow 16, and the division
            // truncates. Example: hps 20 times 333 is 6660, which over 100 gives 66.
            uint32_t v = static_cast<uint32_t>(chp.hps) * op.u16() / 100;
            chp.hps = static_cast<uint16_t>(v);
            return true;
        }
        // The version is passed on to the border reader.
        case sprmCBrc: readBRC(ver, chp.brc, op); return true;
        case sprmCShd: ozGetSHDFromBucket(chp.shd, op); return true;

        // Structured character sprms go to helpers. sprmCPlain and the majority codes also need
        // the stylesheet, and the symbol and majority codes need the version.
        case sprmCChs: ozApplysprmCChs(&chp, op); return true;
        case sprmCSymbol: ozApplysprmCSymbol(ver, &chp, op); return true;
        case sprmCIstdPermute: ozApplysprmCIstdPermute(&chp, op); return true;
        case sprmCDefault: ozApplysprmCDefault(&chp, op); return true;
        case sprmCPlain: ozApplysprmCPlain(&chp, stsh); return true;
        case sprmCSizePos: ozApplysprmCSizePos(&chp, op); return true;
        case sprmCHpsInc: ozApplysprmCHpsInc(&chp, op); return true;
        case sprmCHpsPosAdj: ozApplysprmCHpsPosAdj(&chp, op); return true;
        case sprmCMajority: ozApplysprmCMajority(ver, &chp, stsh, op); return true;
        case sprmCHpsInc1: ozApplysprmCHpsInc1(&chp, op); return true;
        case sprmCMajority50: ozApplysprmCMajority50(ver, &chp, stsh, op); return true;
        case sprmCPropRMark: ozApplysprmCPropRMark(&chp, op); return true;
        case sprmCDispFldRMark: ozApplysprmCDispFldRMark(&chp, op); return true;
        // Known, without effect.
        case sprmCIdCharType: case sprmCKcd: case sprmCFtcDefault: case sprmCYsri: case sprmCCharScale:
        case sprmCFBiDi: case sprmCFDiacColor: case sprmCFBoldBi: case sprmCFItalicBi: case sprmCFtcBi:
        case sprmCLidBi: case sprmCIcoBi: case sprmCHpsBi: case sprmCIdslRMarkDel:
            return true;
        default:
            return false;
    }
}

// Section sprms: plain fields by size class, borders by version. As with the other handlers,
// applySprm does not use the returned flag.
bool applySection(int ver, uint16_t code, const Sprm& s, SEP& sep, oz::ByteCursor& op) {
    switch (code) {
        case sprmScnsPgn: STORE(sep.cnsPgn); return true;
        case sprmSiHeadingPgn: STORE(sep.iHeadingPgn); return true;
        case sprmSFEvenlySpaced: STORE(sep.fEvenlySpaced); return true;
        case sprmSFProtected: STORE(sep.fUnlocked); return true;
        case sprmSDmBinFirst: STORE(sep.dmBinFirst); return true;
        case sprmSDmBinOther: STORE(sep.dmBinOther); return true;
        case sprmSBkc: STORE(sep.bkc); return true;
        case sprmSFTitlePage: STORE(sep.fTitlePage); return true;
        case sprmSCcolumns: STORE(sep.ccolM1); return true;
        case sprmSDxaColumns: STORE(sep.dxaColumns); return true;
        case sprmSFAutoPgn: STORE(sep.fAutoPgn); return true;
        case sprmSNfcPgn: STORE(sep.nfcPgn); return true;
        case sprmSDxaPgn: STORE(sep.dxaPgn); return true;
        case sprmSDyaPgn: STORE(sep.dyaPgn); return true;
        case sprmSFPgnRestart: STORE(sep.fPgnRestart); return true;
        case sprmSFEndnote: STORE(sep.fEndNote); return true;
        case sprmSLnc: STORE(sep.lnc); return true;
        case sprmSGprfIhdt: STORE(sep.grpfIhdt); return true;
        case sprmSNLnnMod: STORE(sep.nLnnMod); return true;
        case sprmSDxaLnn: STORE(sep.dxaLnn); return true;
        case sprmSDyaHdrTop: STORE(sep.dyaHdrTop); return true;
        case sprmSDyaHdrBottom: STORE(sep.dyaHdrBottom); return true;
        case sprmSLBetween: STORE(sep.fLBetween); return true;
        case sprmSVjc: STORE(sep.vjc); return true;
        case sprmSLnnMin: STORE(sep.lnnMin); return true;
        case sprmSPgnStart: STORE(sep.pgnStart); return true;
        case sprmSBOrientation: STORE(sep.dmOrientPage); return true;
        case sprmSXaPage: STORE(sep.xaPage); return true;
        case sprmSYaPage: STORE(sep.yaPage); return true;
        case sprmSDxaLeft: STORE(sep.dxaLeft); return true;
        case sprmSDxaRight: STORE(sep.dxaRight); return true;
        case sprmSDyaTop: STORE(sep.dyaTop); return true;
        case sprmSDyaBottom: STORE(sep.dyaBottom); return true;
        case sprmSDzaGutter: STORE(sep.dzaGutter); return true;
        case sprmSDmPaperReq: STORE(sep.dmPaperReq); return true;
        case sprmSPgbProp: STORE(sep.pgbProp); return true;
        case sprmSDxtCharSpace: STORE(sep.dxtCharSpace); return true;
        case sprmSDyaLinePitch: STORE(sep.dyaLinePitch); return true;
        case sprmSTextFlow: STORE(sep.wTextFlow); return true;
        case sprmSBrcTop: readBRC(ver, sep.brcTop, op); return true;
        case sprmSBrcLeft: readBRC(ver, sep.brcLeft, op); return true;
        case sprmSBrcBottom: readBRC(ver, sep.brcBottom, op); return true;
        case sprmSBrcRight: readBRC(ver, sep.brcRight, op); return true;
        // The outline numbering and the revision mark go to their helpers with the whole SEP.
        case sprmSOlstAnm: ozApplysprmSOlstAnm(ver, &sep, op); return true;
        case sprmSPropRMark: ozApplysprmSPropRMark(&sep, op); return true;
        // Known, without effect.
        case sprmSDxaColWidth: case sprmSDxaColSpacing: case sprmSBCustomize: case sprmSFBiDi:
        case sprmSFFacingCol: case sprmSFRTLGutter: case sprmSClm:
            return true;
        default:
            return false;
    }
}

#undef STORE

}  // namespace

// Gives the operand bytes for a size class. Class 6 returns -1 because its length comes from a
// leading count byte. Any value a three-bit field cannot hold returns -2 with an error.
int ozSprmLen(unsigned spra) {
    switch (spra) {
        case 0: case 1: return 1;
        case 2: case 4: case 5: return 2;
        case 3: return 4;
        case 6: return -1;
        case 7: return 3;
        default:
            ozError(("Incorrect spra value %d\n", static_cast<int>(spra)));
            return -2;
    }
}

// Splits the code into ispmd in bits 0 to 8, fSpec in bit 9, sgc in bits 10 to 12 and spra in bits
// 13 to 15. Example: 0x2403 gives spra 1, sgc 1, fSpec 0 and ispmd 3.
void ozGetSprmFromU16(Sprm* sprm, uint16_t code) {
    if (!sprm) return;
    sprm->ispmd = code & 0x1FF;
    sprm->fSpec = (code >> 9) & 1;
    sprm->sgc = (code >> 10) & 7;
    sprm->spra = (code >> 13) & 7;
}

Sprm ozGetSprmFromU16(uint16_t code) {
    Sprm s;
    ozGetSprmFromU16(&s, code);
    return s;
}

void ozInitSprm(Sprm* sprm) {
    if (sprm) *sprm = Sprm{};
}

// A uint8_t index cannot leave the table's 256 entries.
uint16_t ozGetrgsprmWord6(uint8_t code) { return rgsprmWord6[code]; }

uint16_t ozGetrgsprmPrm(uint16_t isprm) {
    // An out-of-range index logs an error and returns 0, the same answer as an unmapped entry.
    if (isprm > 127) {
        ozError(("Impossible rgsprmPrm value\n"));
        return 0;
    }
    return rgsprmPrm[isprm];
}

// 0 and 1 set the value outright, 0x80 keeps the given value and 0x81 flips it; anything else
// warns and keeps it.
uint8_t ozToggle(uint8_t current, uint8_t operand) {
    switch (operand) {
        case 0: case 1: return operand;
        case 0x80: return current;
        case 0x81: return current ? 0 : 1;
        default:
            ozWarning("Strangle sprm toggle value, ignoring\n");
            return current;
    }
}

long oz::sprmOperandLength(int ver, uint16_t code, const ByteCursor& cur) {
    // Code 0 has no operand.
    if (code == 0) return 0;
    if (ver != 7) {
        // The Word 6 forms that differ from the size class.
        if (carriesBRC(code)) return 2;
        switch (code) {
            case sprmCPicLocation: return 5;    // a leading byte, then the U32
            case sprmTTableBorders: return 12;  // six two-byte borders, no count byte
            case sprmTSetBrc: return 5;         // itcFirst, itcLim, flags, border
            case sprmTSetBrc10: return 5;
            case sprmTDefTable10: {  // its U16 is not the length; the cell count is
                // -1 when the bytes to peek at run out; fittingLength then ends the walk.
                if (cur.remaining() < 3) return -1;
                ByteCursor peek = cur.window(cur.pos() + 2, 1);
                // The cell count is the byte after the U16. Example: 2 cells give 3 + 2*3 + 10*2 =
                // 29 bytes.
                long itcMac = peek.u8();
                return 3 + 2 * (itcMac + 1) + 10 * itcMac;
            }
            default: break;
        }
    }
    // These rules hold for both versions.
    switch (code) {
        case sprmTUndocumented1: return 3;  // a count byte and a U16
        case sprmPChgTabs: {  // 225 means "count it from the lists"
            if (cur.remaining() < 1) return -1;
            // Peeks on a copy, so the caller's cursor stays at the operand's start.
            ByteCursor peek = cur;
            long cch = peek.u8();
            // When the first byte is not 225 it counts the bytes after it, so cch 7 gives 8.
            if (cch != 225) return cch + 1;
            if (peek.remaining() < 1) return -1;
            long del = peek.u8();
            // With 225, the delete count is followed by 4 bytes per deleted tab and then the add
            // count. Example: 1 deletion and 2 additions put the add count at offset 6, for a
            // length of 4 + 6 + 3 = 13.
            ByteCursor addAt = cur.window(cur.pos() + 2 + 4 * static_cast<size_t>(del), 1);
            if (addAt.remaining() < 1) return -1;
            long add = addAt.u8();
            return 4 * del + 3 * add + 2 + 1;
        }
        case sprmTDefTable10:
        case sprmTDefTable: {  // a U16 count; the operand ends cb + 1 bytes after its start
            if (cur.remaining() < 2) return -1;
            ByteCursor peek = cur;
            long cb = peek.u16();
            // At least 2, so the U16 itself is always covered. Example: cb 40 gives 41, and cb 0
            // gives 2.
            return cb + 1 < 2 ? 2 : cb + 1;
        }
        default: break;
    }
    // Every other code goes by its size class. A variable class reads a count byte, so a count of
    // 5 gives 6 bytes with the count.
    unsigned spra = (code >> 13) & 7;
    int len = ozSprmLen(spra);
    if (len >= 0) return len;
    if (cur.remaining() < 1) return -1;
    ByteCursor peek = cur;
    return static_cast<long>(peek.u8()) + 1;
}

namespace {

// Length of the operand at the cursor when it fits; otherwise one warning, the
// cursor at the end, and -1.
long fittingLength(int ver, uint16_t code, oz::ByteCursor& cur) {
    // A negative length, or one longer than the bytes left, consumes the rest, so any loop over
    // the grpprl stops at its next take.
    long len = oz::sprmOperandLength(ver, code, cur);
    if (len < 0 || static_cast<unsigned long>(len) > cur.remaining()) {
        if (len < 0)
            ozWarning("sprm 0x%04x: its operand length lies past the end of the grpprl; the rest is skipped\n",
                      code);
        else
            ozWarning("sprm 0x%04x: its operand of %ld bytes does not fit in the %zu bytes left; the rest is skipped\n",
                      code, len, cur.remaining());
        cur.skip(cur.remaining());
        return -1;
    }
    return len;
}

}  // namespace

// On success, operand covers exactly the operand and grpprl has moved past it; on failure grpprl
// is at its end. Word 6 codes are mapped before the length is worked out, so the length rules see
// Word 97 codes.
bool oz::takeSprm(int ver, SprmCodeWidth width, ByteCursor& grpprl, uint16_t& code, ByteCursor& operand) {
    size_t codeBytes = width == SprmCodeWidth::Two ? 2 : 1;
    // Too few bytes for a code: consume them so the loop ends.
    if (grpprl.remaining() < codeBytes) {
        grpprl.skip(grpprl.remaining());
        return false;
    }
    code = width == SprmCodeWidth::Two ? grpprl.u16() : ozGetrgsprmWord6(grpprl.u8());
    long len = fittingLength(ver, code, grpprl);
    if (len < 0) return false;
    // sub cuts the operand and advances grpprl past it.
    operand = grpprl.sub(static_cast<size_t>(len));
    return true;
}

int ozEatSprm(uint16_t code, oz::ByteCursor& cur, int ver) {
    size_t start = cur.pos();
    long len = fittingLength(ver, code, cur);
    // Returns the bytes consumed: the operand on success, or all remaining bytes when it does not
    // fit. Example: a length of 6 with 4 bytes left returns 4.
    if (len > 0) cur.skip(static_cast<size_t>(len));
    return static_cast<int>(cur.pos() - start);
}

Sprm ozApplySprmFromBucket(int ver, uint16_t code, PAP* pap, CHP* chp, SEP* sep, const STSH* stsh,
                           oz::ByteCursor& cur, ozStream* data) {
    // Depth 0 is the top of any huge-PAPX nesting.
    return oz::applySprm(ver, code, pap, chp, sep, stsh, cur, data, 0);
}

Sprm oz::applySprm(int ver, uint16_t code, PAP* pap, CHP* chp, SEP* sep, const STSH* stsh, ByteCursor& cur,
                   ozStream* data, int hugeDepth) {
    // Decoded first, so even a sprm whose operand does not fit still reports its group to the
    // caller.
    Sprm s = ozGetSprmFromU16(code);
    if (code == 0) return s;
    long len = fittingLength(ver, code, cur);
    // The cursor is already at its end, moved there by fittingLength.
    if (len < 0) return s;
    // The operand as a cursor of its own: no reader can go past it, and the
    // caller's cursor moves by exactly the operand's length.
    ByteCursor op = cur.sub(static_cast<size_t>(len));
    const Context ctx{stsh, data, hugeDepth};

    // A record the caller did not give is a fresh default that ends with the call.
    switch (s.sgc) {
        case 1:
        case 5: {
            // Table sprms, group 5, also take a PAP and act on its ptap.
            auto apply = [&](PAP& p) {
                return s.sgc == 1 ? applyParagraph(ver, code, s, p, op, ctx) : applyTable(ver, code, s, p.ptap, op);
            };
            // The caller's PAP is changed in place.
            if (pap) {
                apply(*pap);
            } else {
                PAP scratch;
                ozInitPAP(&scratch);
                apply(scratch);
            }
            break;
        }
        case 2:
            if (chp) {
                applyCharacter(ver, code, s, *chp, stsh, op);
            } else {
                CHP scratch;
                ozInitCHP(&scratch);
                applyCharacter(ver, code, s, scratch, stsh, op);
            }
            break;
        case 4:
            if (sep) {
                applySection(ver, code, s, *sep, op);
            } else {
                SEP scratch;
                ozInitSEP(&scratch);
                applySection(ver, code, s, scratch, op);
            }
            break;
        // Groups 0, 3, 6 and 7 have no handler.
        default:
            break;
    }
    // Codes without an action here have had their operand passed over above.
    return s;
}
