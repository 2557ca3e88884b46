// The list placeholders of the paragraph templates: they open and close
// ordered and unordered lists level by level around consecutive list
// paragraphs, wrap each entry, and give the entry's number and format.
//
// A paragraph's list level is resolved by the model (ozGetListEntryInfo);
// the running number of every level of every list override lives in the
// parse state's per-override arrays, entry (ilfo - 1) * 9 + level, and only
// entry.end advances it. Every index into those arrays is checked: they may
// be shorter than the override table when the document is damaged.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/expand.h"
#include "engine/text.h"
#include "model/lists.h"
#include "model/pap.h"
#include "storage/error.h"

namespace {

using Kind = oz::ListMarkup::Kind;

int versionOf(const ozParseState* ps) { return ozQuerySupported(&ps->fib, nullptr) & ~FORMAT_ENCRYPTED; }

// The entry of (ilfo, level) in the per-override arrays, when all three have it.
bool entryOf(const ozParseState* ps, long ilfo, long level, size_t* e) {
    if (ilfo < 1 || level < 0 || level >= kListLevels) return false;
    size_t i = static_cast<size_t>(ilfo - 1) * kListLevels + static_cast<size_t>(level);
    if (i >= ps->listNumbers.size() || i >= ps->listNumberFormats.size() || i >= ps->listLevels.size()) return false;
    *e = i;
    return true;
}

Kind kindOf(const LVL& lvl) { return oz::lvlIsOrdered(lvl) ? oz::ListMarkup::Ordered : oz::ListMarkup::Unordered; }
int templateOf(Kind kind) { return kind == oz::ListMarkup::Ordered ? TT_OLIST : TT_ULIST; }

// Running numbers stay inside what a signed 32-bit number shows, and away
// from -1, which means "not started".
int32_t runningNumber(int64_t v) {
    v = std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX);
    return static_cast<int32_t>(v);
}

// The running number of entry e (an index checked by entryOf), with the
// restarts it has missed applied. Only numbers that have started (not -1)
// go back to their start.
int32_t& number(ExpandData* ed, size_t e) {
    ozParseState* ps = ed->parseState;
    oz::ListMarkup& lists = ed->statics.lists;
    if (lists.usedAt.size() < ps->listNumbers.size()) lists.usedAt.resize(ps->listNumbers.size(), 0);
    int32_t& n = ps->listNumbers[e];
    const LVLF& def = ps->listLevels[e].lvlf;
    if (n != -1 && lists.usedAt[e] < lists.restartedAt[e % kListLevels] && !def.fNoRestart)
        n = runningNumber(def.iStartAt);
    lists.usedAt[e] = lists.clock;
    return n;
}

// Every started level deeper than `level`, in every list, starts again.
void restartBelow(ExpandData* ed, int level) {
    oz::ListMarkup& lists = ed->statics.lists;
    lists.clock += 1;
    for (int d = level + 1; d < kListLevels; ++d) lists.restartedAt[d] = lists.clock;
}

int resolve(ExpandData* ed, PAP* pap, LVL* lvl, LFO* lfo) {
    ozReleaseLVL(lvl);
    ozInitLVL(lvl);
    return ozGetListEntryInfo(versionOf(ed->parseState), ed->parseState, lvl, lfo, pap);
}

void closeLevel(ExpandData* ed) {
    oz::ExpandStatics& s = ed->statics;
    Kind kind = s.lists.open[s.ilvl];
    s.lists.open[s.ilvl] = oz::ListMarkup::None;
    EXPAND(ed, templateOf(kind == oz::ListMarkup::None ? oz::ListMarkup::Ordered : kind), 1);
    s.ilvl -= 1;
}

// Puts the current paragraph at its place in the list markup: the running
// numbers of its list are set up, then levels are closed and opened until
// the paragraph's own level is the open one. "olist.begin" places ordered
// entries only, "ulist.begin" every entry with a number text.
void placeEntry(ExpandData* ed, bool orderedOnly) {
    PAP* pap = oz::recordAs<PAP>(ed);
    ozParseState* ps = ed->parseState;
    if (!pap || !ps) return;
    int version = versionOf(ps);
    if (!ozIsListEntry(pap, version)) return;
    oz::ExpandStatics& s = ed->statics;
    if (resolve(ed, pap, &s.lvl, &s.retlfo) != 0) {
        ozError(("aborted list entry, more work needed obviously\n"));
        return;
    }
    const int own = pap->ilvl;
    size_t eOwn = 0;
    if (!entryOf(ps, pap->ilfo, own, &eOwn)) {
        ozWarning("list entry of ilfo %d level %d has no running number; left out of lists\n", pap->ilfo, own);
        return;
    }

    // The levels above the paragraph's own count as holding one entry each
    // when they are first met; every level keeps its format and definition.
    Kind kinds[kListLevels] = {};
    for (int k = 0; k <= own; ++k) {
        pap->ilvl = static_cast<uint8_t>(k);
        LVL level;
        LFO lfo;
        ozGetListEntryInfo(version, ps, &level, &lfo, pap);
        kinds[k] = kindOf(level);
        size_t e = 0;
        if (!entryOf(ps, pap->ilfo, k, &e)) continue;
        if (k < own && number(ed, e) == -1) number(ed, e) = runningNumber(int64_t{level.lvlf.iStartAt} + 1);
        ps->listNumberFormats[e] = level.lvlf.nfc;
        ozCopyLVL(&ps->listLevels[e], &level);
    }
    pap->ilvl = static_cast<uint8_t>(own);
    if (number(ed, eOwn) == -1) {
        number(ed, eOwn) = runningNumber(s.lvl.lvlf.iStartAt);
        ozCopyLVL(&ps->listLevels[eOwn], &s.lvl);
    }

    // Deeper levels go back to their start number, unless their definition
    // says they go on.
    restartBelow(ed, own);

    bool ordered = oz::lvlIsOrdered(s.lvl);
    if (orderedOnly && !ordered) return;
    // A level without a number text (a heading's outline level) is no list.
    if (!oz::lvlHasNumberText(s.lvl)) return;
    Kind kind = ordered ? oz::ListMarkup::Ordered : oz::ListMarkup::Unordered;
    kinds[own] = kind;

    s.ilfo = pap->ilfo;
    while (s.ilvl > own) closeLevel(ed);
    // Another list, or a level of the other kind, at the open level.
    if (s.ilvl == own && (s.retlfo.lsid != s.lastid || s.lists.open[own] != kind)) closeLevel(ed);
    while (s.ilvl < own) {
        s.ilvl += 1;
        s.lists.open[s.ilvl] = kinds[s.ilvl];
        EXPAND(ed, templateOf(kinds[s.ilvl]), 0);
    }
    s.lastid = s.retlfo.lsid;
    (orderedOnly ? s.olist : s.ulist) = 1;
}

// Closes every open level and returns to no list.
void closeEveryLevel(ExpandData* ed) {
    oz::ExpandStatics& s = ed->statics;
    while (s.ilvl >= 0) closeLevel(ed);
    s.ilfo = 0;
    s.ilvl = -1;
    s.olist = 0;
    s.ulist = 0;
    ozReleaseLVL(&s.lvl);
    ozInitLVL(&s.lvl);
}

// Closes every open level when the paragraph is not of the open list (no
// paragraph at all: the section or the document ends).
void closeLists(ExpandData* ed, bool reresolve, uint8_t opened) {
    PAP* pap = oz::recordAs<PAP>(ed);
    ozParseState* ps = ed->parseState;
    oz::ExpandStatics& s = ed->statics;
    // Word 6 numbering names its list once resolved.
    if (reresolve && pap && ps && ozIsListEntry(pap, versionOf(ps))) resolve(ed, pap, &s.lvl, &s.retlfo);
    int ilfo = pap ? pap->ilfo : 0;
    if (s.ilfo == 0 || s.ilfo == ilfo || !opened) return;
    closeEveryLevel(ed);
}

// The current paragraph is the entry at the open position.
bool isOpenEntry(ExpandData* ed, size_t* e) {
    PAP* pap = oz::recordAs<PAP>(ed);
    ozParseState* ps = ed->parseState;
    const oz::ExpandStatics& s = ed->statics;
    if (!pap || !ps || s.ilfo == 0 || s.ilvl < 0) return false;
    if (!ozIsListEntry(pap, versionOf(ps)) || pap->ilfo != s.ilfo || pap->ilvl != s.ilvl) return false;
    return oz::lvlHasNumberText(s.lvl) && entryOf(ps, s.ilfo, s.ilvl, e);
}

void endEntry(ExpandData* ed) {
    oz::ListMarkup& lists = ed->statics.lists;
    if (!lists.entryOpen) return;
    lists.entryOpen = false;
    EXPAND(ed, TT_ENTRY, 1);
    ozParseState* ps = ed->parseState;
    if (ps && lists.entryIndex < ps->listNumbers.size() && lists.entryIndex < ps->listLevels.size()) {
        int32_t& n = number(ed, lists.entryIndex);
        n = runningNumber(int64_t{n} + 1);
    }
}

void beginEntry(ExpandData* ed) {
    fflush(ed->out.sink());
    size_t e = 0;
    if (!isOpenEntry(ed, &e)) return;
    endEntry(ed);
    EXPAND(ed, TT_ENTRY, 0);
    ed->statics.lists.entryOpen = true;
    ed->statics.lists.entryIndex = e;
}

// The running number and format of the open position.
bool openPosition(ExpandData* ed, size_t* e) {
    const oz::ExpandStatics& s = ed->statics;
    return ed->parseState && s.ilfo != 0 && s.ilvl >= 0 && entryOf(ed->parseState, s.ilfo, s.ilvl, e);
}

}  // namespace

void oz::closeListsAtTableBoundary(ExpandData* ed) {
    if (!ed) return;
    endEntry(ed);
    if (ed->statics.ilfo != 0 || ed->statics.ilvl >= 0) closeEveryLevel(ed);
}

bool oz::listPlaceholder(ExpandData* ed, int token) {
    size_t e = 0;
    switch (token) {
        case TT_OLIST_BEGIN: placeEntry(ed, true); return true;
        case TT_ULIST_BEGIN: placeEntry(ed, false); return true;
        case TT_OLIST_END: closeLists(ed, true, ed->statics.olist); return true;
        case TT_ULIST_END: closeLists(ed, false, ed->statics.ulist); return true;
        case TT_ENTRY_BEGIN: beginEntry(ed); return true;
        case TT_ENTRY_END: endEntry(ed); return true;
        case TT_NFC:
            if (openPosition(ed, &e)) {
                uint8_t nfc = ed->parseState->listNumberFormats[e];
                if (nfc <= 4) EXPAND(ed, TT_NUMBERING, nfc);
            }
            return true;
        case TT_START:
            if (openPosition(ed, &e) && number(ed, e) != -1) oz::appendDecimal(ed, number(ed, e));
            return true;
        default: return false;
    }
}
