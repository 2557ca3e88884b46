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
    switch (code) {
        case 0x6424: case 0x6425: case 0x6426: case 0x6427: case 0x6428: case 0x6629:  // paragraph
        case 0x6865:                                                                  // character
        case 0x702B: case 0x702C: case 0x702D: case 0x702E:                           // section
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
        case 0: case 1: v = op.u8(); break;
        case 2: case 5: v = op.u16(); break;
        case 4: v = op.s16(); break;
        case 3: v = op.u32(); break;
        case 7: v = op.u16() | (uint32_t(op.u8()) << 16); break;
        default: break;
    }
    field = static_cast<Field>(v);
}

#define STORE(field) store(field, s.spra, op)

void readBRC(int ver, BRC& b, oz::ByteCursor& op) { ozGetBRCFromBucket(ver, b, op); }

void readBRC10(BRC& b, oz::ByteCursor& op) {
    BRC10 old;
    ozGetBRC10FromBucket(old, op);
    ozConvertBRC10ToBRC(b, old);
}

struct Context {
    const STSH* stsh;
    ozStream* data;
    int depth;
};

bool applyParagraph(int ver, uint16_t code, const Sprm& s, PAP& pap, oz::ByteCursor& op, const Context& ctx) {
    switch (code) {
        case 0x4600: STORE(pap.istd); return true;
        case 0x2403: STORE(pap.jc); return true;
        case 0x2404: STORE(pap.fSideBySide); return true;
        case 0x2405: STORE(pap.fKeep); return true;
        case 0x2406: STORE(pap.fKeepFollow); return true;
        case 0x2407: STORE(pap.fPageBreakBefore); return true;
        case 0x2408: STORE(pap.brcl); return true;
        case 0x2409: STORE(pap.brcp); return true;
        case 0x260A: STORE(pap.ilvl); return true;
        case 0x460B: STORE(pap.ilfo); return true;
        case 0x240C: STORE(pap.fNoLnn); return true;
        case 0x240D: STORE(pap.nLvlAnm); return true;
        case 0x840E: STORE(pap.dxaRight); return true;
        case 0x840F: STORE(pap.dxaLeft); return true;
        case 0x8411: STORE(pap.dxaLeft1); return true;
        case 0xA413: STORE(pap.dyaBefore); return true;
        case 0xA414: STORE(pap.dyaAfter); return true;
        case 0x2416: STORE(pap.fInTable); return true;
        case 0x2417: STORE(pap.fTtp); return true;
        case 0x8418: STORE(pap.dxaAbs); return true;
        case 0x8419: STORE(pap.dyaAbs); return true;
        case 0x841A: STORE(pap.dxaWidth); return true;
        case 0x2423: STORE(pap.wr); return true;
        case 0x242A: STORE(pap.fNoAutoHyph); return true;
        case 0x842E: STORE(pap.dyaFromText); return true;
        case 0x842F: STORE(pap.dxaFromText); return true;
        case 0x2430: STORE(pap.fLocked); return true;
        case 0x2431: STORE(pap.fWidowControl); return true;
        case 0x2433: STORE(pap.fKinsoku); return true;
        case 0x2434: STORE(pap.fWordWrap); return true;
        case 0x2435: STORE(pap.fOverflowPunct); return true;
        case 0x2436: STORE(pap.fTopLinePunct); return true;
        case 0x2437: STORE(pap.fAutoSpaceDE); return true;
        case 0x4439: STORE(pap.wAlignFont); return true;
        case 0x2443: STORE(pap.fNumRMIns); return true;
        case 0x2447: STORE(pap.fUsePgsuSettings); return true;
        case 0x2448: STORE(pap.fAdjustRight); return true;

        case 0x4610: {  // sprmPNest
            int32_t v = pap.dxaLeft + op.s16();
            pap.dxaLeft = v < 0 ? 0 : v;
            return true;
        }
        case 0x6412: ozGetLSPDFromBucket(pap.lspd, op); return true;
        case 0x461C: readBRC10(pap.brcTop, op); return true;
        case 0x461D: readBRC10(pap.brcLeft, op); return true;
        case 0x461E: readBRC10(pap.brcBottom, op); return true;
        case 0x461F: readBRC10(pap.brcRight, op); return true;
        case 0x4620: readBRC10(pap.brcBetween, op); return true;
        case 0x4621: readBRC10(pap.brcBar, op); return true;
        case 0x4622: pap.dxaFromText = op.s16(); return true;  // as sprmPDxaFromText
        case 0x6424: readBRC(ver, pap.brcTop, op); return true;
        case 0x6425: readBRC(ver, pap.brcLeft, op); return true;
        case 0x6426: readBRC(ver, pap.brcBottom, op); return true;
        case 0x6427: readBRC(ver, pap.brcRight, op); return true;
        case 0x6428: readBRC(ver, pap.brcBetween, op); return true;
        case 0x6629: readBRC(ver, pap.brcBar, op); return true;
        case 0x442C: ozGetDCSFromBucket(pap.dcs, op); return true;
        case 0x442D: ozGetSHDFromBucket(pap.shd, op); return true;
        case 0x2640: {  // sprmPOutLvl: only heading styles carry an outline level
            uint8_t v = op.u8();
            if (pap.istd >= 1 && pap.istd <= 9) pap.lvl = v;
            return true;
        }

        case 0xC601: ozApplysprmPIstdPermute(&pap, op); return true;
        case 0x2602: ozApplysprmPIncLvl(&pap, op); return true;
        case 0xC60D: ozApplysprmPChgTabsPapx(&pap, op); return true;
        case 0xC615: ozApplysprmPChgTabs(&pap, op); return true;
        case 0x261B: ozApplysprmPPc(&pap, op); return true;
        case 0x443A: ozApplysprmPFrameTextFlow(&pap, op); return true;
        case 0xC63E: ozApplysprmPAnld(ver, &pap, op); return true;
        case 0xC63F: ozApplysprmPPropRMark(&pap, op); return true;
        case 0xC645: ozApplysprmPNumRM(&pap, op); return true;
        case 0x6645:
        case 0x6646: ozApplysprmPHugePapx(&pap, op, ctx.data, ctx.stsh, ctx.depth); return true;
        // Known, without effect here.
        case 0x442B: case 0xC632: case 0x2438: case 0x243B: case 0x2441: case 0x2444:
            return true;
        default:
            return false;
    }
}

bool applyTable(int ver, uint16_t code, const Sprm& s, TAP& tap, oz::ByteCursor& op) {
    switch (code) {
        case 0x5400: STORE(tap.jc); return true;
        case 0x3403: STORE(tap.fCantSplit); return true;
        case 0x3404: STORE(tap.fTableHeader); return true;
        case 0x9407: STORE(tap.dyaRowHeight); return true;
        case 0x740C: STORE(tap.lwHTMLProps); return true;
        case 0x740A: ozGetTLPFromBucket(tap.tlp, op); return true;
        case 0xD62A:  // sprmTDiagLine
            ozError(("huh, show me this document\n"));
            return true;
        case 0x7629:  // sprmTTextFlow
            ozError(("huh, show me this document\n"));
            return oz::applyTableRowSprm(ver, code, tap, op);
        case 0x560B: case 0xD400:
            return true;
        default:
            return oz::applyTableRowSprm(ver, code, tap, op);
    }
}

// The style's character properties, for the toggles.
void styleCHP(CHP& out, const CHP& chp, const STSH* stsh) { ozInitCHPFromIstd(&out, chp.istd, stsh); }

bool applyCharacter(int ver, uint16_t code, const Sprm& s, CHP& chp, const STSH* stsh, oz::ByteCursor& op) {
    switch (code) {
        case 0x4804: STORE(chp.ibstRMark); return true;
        case 0x4807: STORE(chp.idslRMReason); return true;
        case 0x680E: STORE(chp.fcPic_fcObj_lTagObj); return true;
        case 0x4A30: STORE(chp.istd); return true;
        case 0x8840: STORE(chp.dxaSpace); return true;
        case 0x4A43: STORE(chp.hps); return true;
        case 0x484B: STORE(chp.hpsKern); return true;
        case 0x4A4F: STORE(chp.ftcAscii); return true;
        case 0x4A50: STORE(chp.ftcFE); return true;
        case 0x4A51: STORE(chp.ftcOther); return true;
        case 0x2859: STORE(chp.sfxtText); return true;
        case 0x4863: STORE(chp.ibstRMarkDel); return true;
        case 0x486B: STORE(chp.cpg); return true;
        case 0x486D: STORE(chp.lidDefault); return true;
        case 0x486E: STORE(chp.lidFE); return true;
        case 0x286F: STORE(chp.idctHint); return true;

        // Flags: bit 0 of the byte.
        case 0x0800: chp.fRMarkDel = op.u8() & 1; return true;
        case 0x0801: chp.fRMark = op.u8() & 1; return true;
        case 0x0802: chp.fFldVanish = op.u8() & 1; return true;
        case 0x0806: chp.fData = op.u8() & 1; return true;
        case 0x080A: chp.fOle2 = op.u8() & 1; return true;
        case 0x2A10: chp.fFtcAsciSym = op.u8() & 1; return true;
        case 0x2A53: chp.fDStrike = op.u8() & 1; return true;
        case 0x0854: chp.fImprint = op.u8() & 1; return true;
        case 0x0855: chp.fSpec = op.u8() & 1; return true;
        case 0x0856: chp.fObj = op.u8() & 1; return true;
        case 0x0858: chp.fEmboss = op.u8() & 1; return true;
        case 0x0868: chp.fUsePgsuSettings = op.u8() & 1; return true;

        // Toggles, against the value of the run's style.
        case 0x0835: case 0x0836: case 0x0837: case 0x0838:
        case 0x0839: case 0x083A: case 0x083B: case 0x083C: {
            uint8_t v = op.u8();
            if (v == 0 || v == 1) {
                switch (code) {
                    case 0x0835: chp.fBold = v; break;
                    case 0x0836: chp.fItalic = v; break;
                    case 0x0837: chp.fStrike = v; break;
                    case 0x0838: chp.fOutline = v; break;
                    case 0x0839: chp.fShadow = v; break;
                    case 0x083A: chp.fSmallCaps = v; break;
                    case 0x083B: chp.fCaps = v; break;
                    default: chp.fVanish = v; break;
                }
                return true;
            }
            CHP style;
            styleCHP(style, chp, stsh);
            uint8_t sv = 0, cv = 0;
            switch (code) {
                case 0x0835: sv = style.fBold; cv = chp.fBold; break;
                case 0x0836: sv = style.fItalic; cv = chp.fItalic; break;
                case 0x0837: sv = style.fStrike; cv = chp.fStrike; break;
                case 0x0838: sv = style.fOutline; cv = chp.fOutline; break;
                case 0x0839: sv = style.fShadow; cv = chp.fShadow; break;
                case 0x083A: sv = style.fSmallCaps; cv = chp.fSmallCaps; break;
                case 0x083B: sv = style.fCaps; cv = chp.fCaps; break;
                default: sv = style.fVanish; cv = chp.fVanish; break;
            }
            uint8_t nv = (v == 0x80 || v == 0x81) ? ozToggle(sv, v) : ozToggle(cv, v);
            switch (code) {
                case 0x0835: chp.fBold = nv; break;
                case 0x0836: chp.fItalic = nv; break;
                case 0x0837: chp.fStrike = nv; break;
                case 0x0838: chp.fOutline = nv; break;
                case 0x0839: chp.fShadow = nv; break;
                case 0x083A: chp.fSmallCaps = nv; break;
                case 0x083B: chp.fCaps = nv; break;
                default: chp.fVanish = nv; break;
            }
            return true;
        }

        case 0x6A03: {  // sprmCPicLocation: Word 6 has one leading byte more
            if (ver != 7) op.u8();
            chp.fcPic_fcObj_lTagObj = static_cast<int32_t>(op.u32());
            chp.fSpec = 1;
            return true;
        }
        case 0x6805: ozGetDTTMFromBucket(chp.dttmRMark, op); return true;
        case 0x6864: ozGetDTTMFromBucket(chp.dttmRMarkDel, op); return true;
        case 0x2A0C: {
            uint8_t v = op.u8() & 0x1F;
            chp.icoHighlight = v;
            if (v) chp.fHighlight = 1;
            return true;
        }
        case 0x2A3E: chp.kul = op.u8() & 0x0F; return true;
        case 0x2A42: chp.ico = op.u8() & 0x1F; return true;
        case 0x2A48: chp.iss = op.u8() & 0x07; return true;
        case 0x4A41: {
            uint16_t v = op.u16();
            chp.lid = v;
            chp.lidDefault = v;
            chp.lidFE = v;
            return true;
        }
        case 0x4845: chp.hpsPos = op.u16() & 1; return true;
        case 0xCA49: {  // sprmCHpsNew50: count byte, then the size
            op.u8();
            chp.hps = op.u16();
            return true;
        }
        case 0x4A4D: {  // sprmCHpsMul: percentage, in 32 bits, truncated
            uint32_t v = static_cast<uint32_t>(chp.hps) * op.u16() / 100;
            chp.hps = static_cast<uint16_t>(v);
            return true;
        }
        case 0x6865: readBRC(ver, chp.brc, op); return true;
        case 0x4866: ozGetSHDFromBucket(chp.shd, op); return true;

        case 0xEA08: ozApplysprmCChs(&chp, op); return true;
        case 0x6A09: ozApplysprmCSymbol(ver, &chp, op); return true;
        case 0xCA31: ozApplysprmCIstdPermute(&chp, op); return true;
        case 0x2A32: ozApplysprmCDefault(&chp, op); return true;
        case 0x2A33: ozApplysprmCPlain(&chp, stsh); return true;
        case 0xEA3F: ozApplysprmCSizePos(&chp, op); return true;
        case 0x2A44: ozApplysprmCHpsInc(&chp, op); return true;
        case 0x2A46: ozApplysprmCHpsPosAdj(&chp, op); return true;
        case 0xCA47: ozApplysprmCMajority(ver, &chp, stsh, op); return true;
        case 0xCA4A: ozApplysprmCHpsInc1(&chp, op); return true;
        case 0xCA4C: ozApplysprmCMajority50(ver, &chp, stsh, op); return true;
        case 0xCA57: ozApplysprmCPropRMark(&chp, op); return true;
        case 0xCA62: ozApplysprmCDispFldRMark(&chp, op); return true;
        // Known, without effect.
        case 0x480B: case 0x2A34: case 0x4A3D: case 0x484E: case 0x4852: case 0x085A: case 0x085B:
        case 0x085C: case 0x085D: case 0x4A5E: case 0x485F: case 0x4A60: case 0x4A61: case 0x4867:
            return true;
        default:
            return false;
    }
}

bool applySection(int ver, uint16_t code, const Sprm& s, SEP& sep, oz::ByteCursor& op) {
    switch (code) {
        case 0x3000: STORE(sep.cnsPgn); return true;
        case 0x3001: STORE(sep.iHeadingPgn); return true;
        case 0x3005: STORE(sep.fEvenlySpaced); return true;
        case 0x3006: STORE(sep.fUnlocked); return true;
        case 0x5007: STORE(sep.dmBinFirst); return true;
        case 0x5008: STORE(sep.dmBinOther); return true;
        case 0x3009: STORE(sep.bkc); return true;
        case 0x300A: STORE(sep.fTitlePage); return true;
        case 0x500B: STORE(sep.ccolM1); return true;
        case 0x900C: STORE(sep.dxaColumns); return true;
        case 0x300D: STORE(sep.fAutoPgn); return true;
        case 0x300E: STORE(sep.nfcPgn); return true;
        case 0xB00F: STORE(sep.dxaPgn); return true;
        case 0xB010: STORE(sep.dyaPgn); return true;
        case 0x3011: STORE(sep.fPgnRestart); return true;
        case 0x3012: STORE(sep.fEndNote); return true;
        case 0x3013: STORE(sep.lnc); return true;
        case 0x3014: STORE(sep.grpfIhdt); return true;
        case 0x5015: STORE(sep.nLnnMod); return true;
        case 0x9016: STORE(sep.dxaLnn); return true;
        case 0xB017: STORE(sep.dyaHdrTop); return true;
        case 0xB018: STORE(sep.dyaHdrBottom); return true;
        case 0x3019: STORE(sep.fLBetween); return true;
        case 0x301A: STORE(sep.vjc); return true;
        case 0x501B: STORE(sep.lnnMin); return true;
        case 0x501C: STORE(sep.pgnStart); return true;
        case 0x301D: STORE(sep.dmOrientPage); return true;
        case 0xB01F: STORE(sep.xaPage); return true;
        case 0xB020: STORE(sep.yaPage); return true;
        case 0xB021: STORE(sep.dxaLeft); return true;
        case 0xB022: STORE(sep.dxaRight); return true;
        case 0x9023: STORE(sep.dyaTop); return true;
        case 0x9024: STORE(sep.dyaBottom); return true;
        case 0xB025: STORE(sep.dzaGutter); return true;
        case 0x5026: STORE(sep.dmPaperReq); return true;
        case 0x522F: STORE(sep.pgbProp); return true;
        case 0x7030: STORE(sep.dxtCharSpace); return true;
        case 0x9031: STORE(sep.dyaLinePitch); return true;
        case 0x5033: STORE(sep.wTextFlow); return true;
        case 0x702B: readBRC(ver, sep.brcTop, op); return true;
        case 0x702C: readBRC(ver, sep.brcLeft, op); return true;
        case 0x702D: readBRC(ver, sep.brcBottom, op); return true;
        case 0x702E: readBRC(ver, sep.brcRight, op); return true;
        case 0xD202: ozApplysprmSOlstAnm(ver, &sep, op); return true;
        case 0xD227: ozApplysprmSPropRMark(&sep, op); return true;
        // Known, without effect.
        case 0xF203: case 0xF204: case 0x301E: case 0x3228: case 0x3229: case 0x322A: case 0x5032:
            return true;
        default:
            return false;
    }
}

#undef STORE

}  // namespace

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

uint16_t ozGetrgsprmWord6(uint8_t code) { return rgsprmWord6[code]; }

uint16_t ozGetrgsprmPrm(uint16_t isprm) {
    if (isprm > 127) {
        ozError(("Impossible rgsprmPrm value\n"));
        return 0;
    }
    return rgsprmPrm[isprm];
}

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
    if (code == 0) return 0;
    if (ver != 7) {
        // The Word 6 forms that differ from the size class.
        if (carriesBRC(code)) return 2;
        switch (code) {
            case 0x6A03: return 5;   // sprmCPicLocation: a leading byte, then the U32
            case 0xD605: return 12;  // sprmTTableBorders: six two-byte borders, no count byte
            case 0xD620: return 5;   // sprmTSetBrc: itcFirst, itcLim, flags, border
            case 0xD626: return 5;   // sprmTSetBrc10
            case 0xD606: {           // sprmTDefTable10: its U16 is not the length; the cell count is
                if (cur.remaining() < 3) return -1;
                ByteCursor peek = cur.window(cur.pos() + 2, 1);
                long itcMac = peek.u8();
                return 3 + 2 * (itcMac + 1) + 10 * itcMac;
            }
            default: break;
        }
    }
    switch (code) {
        case 0xD400: return 3;  // a count byte and a U16
        case 0xC615: {          // sprmPChgTabs: 225 means "count it from the lists"
            if (cur.remaining() < 1) return -1;
            ByteCursor peek = cur;
            long cch = peek.u8();
            if (cch != 225) return cch + 1;
            if (peek.remaining() < 1) return -1;
            long del = peek.u8();
            ByteCursor addAt = cur.window(cur.pos() + 2 + 4 * static_cast<size_t>(del), 1);
            if (addAt.remaining() < 1) return -1;
            long add = addAt.u8();
            return 4 * del + 3 * add + 2 + 1;
        }
        case 0xD606:
        case 0xD608: {  // sprmTDefTable: a U16 count; the operand ends cb + 1 bytes after its start
            if (cur.remaining() < 2) return -1;
            ByteCursor peek = cur;
            long cb = peek.u16();
            return cb + 1 < 2 ? 2 : cb + 1;
        }
        default: break;
    }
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

int ozEatSprm(uint16_t code, oz::ByteCursor& cur, int ver) {
    size_t start = cur.pos();
    long len = fittingLength(ver, code, cur);
    if (len > 0) cur.skip(static_cast<size_t>(len));
    return static_cast<int>(cur.pos() - start);
}

Sprm ozApplySprmFromBucket(int ver, uint16_t code, PAP* pap, CHP* chp, SEP* sep, const STSH* stsh,
                           oz::ByteCursor& cur, ozStream* data) {
    return oz::applySprm(ver, code, pap, chp, sep, stsh, cur, data, 0);
}

Sprm oz::applySprm(int ver, uint16_t code, PAP* pap, CHP* chp, SEP* sep, const STSH* stsh, ByteCursor& cur,
                   ozStream* data, int hugeDepth) {
    Sprm s = ozGetSprmFromU16(code);
    if (code == 0) return s;
    long len = fittingLength(ver, code, cur);
    if (len < 0) return s;
    // The operand as a cursor of its own: no reader can go past it, and the
    // caller's cursor moves by exactly the operand's length.
    ByteCursor op = cur.sub(static_cast<size_t>(len));
    const Context ctx{stsh, data, hugeDepth};

    // A record the caller did not give is a fresh default that ends with the call.
    switch (s.sgc) {
        case 1:
        case 5: {
            auto apply = [&](PAP& p) {
                return s.sgc == 1 ? applyParagraph(ver, code, s, p, op, ctx) : applyTable(ver, code, s, p.ptap, op);
            };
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
        default:
            break;
    }
    // Codes without an action here have had their operand passed over above.
    return s;
}
