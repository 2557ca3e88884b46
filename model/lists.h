// Word 97 list tables: the list definitions (LST: a header and its levels)
// and the list overrides that paragraphs name (LFO with per-level LFOLVLs);
// and the resolution of a list paragraph into one concrete level, for Word
// 97 lists and for the inline auto-numbering (ANLD) of Word 6 and Word 95.
//
// The table readers take the document's bytes through oz::ByteCursor: every
// count is capped by the bytes that are really there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "storage/bytecursor.h"
#include "storage/support.h"

struct PAP;
struct ozParseState;

constexpr size_t cbLSTF = 28;
constexpr size_t cbLVLF = 28;
constexpr size_t cbLFO = 16;
constexpr size_t cbLFOLVL = 8;
// Levels of a list (a simple list has only the first).
constexpr int kListLevels = 9;
// A paragraph names its override by a signed 16-bit ilfo: no more can be named.
constexpr uint32_t kMaxLFOs = 32767;
// The ilfo of a Word 97 paragraph that carries Word 6 auto-numbering.
constexpr int16_t kWord6Ilfo = 2047;

// A list's header (28 bytes in the file).
struct LSTF {
    int32_t lsid = 0;  // the list's identifier
    int32_t tplc = 0;
    uint16_t rgistd[9] = {};  // the style of each level
    uint8_t fSimpleList : 1 = 0;  // one level only
    uint8_t fRestartHdn : 1 = 0;
    uint8_t reserved1 : 6 = 0;
    uint8_t reserved2 = 0;
};

// A level's fixed part (28 bytes in the file).
struct LVLF {
    int32_t iStartAt = 1;
    uint8_t nfc = 0;  // 0 arabic, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter, ...
    uint8_t jc : 2 = 0;
    uint8_t fLegal : 1 = 0;
    uint8_t fNoRestart : 1 = 0;
    uint8_t fPrev : 1 = 0;
    uint8_t fPrevSpace : 1 = 0;
    uint8_t fWord6 : 1 = 0;
    uint8_t reserved1 : 1 = 0;
    uint8_t rgbxchNums[9] = {};
    uint8_t ixchFollow = 0;
    int32_t dxaSpace = 0;
    int32_t dxaIndent = 0;
    uint8_t cbGrpprlChpx = 0;
    uint8_t cbGrpprlPapx = 0;
    uint16_t reserved2 = 0;
};

// One list level. `xst` is the number text as Word 97 keeps it: element 0
// the count n, then n UTF-16 units (a unit 0 to 8 stands for the current
// number of that level), then a 0; empty when n is 0. A level built from a
// Word 6 ANLD has no count element: its units begin at element 0, and
// `uncounted` is set.
struct LVL {
    LVLF lvlf;
    std::vector<uint8_t> grpprlPapx;
    std::vector<uint8_t> grpprlChpx;
    std::vector<uint16_t> xst;
    bool uncounted = false;
};

// A list definition: its header, its levels (1 when simple, else 9) and
// each level's start number as read.
struct LST {
    LSTF lstf;
    std::vector<LVL> levels;
    std::vector<uint32_t> startNumbers;
};

// A list override: the list it names and how many level overrides follow.
struct LFO {
    int32_t lsid = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    uint8_t clfolvl = 0;
    uint8_t reserved3[3] = {};
};

// One level override of an LFO.
struct LFOLVL {
    int32_t iStartAt = 0;
    uint8_t ilvl : 4 = 0;
    uint8_t fStartAt : 1 = 0;     // the override sets the start number
    uint8_t fFormatting : 1 = 0;  // a whole LVL follows in the file
    uint8_t reserved1 : 2 = 0;
    uint8_t reserved2[3] = {};
};

namespace oz {
// What the resolution looks up for every list paragraph, kept beside the
// tables it indexes: the first list and the first override of each
// identifier, and where each override's level overrides begin. It follows
// the tables as Word 6 numbering adds to them.
struct ListIndex {
    std::unordered_map<int32_t, uint32_t> lstByLsid;
    std::unordered_map<int32_t, uint32_t> lfoByLsid;
    std::vector<size_t> firstLevel;  // per LFO
    size_t lsts = 0, lfos = 0;       // how many of each are indexed
};
}  // namespace oz

// ---- Records -------------------------------------------------------------

void ozInitLSTF(LSTF* lstf);
void ozGetLSTF(LSTF* lstf, oz::ByteCursor& cur);
void ozInitLVLF(LVLF* lvlf);
void ozGetLVLF(LVLF* lvlf, oz::ByteCursor& cur);
void ozCopyLVLF(LVLF* dest, const LVLF* src);
void ozInitLVL(LVL* lvl);
// The LVLF, then its paragraph grpprl, its character grpprl and the number
// text, each cut to the bytes the cursor still has.
void ozGetLVL(LVL* lvl, oz::ByteCursor& cur);
void ozCopyLVL(LVL* dest, const LVL* src);
void ozReleaseLVL(LVL* lvl);
void ozInitLST(LST* lst);
void ozInitLFO(LFO* lfo);
void ozGetLFO(LFO* lfo, oz::ByteCursor& cur);
void ozInitLFOLVL(LFOLVL* lfolvl);
// Skips the 0xFFFFFFFF words that may stand before an override (one warning
// each), then reads it.
void ozGetLFOLVL(LFOLVL* lfolvl, oz::ByteCursor& cur);
// 1 (with a warning) when the override's first word is 0xFFFFFFFF.
int ozInvalidLFOLVL(const LFOLVL* lfolvl);

namespace oz {
// True when the level has a number text at all.
bool lvlHasNumberText(const LVL& lvl);
// True when the level is numbered rather than bulleted: a Word 97 number
// text shows a number (holds a level's number) in a format other than the
// bullet; a Word 6 one is numbered unless its format is above 5, which sets
// its first element to 0.
bool lvlIsOrdered(const LVL& lvl);
}  // namespace oz

// ---- Tables --------------------------------------------------------------

// The list table at (fc, lcb): a count, the headers, then the levels of
// every list, list by list. lcb covers the count and the headers; the levels
// follow them up to the stream's end. 0, or 1 when the table cannot be held.
int ozGetLST(std::vector<LST>& lsts, uint16_t* count, uint32_t fc, uint32_t lcb, ozStream* s);
// The first list with this identifier, or none with a warning.
const LST* ozSearchLST(int32_t lsid, const std::vector<LST>& lsts, uint16_t count);
void ozReleaseLST(std::vector<LST>& lsts, uint16_t count);

// The LFOs of the override table at (fc, lcb), without their overrides.
int ozGetLFO_PLF(std::vector<LFO>& lfos, uint32_t* count, uint32_t fc, uint32_t lcb, ozStream* s);
// The whole override table: the LFOs, then all their level overrides in file
// order, each with the LVL that follows it when fFormatting is set (a
// default LVL otherwise). Everything lies inside lcb.
int ozGetLFO_records(std::vector<LFO>& lfos, std::vector<LFOLVL>& lfoLevels, std::vector<LVL>& lfoLevelLvls,
                     uint32_t* lfoCount, uint32_t* lfoLevelCount, uint32_t fc, uint32_t lcb, ozStream* s);
int ozReleaseLFO_records(std::vector<LFO>& lfos, std::vector<LFOLVL>& lfoLevels, std::vector<LVL>& lfoLevelLvls,
                         uint32_t lfoLevelCount);

// ---- List entries ----------------------------------------------------------

// 1 when the paragraph belongs to a list: a Word 97 paragraph (version 7)
// names an override, an older one has an auto-numbering level.
int ozIsListEntry(const PAP* pap, int version);
// Resolves the paragraph's list level into `outLevel` (an initialised level;
// it is replaced) and a copy of its override into `outLfo`. Word 6 numbering
// is filed under a synthetic list and override keyed by the ANLD's checksum,
// which this adds to the parse state's tables and per-override arrays, and
// the PAP's ilfo, ilvl and nLvlAnm are rewritten to name it. 0 when resolved,
// 1 when the paragraph cannot be resolved (reported).
int ozGetListEntryInfo(int version, ozParseState* ps, LVL* outLevel, LFO* outLfo, PAP* pap);

namespace oz {
// The walk's set-up of lists: both tables, and the per-override arrays of
// running numbers, formats and levels (9 entries per LFO).
void readListTables(ozParseState* ps, int version);
// Frees what readListTables and the resolution made.
void releaseListTables(ozParseState* ps);
}  // namespace oz
