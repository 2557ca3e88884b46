// Sprms: the property modifiers of paragraphs, runs, sections and table rows
// (a 16-bit code and an operand), the operand-length rule, the tables that map
// older codes to Word 97 codes, and the one entry that applies a sprm.
//
// Every grpprl loop reads through an oz::ByteCursor over exactly the grpprl:
//
//     oz::ByteCursor cur(grpprl);
//     while (cur.remaining() >= 2) {                 // Word 6: >= 1, code = ozGetrgsprmWord6(cur.u8())
//         uint16_t code = cur.u16();
//         ozApplySprmFromBucket(7, code, pap, chp, sep, stsh, cur, data);
//     }
//
// The dispatcher moves the cursor past the operand. An operand that does not
// fit in what is left of the grpprl is not applied: one warning, and the
// cursor goes to the end so the loop stops.
#pragma once

#include <cstdint>

#include "storage/bytecursor.h"
#include "storage/support.h"

struct PAP;
struct CHP;
struct SEP;
struct STSH;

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
