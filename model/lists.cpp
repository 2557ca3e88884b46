/*
 * Reads a document's list tables from the table stream into the parse state, and resolves a
 * paragraph's list membership to one level and one override. The list tables are the list headers
 * with their levels, the overrides (LFO), and the level overrides that follow them. readListTables
 * runs at the start of the walk and sizes per-override, per-level slots for numbering state;
 * releaseListTables frees everything. indexOf keeps a lookup index in step with the tables lazily,
 * so entries appended by resolveWord6 are indexed on the next lookup. Word 97 paragraphs resolve
 * through their ilfo and the level overrides; Word 6 paragraphs build or reuse a synthetic list
 * keyed by a checksum of their ANLD.
 */
#include "model/lists.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "model/oz.h"
#include "model/pap.h"
#include "storage/error.h"

// ---- Records ---------------------------------------------------------------

void ozInitLSTF(LSTF* lstf) {
    if (lstf) *lstf = LSTF{};
}

void ozGetLSTF(LSTF* lstf, oz::ByteCursor& cur) {
    ozInitLSTF(lstf);
    lstf->lsid = cur.s32();
    lstf->tplc = cur.s32();
    for (auto& istd : lstf->rgistd) istd = cur.u16();
    // Bit 0 is fSimpleList, bit 1 is fRestartHdn, and the six remaining bits are kept as
    // reserved1.
    uint8_t flags = cur.u8();
    lstf->fSimpleList = flags & 1;
    lstf->fRestartHdn = (flags >> 1) & 1;
    lstf->reserved1 = flags >> 2;
    lstf->reserved2 = cur.u8();
}

void ozInitLVLF(LVLF* lvlf) {
    if (lvlf) *lvlf = LVLF{};
}

// This does not clear the record first; ozGetLVL clears it before calling. For example, a flags
// byte of 0x0D gives jc 1, fLegal 1 and fNoRestart 1.
void ozGetLVLF(LVLF* lvlf, oz::ByteCursor& cur) {
    lvlf->iStartAt = cur.s32();
    lvlf->nfc = cur.u8();
    uint8_t flags = cur.u8();
    lvlf->jc = flags & 3;
    lvlf->fLegal = (flags >> 2) & 1;
    lvlf->fNoRestart = (flags >> 3) & 1;
    lvlf->fPrev = (flags >> 4) & 1;
    lvlf->fPrevSpace = (flags >> 5) & 1;
    lvlf->fWord6 = (flags >> 6) & 1;
    lvlf->reserved1 = flags >> 7;
    for (auto& b : lvlf->rgbxchNums) b = cur.u8();
    lvlf->ixchFollow = cur.u8();
    lvlf->dxaSpace = cur.s32();
    lvlf->dxaIndent = cur.s32();
    lvlf->cbGrpprlChpx = cur.u8();
    lvlf->cbGrpprlPapx = cur.u8();
    lvlf->reserved2 = cur.u16();
}

void ozCopyLVLF(LVLF* dest, const LVLF* src) {
    if (dest && src) *dest = *src;
}

void ozInitLVL(LVL* lvl) {
    if (lvl) *lvl = LVL{};
}

void ozGetLVL(LVL* lvl, oz::ByteCursor& cur) {
    ozInitLVL(lvl);
    ozGetLVLF(&lvl->lvlf, cur);
    // The paragraph grpprl comes first, although its count is the second.
    auto papx = cur.take(lvl->lvlf.cbGrpprlPapx);
    lvl->grpprlPapx.assign(papx.begin(), papx.end());
    auto chpx = cur.take(lvl->lvlf.cbGrpprlChpx);
    lvl->grpprlChpx.assign(chpx.begin(), chpx.end());
    // The number text is stored as xst[0] = its length, then the n units, then a terminating 0. A
    // text of 3 units therefore makes xst 5 long. A declared length is cut to what the cursor
    // still holds: with 4 bytes left, a length of 10 becomes 2. A length of 0 leaves xst empty,
    // which lvlHasNumberText reads as no number text.
    size_t n = cur.u16();
    if (n > cur.remaining() / 2) {
        ozWarning("list level: a number text of %zu characters runs past its table, cut\n", n);
        n = cur.remaining() / 2;
    }
    if (n == 0) return;
    lvl->xst.resize(n + 2);
    lvl->xst[0] = static_cast<uint16_t>(n);
    for (size_t i = 1; i <= n; ++i) lvl->xst[i] = cur.u16();
    lvl->xst[n + 1] = 0;
}

void ozCopyLVL(LVL* dest, const LVL* src) {
    // The self-copy check matters because dest's buffers are freed before the assignment; without
    // it, copying a level onto itself would copy from freed buffers.
    if (!dest || !src || dest == src) return;
    ozReleaseLVL(dest);
    ozInitLVL(dest);
    *dest = *src;
}

void ozReleaseLVL(LVL* lvl) {
    if (!lvl) return;
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<uint8_t>().swap(lvl->grpprlPapx);
    std::vector<uint8_t>().swap(lvl->grpprlChpx);
    std::vector<uint16_t>().swap(lvl->xst);
}

void ozInitLST(LST* lst) {
    if (!lst) return;
    *lst = LST{};
    // Every level starts as a default LVL with a start number of 1.
    lst->levels.resize(kListLevels);
    lst->startNumbers.assign(kListLevels, 1);
}

void ozInitLFO(LFO* lfo) {
    if (lfo) *lfo = LFO{};
}

void ozGetLFO(LFO* lfo, oz::ByteCursor& cur) {
    ozInitLFO(lfo);
    lfo->lsid = cur.s32();
    lfo->reserved1 = cur.s32();
    lfo->reserved2 = cur.s32();
    lfo->clfolvl = cur.u8();
    for (auto& b : lfo->reserved3) b = cur.u8();
}

void ozInitLFOLVL(LFOLVL* lfolvl) {
    if (lfolvl) *lfolvl = LFOLVL{};
}

int ozInvalidLFOLVL(const LFOLVL* lfolvl) {
    // Only an all-ones start value is treated as invalid. Every call that finds one warns.
    if (static_cast<uint32_t>(lfolvl->iStartAt) != 0xFFFFFFFFu) return 0;
    ozWarning("invalid list entry, trucking along happily anyway\n");
    return 1;
}

void ozGetLFOLVL(LFOLVL* lfolvl, oz::ByteCursor& cur) {
    ozInitLFOLVL(lfolvl);
    lfolvl->iStartAt = cur.s32();
    while (ozInvalidLFOLVL(lfolvl) && cur.remaining() > 0) lfolvl->iStartAt = cur.s32();
    uint8_t flags = cur.u8();
    lfolvl->ilvl = flags & 0xF;
    lfolvl->fStartAt = (flags >> 4) & 1;
    lfolvl->fFormatting = (flags >> 5) & 1;
    lfolvl->reserved1 = flags >> 6;
    for (auto& b : lfolvl->reserved2) b = cur.u8();
}

bool oz::lvlHasNumberText(const LVL& lvl) { return !lvl.xst.empty(); }

bool oz::lvlIsOrdered(const LVL& lvl) {
    if (lvl.xst.empty()) return false;
    // Levels built from an ANLD have no count element, so xst[0] is their first unit. It is the
    // placeholder 2 when the text before the number is empty, and levelFromANLD zeroes it for some
    // formats. The level counts as ordered exactly when that unit is at least 2.
    if (lvl.uncounted) return lvl.xst[0] >= 2;
    // A number alone ("1", no punctuation) is as much a number as "1.".
    constexpr uint8_t kBullet = 23;
    if (lvl.lvlf.nfc == kBullet) return false;
    // The stored count is capped at the units actually present. The level is ordered when any of
    // those units is below kListLevels, the range in which number placeholders are stored.
    size_t n = std::min<size_t>(lvl.xst[0], lvl.xst.size() - 1);
    return std::any_of(lvl.xst.begin() + 1, lvl.xst.begin() + 1 + static_cast<std::ptrdiff_t>(n),
                       [](uint16_t u) { return u < kListLevels; });
}

// ---- Tables ----------------------------------------------------------------

namespace {

// Sizes a table's array; a request that cannot be met leaves it empty.
template <class T>
bool allocate(std::vector<T>& v, size_t n) {
    try {
        v.clear();
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        // On failure the vector is swapped with an empty one, so it ends with no elements and no
        // capacity.
        std::vector<T>().swap(v);
        ozError(("NO MEM 1, failed to alloc %zu bytes\n", n * sizeof(T)));
        return false;
    }
}

// The bytes from fc to the stream's end, when the table (fc, lcb) lies in
// the stream.
bool readFromTable(ozStream* s, uint32_t fc, uint32_t lcb, std::vector<uint8_t>& bytes, const char* what) {
    bytes.clear();
    uint64_t size = s ? oz::streamSize(s) : 0;
    // A table outside its stream is refused, with readTable's warning.
    if (!oz::fits(fc, lcb, size)) return oz::readTable(s, fc, lcb, bytes, what) && false;
    return oz::readTable(s, fc, size - fc, bytes, what);
}

}  // namespace

int ozGetLST(std::vector<LST>& lsts, uint16_t* count, uint32_t fc, uint32_t lcb, ozStream* s) {
    lsts.clear();
    *count = 0;
    if (lcb == 0) return 0;
    std::vector<uint8_t> bytes;
    if (!readFromTable(s, fc, lcb, bytes, "list table")) return 0;
    oz::ByteCursor cur(bytes);
    uint16_t declared = cur.u16();
    // Only the headers are checked against lcb: room is (lcb − 2) / cbLSTF. A larger declared
    // count is cut to room, with a warning.
    size_t room = lcb >= 2 ? (lcb - 2) / cbLSTF : 0;
    size_t n = std::min<size_t>(declared, room);
    if (n < declared) ozWarning("list table: %u lists announced, room for %zu\n", declared, n);
    if (n == 0) return 0;
    // An allocation failure is the only case that returns 1. Every other early return leaves count
    // at 0 and the vector empty.
    if (!allocate(lsts, n)) return 1;
    for (auto& lst : lsts) {
        ozGetLSTF(&lst.lstf, cur);
        // A simple list gets one level and any other list gets kListLevels, and the level loop
        // reads that many records per list.
        size_t levels = lst.lstf.fSimpleList ? 1 : kListLevels;
        lst.levels.resize(levels);
        lst.startNumbers.assign(levels, 1);
    }
    // The levels follow the headers, list by list; what the stream lacks
    // stays a default level.
    cur.seek(2 + n * cbLSTF);
    bool cut = false;
    for (auto& lst : lsts) {
        for (size_t k = 0; k < lst.levels.size(); ++k) {
            if (cur.remaining() == 0) {
                cut = true;
                break;
            }
            ozGetLVL(&lst.levels[k], cur);
            // Each level's start number is copied from its own iStartAt. Levels left unread
            // because the bytes ran out keep the 1 set above.
            lst.startNumbers[k] = static_cast<uint32_t>(lst.levels[k].lvlf.iStartAt);
        }
    }
    if (cut) ozWarning("list table: the list levels run past the end of the table stream\n");
    *count = static_cast<uint16_t>(n);
    return 0;
}

const LST* ozSearchLST(int32_t lsid, const std::vector<LST>& lsts, uint16_t count) {
    // The search is linear and returns the first list with the identifier. It looks only at
    // entries that both the count and the vector cover.
    size_t n = std::min<size_t>(count, lsts.size());
    for (size_t i = 0; i < n; ++i)
        if (lsts[i].lstf.lsid == lsid) return &lsts[i];
    ozWarning("Couldn't find list id %x\n", static_cast<unsigned>(lsid));
    return nullptr;
}

void ozReleaseLST(std::vector<LST>& lsts, uint16_t /*count*/) {
    for (auto& lst : lsts)
        for (auto& lvl : lst.levels) ozReleaseLVL(&lvl);
    std::vector<LST>().swap(lsts);
}

namespace {

// The LFOs of an override table held in `cur` (at its start).
uint32_t readLFOs(std::vector<LFO>& lfos, oz::ByteCursor& cur, uint32_t lcb) {
    lfos.clear();
    uint32_t declared = cur.u32();
    // The count kept is the smallest of the declared count, the room that lcb leaves after the
    // 4-byte count, and kMaxLFOs. An allocation failure returns 0.
    size_t room = lcb >= 4 ? (lcb - 4) / cbLFO : 0;
    size_t n = std::min<size_t>({declared, room, kMaxLFOs});
    if (n < declared) ozWarning("list override table: %u overrides announced, %zu kept\n", declared, n);
    if (n == 0 || !allocate(lfos, n)) return 0;
    for (auto& lfo : lfos) ozGetLFO(&lfo, cur);
    return static_cast<uint32_t>(n);
}

}  // namespace

int ozGetLFO_PLF(std::vector<LFO>& lfos, uint32_t* count, uint32_t fc, uint32_t lcb, ozStream* s) {
    lfos.clear();
    *count = 0;
    if (lcb == 0) return 0;
    std::vector<uint8_t> bytes;
    if (!oz::readTable(s, fc, lcb, bytes, "list override table")) return 0;
    oz::ByteCursor cur(bytes);
    *count = readLFOs(lfos, cur, lcb);
    return 0;
}

int ozGetLFO_records(std::vector<LFO>& lfos, std::vector<LFOLVL>& lfoLevels, std::vector<LVL>& lfoLevelLvls,
                     uint32_t* lfoCount, uint32_t* lfoLevelCount, uint32_t fc, uint32_t lcb, ozStream* s) {
    lfos.clear();
    lfoLevels.clear();
    lfoLevelLvls.clear();
    *lfoCount = 0;
    *lfoLevelCount = 0;
    if (lcb == 0) return 0;
    std::vector<uint8_t> bytes;
    if (!oz::readTable(s, fc, lcb, bytes, "list override table")) return 0;
    oz::ByteCursor cur(bytes);
    *lfoCount = readLFOs(lfos, cur, lcb);
    // The level counts are summed in 64 bits; this sum is how many level overrides the overrides
    // announce.
    uint64_t announced = 0;
    for (const auto& lfo : lfos) announced += lfo.clfolvl;
    if (announced == 0) return 0;
    // An override takes at least its 8 bytes: those the table has no room
    // for are not there.
    size_t n = static_cast<size_t>(std::min<uint64_t>(announced, cur.remaining() / cbLFOLVL));
    // If either allocation fails, both vectors are emptied and the level count stays 0, but the
    // overrides already read are kept.
    if (!allocate(lfoLevels, n) || !allocate(lfoLevelLvls, n)) {
        lfoLevels.clear();
        lfoLevelLvls.clear();
        return 0;
    }
    size_t got = 0;
    // Each level override takes an LVL of its own only when fFormatting is set, so lfoLevelLvls[i]
    // pairs with lfoLevels[i] and stays a default level otherwise. Both vectors are then cut to
    // the number actually read.
    for (; got < n && cur.remaining() > 0; ++got) {
        ozGetLFOLVL(&lfoLevels[got], cur);
        if (lfoLevels[got].fFormatting) ozGetLVL(&lfoLevelLvls[got], cur);
    }
    if (got < announced)
        ozWarning("LFOLVL off the end of the file, continuing anyway (%llu of %llu level overrides missing)\n",
                  static_cast<unsigned long long>(announced - got), static_cast<unsigned long long>(announced));
    lfoLevels.resize(got);
    lfoLevelLvls.resize(got);
    *lfoLevelCount = static_cast<uint32_t>(got);
    return 0;
}

int ozReleaseLFO_records(std::vector<LFO>& lfos, std::vector<LFOLVL>& lfoLevels, std::vector<LVL>& lfoLevelLvls,
                         uint32_t /*lfoLevelCount*/) {
    std::vector<LFO>().swap(lfos);
    std::vector<LFOLVL>().swap(lfoLevels);
    for (auto& lvl : lfoLevelLvls) ozReleaseLVL(&lvl);
    std::vector<LVL>().swap(lfoLevelLvls);
    return 0;
}

// ---- List entries ----------------------------------------------------------

int ozIsListEntry(const PAP* pap, int version) {
    if (!pap) return 0;
    // A Word 97 paragraph is in a list when its ilfo is non-zero; an older paragraph is in a list
    // when its nLvlAnm is non-zero.
    if (version == FORMAT_WORD8) return pap->ilfo != 0;
    return pap->nLvlAnm != 0;
}

namespace {

// Brings the index up to the tables: what was added since is indexed; tables
// that shrank (released, or replaced) are indexed afresh.
oz::ListIndex& indexOf(ozParseState* ps) {
    oz::ListIndex& x = ps->listIndex;
    size_t lsts = std::min<size_t>(ps->lstCount, ps->lsts.size());
    size_t lfos = std::min<size_t>(ps->lfoCount, ps->lfos.size());
    // x.lsts and x.lfos count the entries already indexed. If a table now holds fewer entries than
    // that, it was released or replaced, and the index starts over.
    if (x.lsts > lsts || x.lfos > lfos) x = oz::ListIndex{};
    for (; x.lsts < lsts; ++x.lsts) x.lstByLsid.emplace(ps->lsts[x.lsts].lstf.lsid, static_cast<uint32_t>(x.lsts));
    for (; x.lfos < lfos; ++x.lfos) {
        x.lfoByLsid.emplace(ps->lfos[x.lfos].lsid, static_cast<uint32_t>(x.lfos));
        // firstLevel[i] is where override i's level overrides begin in lfoLevels, a running sum of
        // clfolvl. With clfolvl 2, 0, 3 it is 0, 2, 2.
        x.firstLevel.push_back(x.lfos ? x.firstLevel[x.lfos - 1] + ps->lfos[x.lfos - 1].clfolvl : 0);
    }
    return x;
}

// The first list with this identifier, as ozSearchLST finds it.
const LST* findList(ozParseState* ps, int32_t lsid) {
    const oz::ListIndex& x = indexOf(ps);
    auto it = x.lstByLsid.find(lsid);
    if (it != x.lstByLsid.end()) return &ps->lsts[it->second];
    ozWarning("Couldn't find list id %x\n", static_cast<unsigned>(lsid));
    return nullptr;
}

// A list's level `ilvl`; a simple list has only its first.
const LVL& listLevel(const LST& lst, unsigned ilvl) {
    // A simple list, or a level index past the list's levels, falls back to the first level.
    return lst.lstf.fSimpleList || ilvl >= lst.levels.size() ? lst.levels.front() : lst.levels[ilvl];
}

bool usableList(const LST* lst) { return lst && !lst->levels.empty(); }

int resolveWord97(ozParseState* ps, LVL* outLevel, LFO* outLfo, PAP* pap) {
    if (pap->ilfo == 0) return 0;
    uint32_t ilfo = static_cast<uint32_t>(pap->ilfo);
    // ilfo is 1-based and is checked against both the count and the vector, so ilfo − 1 indexes a
    // real override.
    if (ilfo > ps->lfoCount || ilfo > ps->lfos.size()) {
        ozWarning("ilfo no %d, is greater than the number of existing lfo's (%u)\n", pap->ilfo, ps->lfoCount);
        return 1;
    }
    if (pap->ilvl >= kListLevels) {
        ozWarning("list level %u of ilfo %d does not exist, list entry refused\n", pap->ilvl, pap->ilfo);
        return 1;
    }
    const LFO lfo = ps->lfos[ilfo - 1];
    *outLfo = lfo;
    const size_t base = indexOf(ps).firstLevel[ilfo - 1];
    const LST* lst = nullptr;
    bool searched = false;
    size_t overrides = std::min(ps->lfoLevels.size(), ps->lfoLevelLvls.size());
    // Only this override's own level overrides are scanned, and only those for the paragraph's
    // level that set a flag. If several match, the last one decides the level.
    for (size_t k = 0; k < lfo.clfolvl && base + k < overrides; ++k) {
        const LFOLVL& o = ps->lfoLevels[base + k];
        if (o.ilvl != pap->ilvl) continue;
        if (!o.fStartAt && !o.fFormatting) continue;
        lst = findList(ps, lfo.lsid);
        searched = true;
        // With both flags set, the override's level is used whole. With only fStartAt, the list's
        // level is used with the override's start number. With only fFormatting, the override's
        // level is used with the list's start number. The last two need the list, so without it
        // nothing is copied.
        if (o.fStartAt && o.fFormatting) {
            ozCopyLVL(outLevel, &ps->lfoLevelLvls[base + k]);
        } else if (!usableList(lst)) {
            // The start or the format alone cannot be completed without the list.
        } else if (o.fStartAt) {
            ozCopyLVL(outLevel, &listLevel(*lst, pap->ilvl));
            outLevel->lvlf.iStartAt = o.iStartAt;
        } else {
            ozCopyLVL(outLevel, &ps->lfoLevelLvls[base + k]);
            outLevel->lvlf.iStartAt = listLevel(*lst, pap->ilvl).lvlf.iStartAt;
        }
    }
    // When no override applied, or the list could not be found while they were scanned, the list
    // is looked up again. Its own level is then used, so a missing list ends in the error below.
    if (searched && lst) return 0;
    lst = findList(ps, lfo.lsid);
    if (!usableList(lst)) {
        ozError(("No LST found for list\n"));
        return 1;
    }
    if (lst->lstf.fSimpleList && pap->ilvl != 0)
        ozWarning("Level %d requested from list with 1 level\n", pap->ilvl + 1);
    ozCopyLVL(outLevel, &listLevel(*lst, pap->ilvl));
    return 0;
}

// The level an ANLD describes. Its number text has no count element: the
// text before the number, a placeholder unit, the text after it, a 0.
void levelFromANLD(const ANLD& a, LVL* lvl) {
    ozInitLVL(lvl);
    LVLF& f = lvl->lvlf;
    f.iStartAt = a.iStartAt;
    f.nfc = a.nfc;
    f.jc = a.jc;
    f.fLegal = 0;
    f.fNoRestart = 0;
    f.fPrev = a.fPrev;
    f.fPrevSpace = a.fPrevSpace;
    f.fWord6 = 1;
    f.reserved1 = 0;
    f.rgbxchNums[0] = 0;
    f.ixchFollow = 2;
    f.dxaSpace = a.dxaSpace;
    f.dxaIndent = static_cast<int16_t>(a.dxaIndent);
    f.cbGrpprlChpx = 0;
    f.cbGrpprlPapx = 0;
    f.reserved2 = 0;
    // The counts come from the document: rgxch has 32 characters, and the
    // text after the number cannot end before the text before it.
    size_t before = std::min<size_t>(a.cxchTextBefore, a.rgxch.size());
    // cxchTextAfter is used as an end index into rgxch, kept between before and the array's size.
    // With before 1 and after 3, xst is rgxch[0], 2, rgxch[1], rgxch[2], 0.
    size_t after = std::clamp<size_t>(a.cxchTextAfter, before, a.rgxch.size());
    auto& xst = lvl->xst;
    xst.assign(a.rgxch.begin(), a.rgxch.begin() + static_cast<std::ptrdiff_t>(before));
    xst.push_back(2);
    xst.insert(xst.end(), a.rgxch.begin() + static_cast<std::ptrdiff_t>(before),
               a.rgxch.begin() + static_cast<std::ptrdiff_t>(after));
    xst.push_back(0);
    if (a.nfc > 5) xst[0] = 0;
    // Marks that xst has no count element; lvlIsOrdered reads such a level by its first unit.
    lvl->uncounted = true;
}

// Word 6 keeps its list kinds above 9 (10 numbered, 11 bulleted).
uint8_t foldLevel(uint8_t nLvlAnm) { return nLvlAnm > 9 ? static_cast<uint8_t>(nLvlAnm - 10) : nLvlAnm; }
// For example, nLvlAnm 12 folds to 2 and gives level 1, while 0, 1, 10 and 11 all give level 0.
unsigned levelOf(uint8_t nLvlAnm) { return nLvlAnm <= 1 ? 0u : nLvlAnm - 1u; }

// The number format of a deeper level of a Word 6 outline whose numbers are
// joined by dots: arabic and upper roman numbers go on as letters, roman
// numbers and arabic ones by level.
uint8_t word6OutlineFormat(unsigned ilvl, uint8_t nfc) {
    // Only formats 0 and 1 change, and levels 1 to 8 decide the new one. For example, level 2 with
    // format 1 becomes 0. Level 0 and levels from 9 up keep their format.
    if (nfc != 0 && nfc != 1) return nfc;
    switch (ilvl) {
        case 1: return nfc == 0 ? 4 : 3;
        case 2: return nfc == 0 ? 2 : 0;
        case 3: case 5: case 7: return 4;
        case 4: return 0;
        case 6: case 8: return 2;
        default: return nfc;
    }
}

int resolveWord6(ozParseState* ps, LVL* outLevel, LFO* outLfo, PAP* pap) {
    levelFromANLD(pap->anld, outLevel);
    // The ANLD checksum stands in as the list identifier, so paragraphs with the same ANLD share
    // one synthetic list and override. outLevel is filled from the ANLD before either branch.
    const auto key = static_cast<int32_t>(ozCheckSumANLD(pap->anld));
    const oz::ListIndex& index = indexOf(ps);
    const size_t known = index.lfos;
    if (auto found = index.lfoByLsid.find(key); found != index.lfoByLsid.end()) {
        const size_t i = found->second;
        uint8_t nLvlAnm = foldLevel(pap->nLvlAnm);
        unsigned ilvl = levelOf(nLvlAnm);
        // A level still above 9 loses another 10. For example, nLvlAnm 25 folds to 15, gives level
        // 14, and ends as level 4.
        if (ilvl > 9) ilvl -= 10;
        if (ilvl >= kListLevels) {
            ozWarning("auto-numbering level %u does not exist, list entry refused\n", ilvl);
            return 1;
        }
        // The paragraph is rewritten to name the found override (1-based), the folded nLvlAnm and
        // the level.
        pap->ilfo = static_cast<int16_t>(i + 1);
        pap->nLvlAnm = nLvlAnm;
        pap->ilvl = static_cast<uint8_t>(ilvl);
        *outLfo = ps->lfos[i];
        if (ilvl != 0 && pap->anld.fNumber1 == '.') outLevel->lvlf.nfc = word6OutlineFormat(ilvl, outLevel->lvlf.nfc);
        return 0;
    }
    // A new synthetic list, with one override naming it.
    uint8_t nLvlAnm = foldLevel(pap->nLvlAnm);
    unsigned ilvl = levelOf(nLvlAnm);
    if (ilvl >= kListLevels) {
        ozWarning("auto-numbering level %u does not exist, list entry refused\n", ilvl);
        return 1;
    }
    // lstCount is 16 bits, so no list can be added once it reaches UINT16_MAX.
    if (known >= kMaxLFOs || ps->lstCount == UINT16_MAX) {
        ozWarning("too many lists: auto-numbered paragraph left out of lists\n");
        return 1;
    }
    uint32_t m = static_cast<uint32_t>(known) + 1;
    // Each override owns kListLevels consecutive slots in listNumbers, listNumberFormats and
    // listLevels. The new override's block is therefore the last one.
    size_t entries = size_t{m} * kListLevels;
    try {
        ps->lfos.resize(m);
        ps->listNumbers.resize(entries, -1);
        ps->listNumberFormats.resize(entries, 0xFF);
        ps->listLevels.resize(entries);
        // Entries past the counted lists are dropped and one entry is appended, so the new list is
        // both the last entry and the last one counted.
        ps->lsts.resize(std::min<size_t>(ps->lstCount, ps->lsts.size()) + 1);
    } catch (const std::bad_alloc&) {
        ozError(("NO MEM 1, failed to grow the list tables\n"));
        return 1;
    }
    ps->lfoCount = m;
    pap->ilfo = static_cast<int16_t>(m);
    pap->nLvlAnm = nLvlAnm;
    pap->ilvl = static_cast<uint8_t>(ilvl);
    LST& lst = ps->lsts.back();
    ozInitLST(&lst);
    lst.lstf.lsid = key;
    // Only the paragraph's level takes the ANLD level; the list's other levels stay at the
    // defaults from ozInitLST.
    ozCopyLVL(&lst.levels[ilvl], outLevel);
    ps->lstCount = static_cast<uint16_t>(ps->lsts.size());
    LFO& lfo = ps->lfos[m - 1];
    ozInitLFO(&lfo);
    lfo.lsid = key;
    *outLfo = lfo;
    // The new override's slots are set explicitly, whatever resize left in them.
    for (size_t e = entries - kListLevels; e < entries; ++e) {
        ps->listNumbers[e] = -1;
        ps->listNumberFormats[e] = 0xFF;
        ozInitLVL(&ps->listLevels[e]);
        ozCopyLVL(&ps->listLevels[e], outLevel);
    }
    return 0;
}

}  // namespace

int ozGetListEntryInfo(int version, ozParseState* ps, LVL* outLevel, LFO* outLfo, PAP* pap) {
    if (!ps || !outLevel || !outLfo || !pap) return 1;
    if (pap->ilfo < 0) {
        // INT16_MIN has no positive int16 counterpart, so it is refused. Any other negative ilfo
        // is negated, for example −3 becomes 3.
        if (pap->ilfo == INT16_MIN) {
            ozWarning("ilfo %d cannot be normalized, list entry refused\n", pap->ilfo);
            return 1;
        }
        pap->ilfo = static_cast<int16_t>(-pap->ilfo);
        ozWarning("Insane negative ilfo value, normalizing to %d and hoping for the best\n", pap->ilfo);
    }
    // A Word 97 paragraph whose ilfo equals kWord6Ilfo is resolved from its ANLD, the same way as
    // a Word 6 paragraph.
    if (version == FORMAT_WORD8 && pap->ilfo != kWord6Ilfo) return resolveWord97(ps, outLevel, outLfo, pap);
    return resolveWord6(ps, outLevel, outLfo, pap);
}

// ---- The walk's list tables ------------------------------------------------

namespace oz {

void readListTables(ozParseState* ps, int /*version*/) {
    const FIB& f = ps->fib;
    // The index is cleared before the new tables are read, so no entry of an earlier document's
    // tables can match.
    ps->listIndex = ListIndex{};
    ozGetLST(ps->lsts, &ps->lstCount, f.fcPlcfLst, f.lcbPlcfLst, ps->tableStream);
    ozGetLFO_records(ps->lfos, ps->lfoLevels, ps->lfoLevelLvls, &ps->lfoCount, &ps->lfoLevelCount, f.fcPlfLfo,
                     f.lcbPlfLfo, ps->tableStream);
    ps->listNumbers.clear();
    ps->listNumberFormats.clear();
    ps->listLevels.clear();
    if (ps->lfoCount == 0) return;
    // There is one slot per override and level, with numbers starting at −1 and formats at 0xFF.
    // If any of the three allocations fails, all three are left empty.
    size_t entries = size_t{ps->lfoCount} * kListLevels;
    if (!allocate(ps->listNumbers, entries) || !allocate(ps->listNumberFormats, entries) ||
        !allocate(ps->listLevels, entries)) {
        ps->listNumbers.clear();
        ps->listNumberFormats.clear();
        ps->listLevels.clear();
        return;
    }
    std::fill(ps->listNumbers.begin(), ps->listNumbers.end(), -1);
    std::fill(ps->listNumberFormats.begin(), ps->listNumberFormats.end(), 0xFF);
}

void releaseListTables(ozParseState* ps) {
    std::vector<int32_t>().swap(ps->listNumbers);
    std::vector<uint8_t>().swap(ps->listNumberFormats);
    for (auto& lvl : ps->listLevels) ozReleaseLVL(&lvl);
    std::vector<LVL>().swap(ps->listLevels);
    ozReleaseLST(ps->lsts, ps->lstCount);
    // The counts are zeroed along with the vectors, and the index is reset, so indexOf cannot
    // reach entries that no longer exist.
    ps->lstCount = 0;
    ozReleaseLFO_records(ps->lfos, ps->lfoLevels, ps->lfoLevelLvls, ps->lfoLevelCount);
    ps->lfoCount = 0;
    ps->lfoLevelCount = 0;
    ps->listIndex = ListIndex{};
}

}  // namespace oz
