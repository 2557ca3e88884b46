// Sprms: the property modifiers of paragraphs, runs, sections and table rows
// (a 16-bit code and an operand), the operand-length rule, the tables that map
// older codes to Word 97 codes, the one iterator over a grpprl, and the one
// entry that applies a sprm.
//
// Every grpprl is walked by oz::forEachSprm, which hands each sprm's code and
// a cursor over exactly its operand to a callback:
//
//     oz::forEachSprm(7, grpprl, [&](uint16_t code, oz::ByteCursor& operand) {
//         ozApplySprmFromBucket(7, code, pap, chp, sep, stsh, operand, data);
//     });
#pragma once

#include <cstdint>
#include <span>

#include "storage/bytecursor.h"
#include "storage/support.h"

struct PAP;
struct CHP;
struct SEP;
struct STSH;

// Sprm codes by the format's names (Word 97 codes; older codes are mapped to
// these by ozGetrgsprmWord6 and ozGetrgsprmPrm).

// Paragraph.
constexpr uint16_t sprmPJc = 0x2403;
constexpr uint16_t sprmPFSideBySide = 0x2404;
constexpr uint16_t sprmPFKeep = 0x2405;
constexpr uint16_t sprmPFKeepFollow = 0x2406;
constexpr uint16_t sprmPFPageBreakBefore = 0x2407;
constexpr uint16_t sprmPBrcl = 0x2408;
constexpr uint16_t sprmPBrcp = 0x2409;
constexpr uint16_t sprmPFNoLineNumb = 0x240C;
constexpr uint16_t sprmPNLvlAnm = 0x240D;
constexpr uint16_t sprmPFInTable = 0x2416;
constexpr uint16_t sprmPFTtp = 0x2417;
constexpr uint16_t sprmPWr = 0x2423;
constexpr uint16_t sprmPFNoAutoHyph = 0x242A;
constexpr uint16_t sprmPFLocked = 0x2430;
constexpr uint16_t sprmPFWidowControl = 0x2431;
constexpr uint16_t sprmPFKinsoku = 0x2433;
constexpr uint16_t sprmPFWordWrap = 0x2434;
constexpr uint16_t sprmPFOverflowPunct = 0x2435;
constexpr uint16_t sprmPFTopLinePunct = 0x2436;
constexpr uint16_t sprmPFAutoSpaceDE = 0x2437;
constexpr uint16_t sprmPFAutoSpaceDN = 0x2438;
constexpr uint16_t sprmPISnapBaseLine = 0x243B;
constexpr uint16_t sprmPFBiDi = 0x2441;
constexpr uint16_t sprmPFNumRMIns = 0x2443;
constexpr uint16_t sprmPCrLf = 0x2444;
constexpr uint16_t sprmPFUsePgsuSettings = 0x2447;
constexpr uint16_t sprmPFAdjustRight = 0x2448;
constexpr uint16_t sprmPIncLvl = 0x2602;
constexpr uint16_t sprmPIlvl = 0x260A;
constexpr uint16_t sprmPPc = 0x261B;
constexpr uint16_t sprmPOutLvl = 0x2640;
constexpr uint16_t sprmPWHeightAbs = 0x442B;
constexpr uint16_t sprmPDcs = 0x442C;
constexpr uint16_t sprmPShd = 0x442D;
constexpr uint16_t sprmPWAlignFont = 0x4439;
constexpr uint16_t sprmPFrameTextFlow = 0x443A;
constexpr uint16_t sprmPIstd = 0x4600;
constexpr uint16_t sprmPIlfo = 0x460B;
constexpr uint16_t sprmPNest = 0x4610;
constexpr uint16_t sprmPBrcTop10 = 0x461C;
constexpr uint16_t sprmPBrcLeft10 = 0x461D;
constexpr uint16_t sprmPBrcBottom10 = 0x461E;
constexpr uint16_t sprmPBrcRight10 = 0x461F;
constexpr uint16_t sprmPBrcBetween10 = 0x4620;
constexpr uint16_t sprmPBrcBar10 = 0x4621;
constexpr uint16_t sprmPDxaFromText10 = 0x4622;
constexpr uint16_t sprmPDyaLine = 0x6412;
constexpr uint16_t sprmPBrcTop = 0x6424;
constexpr uint16_t sprmPBrcLeft = 0x6425;
constexpr uint16_t sprmPBrcBottom = 0x6426;
constexpr uint16_t sprmPBrcRight = 0x6427;
constexpr uint16_t sprmPBrcBetween = 0x6428;
constexpr uint16_t sprmPBrcBar = 0x6629;
constexpr uint16_t sprmPHugePapx = 0x6645;
constexpr uint16_t sprmPHugePapx2 = 0x6646;  // the later code of sprmPHugePapx
constexpr uint16_t sprmPDxaRight = 0x840E;
constexpr uint16_t sprmPDxaLeft = 0x840F;
constexpr uint16_t sprmPDxaLeft1 = 0x8411;
constexpr uint16_t sprmPDxaAbs = 0x8418;
constexpr uint16_t sprmPDyaAbs = 0x8419;
constexpr uint16_t sprmPDxaWidth = 0x841A;
constexpr uint16_t sprmPDyaFromText = 0x842E;
constexpr uint16_t sprmPDxaFromText = 0x842F;
constexpr uint16_t sprmPDyaBefore = 0xA413;
constexpr uint16_t sprmPDyaAfter = 0xA414;
constexpr uint16_t sprmPIstdPermute = 0xC601;
constexpr uint16_t sprmPChgTabsPapx = 0xC60D;
constexpr uint16_t sprmPChgTabs = 0xC615;
constexpr uint16_t sprmPRuler = 0xC632;
constexpr uint16_t sprmPAnld = 0xC63E;
constexpr uint16_t sprmPPropRMark = 0xC63F;
constexpr uint16_t sprmPNumRM = 0xC645;

// Character.
constexpr uint16_t sprmCFRMarkDel = 0x0800;
constexpr uint16_t sprmCFRMark = 0x0801;
constexpr uint16_t sprmCFFldVanish = 0x0802;
constexpr uint16_t sprmCFData = 0x0806;
constexpr uint16_t sprmCFOle2 = 0x080A;
constexpr uint16_t sprmCFBold = 0x0835;
constexpr uint16_t sprmCFItalic = 0x0836;
constexpr uint16_t sprmCFStrike = 0x0837;
constexpr uint16_t sprmCFOutline = 0x0838;
constexpr uint16_t sprmCFShadow = 0x0839;
constexpr uint16_t sprmCFSmallCaps = 0x083A;
constexpr uint16_t sprmCFCaps = 0x083B;
constexpr uint16_t sprmCFVanish = 0x083C;
constexpr uint16_t sprmCFImprint = 0x0854;
constexpr uint16_t sprmCFSpec = 0x0855;
constexpr uint16_t sprmCFObj = 0x0856;
constexpr uint16_t sprmCFEmboss = 0x0858;
constexpr uint16_t sprmCFBiDi = 0x085A;
constexpr uint16_t sprmCFDiacColor = 0x085B;
constexpr uint16_t sprmCFBoldBi = 0x085C;
constexpr uint16_t sprmCFItalicBi = 0x085D;
constexpr uint16_t sprmCFUsePgsuSettings = 0x0868;
constexpr uint16_t sprmCSfxText = 0x2859;
constexpr uint16_t sprmCIdctHint = 0x286F;
constexpr uint16_t sprmCHighlight = 0x2A0C;
constexpr uint16_t sprmCFFtcAsciSymb = 0x2A10;
constexpr uint16_t sprmCDefault = 0x2A32;
constexpr uint16_t sprmCPlain = 0x2A33;
constexpr uint16_t sprmCKcd = 0x2A34;
constexpr uint16_t sprmCKul = 0x2A3E;
constexpr uint16_t sprmCIco = 0x2A42;
constexpr uint16_t sprmCHpsInc = 0x2A44;
constexpr uint16_t sprmCHpsPosAdj = 0x2A46;
constexpr uint16_t sprmCIss = 0x2A48;
constexpr uint16_t sprmCFDStrike = 0x2A53;
constexpr uint16_t sprmCIbstRMark = 0x4804;
constexpr uint16_t sprmCIdslRMark = 0x4807;
constexpr uint16_t sprmCIdCharType = 0x480B;
constexpr uint16_t sprmCHpsPos = 0x4845;
constexpr uint16_t sprmCHpsKern = 0x484B;
constexpr uint16_t sprmCYsri = 0x484E;
constexpr uint16_t sprmCCharScale = 0x4852;
constexpr uint16_t sprmCLidBi = 0x485F;
constexpr uint16_t sprmCIbstRMarkDel = 0x4863;
constexpr uint16_t sprmCShd = 0x4866;
constexpr uint16_t sprmCIdslRMarkDel = 0x4867;
constexpr uint16_t sprmCCpg = 0x486B;
constexpr uint16_t sprmCRgLid0 = 0x486D;
constexpr uint16_t sprmCRgLid1 = 0x486E;
constexpr uint16_t sprmCIstd = 0x4A30;
constexpr uint16_t sprmCFtcDefault = 0x4A3D;
constexpr uint16_t sprmCFtc = 0x483D;  // Word 6 and 95: the run's font (one-byte code 93)
constexpr uint16_t sprmCLid = 0x4A41;
constexpr uint16_t sprmCHps = 0x4A43;
constexpr uint16_t sprmCHpsMul = 0x4A4D;
constexpr uint16_t sprmCRgFtc0 = 0x4A4F;
constexpr uint16_t sprmCRgFtc1 = 0x4A50;
constexpr uint16_t sprmCRgFtc2 = 0x4A51;
constexpr uint16_t sprmCFtcBi = 0x4A5E;
constexpr uint16_t sprmCIcoBi = 0x4A60;
constexpr uint16_t sprmCHpsBi = 0x4A61;
constexpr uint16_t sprmCDttmRMark = 0x6805;
constexpr uint16_t sprmCObjLocation = 0x680E;
constexpr uint16_t sprmCDttmRMarkDel = 0x6864;
constexpr uint16_t sprmCBrc = 0x6865;
constexpr uint16_t sprmCPicLocation = 0x6A03;
constexpr uint16_t sprmCSymbol = 0x6A09;
constexpr uint16_t sprmCDxaSpace = 0x8840;
constexpr uint16_t sprmCIstdPermute = 0xCA31;
constexpr uint16_t sprmCMajority = 0xCA47;
constexpr uint16_t sprmCHpsNew50 = 0xCA49;
constexpr uint16_t sprmCHpsInc1 = 0xCA4A;
constexpr uint16_t sprmCMajority50 = 0xCA4C;
constexpr uint16_t sprmCPropRMark = 0xCA57;
constexpr uint16_t sprmCDispFldRMark = 0xCA62;
constexpr uint16_t sprmCChs = 0xEA08;
constexpr uint16_t sprmCSizePos = 0xEA3F;

// Section.
constexpr uint16_t sprmScnsPgn = 0x3000;
constexpr uint16_t sprmSiHeadingPgn = 0x3001;
constexpr uint16_t sprmSFEvenlySpaced = 0x3005;
constexpr uint16_t sprmSFProtected = 0x3006;
constexpr uint16_t sprmSBkc = 0x3009;
constexpr uint16_t sprmSFTitlePage = 0x300A;
constexpr uint16_t sprmSFAutoPgn = 0x300D;
constexpr uint16_t sprmSNfcPgn = 0x300E;
constexpr uint16_t sprmSFPgnRestart = 0x3011;
constexpr uint16_t sprmSFEndnote = 0x3012;
constexpr uint16_t sprmSLnc = 0x3013;
constexpr uint16_t sprmSGprfIhdt = 0x3014;
constexpr uint16_t sprmSLBetween = 0x3019;
constexpr uint16_t sprmSVjc = 0x301A;
constexpr uint16_t sprmSBOrientation = 0x301D;
constexpr uint16_t sprmSBCustomize = 0x301E;
constexpr uint16_t sprmSFBiDi = 0x3228;
constexpr uint16_t sprmSFFacingCol = 0x3229;
constexpr uint16_t sprmSFRTLGutter = 0x322A;
constexpr uint16_t sprmSDmBinFirst = 0x5007;
constexpr uint16_t sprmSDmBinOther = 0x5008;
constexpr uint16_t sprmSCcolumns = 0x500B;
constexpr uint16_t sprmSNLnnMod = 0x5015;
constexpr uint16_t sprmSLnnMin = 0x501B;
constexpr uint16_t sprmSPgnStart = 0x501C;
constexpr uint16_t sprmSDmPaperReq = 0x5026;
constexpr uint16_t sprmSClm = 0x5032;
constexpr uint16_t sprmSTextFlow = 0x5033;
constexpr uint16_t sprmSPgbProp = 0x522F;
constexpr uint16_t sprmSBrcTop = 0x702B;
constexpr uint16_t sprmSBrcLeft = 0x702C;
constexpr uint16_t sprmSBrcBottom = 0x702D;
constexpr uint16_t sprmSBrcRight = 0x702E;
constexpr uint16_t sprmSDxtCharSpace = 0x7030;
constexpr uint16_t sprmSDxaColumns = 0x900C;
constexpr uint16_t sprmSDxaLnn = 0x9016;
constexpr uint16_t sprmSDyaTop = 0x9023;
constexpr uint16_t sprmSDyaBottom = 0x9024;
constexpr uint16_t sprmSDyaLinePitch = 0x9031;
constexpr uint16_t sprmSDxaPgn = 0xB00F;
constexpr uint16_t sprmSDyaPgn = 0xB010;
constexpr uint16_t sprmSDyaHdrTop = 0xB017;
constexpr uint16_t sprmSDyaHdrBottom = 0xB018;
constexpr uint16_t sprmSXaPage = 0xB01F;
constexpr uint16_t sprmSYaPage = 0xB020;
constexpr uint16_t sprmSDxaLeft = 0xB021;
constexpr uint16_t sprmSDxaRight = 0xB022;
constexpr uint16_t sprmSDzaGutter = 0xB025;
constexpr uint16_t sprmSOlstAnm = 0xD202;
constexpr uint16_t sprmSPropRMark = 0xD227;
constexpr uint16_t sprmSDxaColWidth = 0xF203;
constexpr uint16_t sprmSDxaColSpacing = 0xF204;

// Table row.
constexpr uint16_t sprmTFCantSplit = 0x3403;
constexpr uint16_t sprmTTableHeader = 0x3404;
constexpr uint16_t sprmTJc = 0x5400;
constexpr uint16_t sprmTFBiDi = 0x560B;
constexpr uint16_t sprmTDelete = 0x5622;
constexpr uint16_t sprmTMerge = 0x5624;
constexpr uint16_t sprmTSplit = 0x5625;
constexpr uint16_t sprmTTlp = 0x740A;
constexpr uint16_t sprmTHTMLProps = 0x740C;
constexpr uint16_t sprmTInsert = 0x7621;
constexpr uint16_t sprmTDxaCol = 0x7623;
constexpr uint16_t sprmTSetShd = 0x7627;
constexpr uint16_t sprmTSetShdOdd = 0x7628;
constexpr uint16_t sprmTTextFlow = 0x7629;
constexpr uint16_t sprmTDyaRowHeight = 0x9407;
constexpr uint16_t sprmTDxaLeft = 0x9601;
constexpr uint16_t sprmTDxaGapHalf = 0x9602;
constexpr uint16_t sprmTUndocumented1 = 0xD400;  // a count byte and a U16; Word 6 code 204
constexpr uint16_t sprmTTableBorders = 0xD605;
constexpr uint16_t sprmTDefTable10 = 0xD606;
constexpr uint16_t sprmTDefTable = 0xD608;
constexpr uint16_t sprmTDefTableShd = 0xD609;
constexpr uint16_t sprmTSetBrc = 0xD620;
constexpr uint16_t sprmTSetBrc10 = 0xD626;
constexpr uint16_t sprmTDiagLine = 0xD62A;
constexpr uint16_t sprmTVertMerge = 0xD62B;
constexpr uint16_t sprmTVertAlign = 0xD62C;

struct Sprm {
    uint16_t ispmd : 9 = 0;  // operation within the class
    uint16_t fSpec : 1 = 0;  // needs special handling
    uint16_t sgc : 3 = 0;    // 1 paragraph, 2 character, 3 picture, 4 section, 5 table
    uint16_t spra : 3 = 0;   // operand size class
};

// Operand length of a size class: 1, 1, 2, 4, 2, 2, -1 (variable), 3; -2 and an error above 7.
int ozSprmLen(unsigned spra);
void ozGetSprmFromU16(Sprm* sprm, uint16_t code);
Sprm ozGetSprmFromU16(uint16_t code);
void ozInitSprm(Sprm* sprm);
// Word 97 code of a one-byte Word 6 code; 0 when the Word 6 code is unknown.
uint16_t ozGetrgsprmWord6(uint8_t code);
// Word 97 code of a piece modifier's 7-bit isprm; 0 (with an error) above 127.
uint16_t ozGetrgsprmPrm(uint16_t isprm);

namespace oz {
// Bytes the operand of `code` takes at the cursor (which stands on the
// operand), without moving it: the one length rule of the dispatcher and of
// ozEatSprm. ver 7 selects the Word 97 forms; other versions the Word 6 forms
// (two-byte borders, the five-byte picture location). Code 0 takes 0 bytes.
// -1 when the length cannot be known from the bytes there (a count that is
// missing); the result may exceed what remains.
long sprmOperandLength(int ver, uint16_t code, const ByteCursor& cur);
}  // namespace oz

namespace oz {

// How a grpprl writes its codes: two bytes (Word 97 grpprls, and Word 6 style
// grpprls once widened), or one byte that rgsprmWord6 maps to the Word 97
// code (Word 6 and 95 exceptions; an unknown byte becomes code 0, which
// takes no operand).
enum class SprmCodeWidth { Two, One };

// Takes the next sprm of a grpprl from the cursor: its Word 97 code and a
// cursor over exactly its operand. This is the one end rule of every grpprl:
// a code that does not fit in what is left ends the grpprl quietly (a padding
// byte); an operand whose length cannot be known or that does not fit ends it
// with one warning. `ver` selects the operand forms (see sprmOperandLength).
// False, with the cursor at the end, when no further sprm is there.
bool takeSprm(int ver, SprmCodeWidth width, ByteCursor& grpprl, uint16_t& code, ByteCursor& operand);

// Calls each(code, operand) for every sprm of the grpprl in order, where
// operand is a ByteCursor over exactly that sprm's operand bytes.
template <class Each>
void forEachSprm(int ver, SprmCodeWidth width, std::span<const uint8_t> grpprl, Each&& each) {
    ByteCursor cur(grpprl);
    uint16_t code = 0;
    ByteCursor operand;
    while (takeSprm(ver, width, cur, code, operand)) each(code, operand);
}

// The codes as version `ver` writes them: two bytes for 7, one byte otherwise.
template <class Each>
void forEachSprm(int ver, std::span<const uint8_t> grpprl, Each&& each) {
    forEachSprm(ver, ver == 7 ? SprmCodeWidth::Two : SprmCodeWidth::One, grpprl, each);
}

}  // namespace oz

// Moves the cursor past the operand of `code` without applying it and returns
// the number of bytes the cursor moved. An operand that does not fit moves
// the cursor to the end (one warning).
int ozEatSprm(uint16_t code, oz::ByteCursor& cur, int ver = 7);

// Applies one sprm whose operand starts at the cursor; moves the cursor past
// the operand (to the end when it does not fit). Null records are replaced by
// fresh defaults that do not outlive the call. `stsh` may be null (styles then
// count as defaults); `data` is the data stream for huge paragraph grpprls.
// Returns the fields of the code it was given.
Sprm ozApplySprmFromBucket(int ver, uint16_t code, PAP* pap, CHP* chp, SEP* sep, const STSH* stsh,
                           oz::ByteCursor& cur, ozStream* data);

namespace oz {
// The dispatcher with the nesting depth of huge paragraph grpprls (0 at the top).
Sprm applySprm(int ver, uint16_t code, PAP* pap, CHP* chp, SEP* sep, const STSH* stsh, ByteCursor& cur,
               ozStream* data, int hugeDepth);
}  // namespace oz

// Handlers of the sprms that need more than a store. Each gets a cursor over
// exactly its operand (the count byte included) and reads nothing beyond it;
// the dispatcher has already moved the grpprl's cursor past the operand.
void ozApplysprmPIstdPermute(PAP* pap, oz::ByteCursor& op);
void ozApplysprmPIncLvl(PAP* pap, oz::ByteCursor& op);
void ozApplysprmPChgTabsPapx(PAP* pap, oz::ByteCursor& op);
// With a null PAP only measures; returns the count byte (225 replaced by the
// length the lists give).
int ozApplysprmPChgTabs(PAP* pap, oz::ByteCursor& op);
void ozApplysprmPPc(PAP* pap, oz::ByteCursor& op);
void ozApplysprmPFrameTextFlow(PAP* pap, oz::ByteCursor& op);
void ozApplysprmPAnld(int ver, PAP* pap, oz::ByteCursor& op);
void ozApplysprmPPropRMark(PAP* pap, oz::ByteCursor& op);
void ozApplysprmPNumRM(PAP* pap, oz::ByteCursor& op);
// Applies the Word 97 grpprl stored in the data stream at the operand's
// offset; a huge grpprl inside a huge grpprl (depth > 0) is not followed.
void ozApplysprmPHugePapx(PAP* pap, oz::ByteCursor& op, ozStream* data, const STSH* stsh, int depth = 0);

void ozApplysprmCChs(CHP* chp, oz::ByteCursor& op);
void ozApplysprmCSymbol(int ver, CHP* chp, oz::ByteCursor& op);
void ozApplysprmCIstdPermute(CHP* chp, oz::ByteCursor& op);
void ozApplysprmCDefault(CHP* chp, oz::ByteCursor& op);
void ozApplysprmCPlain(CHP* chp, const STSH* stsh);
void ozApplysprmCSizePos(CHP* chp, oz::ByteCursor& op);
void ozApplysprmCHpsInc(CHP* chp, oz::ByteCursor& op);
void ozApplysprmCHpsPosAdj(CHP* chp, oz::ByteCursor& op);
// The embedded grpprl has two-byte codes in Word 97 and one-byte codes otherwise.
void ozApplysprmCMajority(int ver, CHP* chp, const STSH* stsh, oz::ByteCursor& op);
void ozApplysprmCMajority50(int ver, CHP* chp, const STSH* stsh, oz::ByteCursor& op);
void ozApplysprmCHpsInc1(CHP* chp, oz::ByteCursor& op);
void ozApplysprmCPropRMark(CHP* chp, oz::ByteCursor& op);
void ozApplysprmCDispFldRMark(CHP* chp, oz::ByteCursor& op);
void ozApplysprmSOlstAnm(int ver, SEP* sep, oz::ByteCursor& op);
void ozApplysprmSPropRMark(SEP* sep, oz::ByteCursor& op);

// The toggle rule on a single value: 0 and 1 give themselves, 0x80 gives
// `current`, 0x81 its opposite; anything else gives `current` and a warning.
// The dispatcher applies it with the style's value as `current`.
uint8_t ozToggle(uint8_t current, uint8_t operand);
