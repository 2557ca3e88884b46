// The style sheet: each style's exceptions as stored, and after reading the
// fully expanded properties every paragraph and run starts from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/chp.h"
#include "model/pap.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

constexpr uint16_t istdNil = 4095;
constexpr uint16_t istdNormalChar = 10;

struct STSHI {
    uint16_t cstd = 0;             // style slots
    uint16_t cbSTDBaseInFile = 0;  // 8 in Word 6/95, 10 in Word 97
    uint16_t fStdStylenamesWritten : 1 = 0;
    uint16_t fSpare : 15 = 0;
    uint16_t stiMaxWhenSaved = 0;
    uint16_t istdMaxFixedWhenSaved = 0;
    uint16_t nVerBuiltInNamesWhenSaved = 0;
    uint16_t rgftcStandardChpStsh[3] = {};
};

// A style's expanded exceptions, each held only when the style has it: a
// paragraph style's full PAP and CHP, a character style's merged CHPX. A
// style of another kind, or one never expanded, holds none (a full PAP is
// over 2 KB, and documents with thousands of styles exist).
struct UPE {
    std::unique_ptr<PAP> pap;
    std::unique_ptr<CHP> chp;
    std::unique_ptr<CHPX> chpx;
};

struct STD {
    uint16_t sti : 12 = 0;
    uint16_t fScratch : 1 = 0;
    uint16_t fInvalHeight : 1 = 0;
    uint16_t fHasUpe : 1 = 0;
    uint16_t fMassCopy : 1 = 0;
    uint16_t sgc : 4 = 0;  // 1 paragraph, 2 character
    uint16_t istdBase : 12 = istdNil;
    uint16_t cupx : 4 = 0;  // exceptions in the file
    uint16_t istdNext : 12 = 0;
    uint16_t bchUpe = 0;
    uint16_t fAutoRedef : 1 = 0;
    uint16_t fHidden : 1 = 0;
    std::vector<uint16_t> name;  // stored terminator included
    // Two exceptions for a paragraph style, one for a character style, none
    // for any other kind, whatever cupx says.
    std::vector<UPXF> grupxf;
    // Expanded exceptions, those of the style's kind once it is expanded.
    UPE grupe;
    bool expanded = false;  // set once ozGenerateStyle has built the UPEs
};

struct STSH {
    STSHI Stshi;
    std::vector<STD> std;  // cstd slots
    // Set when the sheet's styles are in the Word 6 form (one-byte codes in
    // the exceptions, Word 6 operand forms in the merged character grpprls).
    uint16_t word6 = 0;
};

constexpr int sgcPara = 1;
constexpr int sgcChp = 2;

void ozInitSTSHI(STSHI* stshi);
void ozGetSTSHI(STSHI* stshi, uint16_t cbStshi, oz::ByteCursor& cur);
void ozInitSTD(STD* std);
// Reads one STD from exactly its cbStd bytes. Returns 1 when its base is the
// Word 6 form (8 bytes or less), else 0.
int ozGetSTD(STD* std, uint16_t cbSTDBaseInFile, oz::ByteCursor& cur);
void ozReleaseSTD(STD* std);

// Reads the style sheet at (fcStshf, lcbStshf) of the table stream and
// expands every style.
void ozGetSTSH(STSH* stsh, uint32_t fcStshf, uint32_t lcbStshf, ozStream* table);
namespace oz {
// The same over the sheet's bytes already in memory.
void getSTSHFromBucket(STSH* stsh, std::span<const uint8_t> bytes);
}  // namespace oz
void ozReleaseSTSH(STSH* stsh);
void ozGenerateStyle(STSH* stsh, uint16_t istd, uint16_t word6);
