/*
 * Decodes shape anchors (FSPA) and Word 6 drawn-object anchors (FDOA) from their fixed-size
 * records, and reads each kind's table through readPLCF. Lookups by character position run a
 * binary search over the table's positions and return a pointer into the table's records. That
 * pointer stays usable only while the table itself is left unchanged.
 */
#include "model/fspa.h"

#include <algorithm>

#include "model/plcf.h"
#include "storage/error.h"

namespace {

// Index of the first entry whose position is cp, or the table's size. The
// reader keeps positions ascending, so the first equal one is the lower bound.
template <class Rec>
size_t findCp(uint32_t cp, const oz::Plcf<Rec>& table) {
    // Only the first n positions are searched, so the table's end position never matches. With
    // positions 10, 40 and 90 and two records, cp 40 gives index 1, while cp 90 and cp 20 both
    // give 2, the "not found" size.
    size_t n = table.size();
    auto end = table.cps.begin() + static_cast<std::ptrdiff_t>(n);
    auto it = std::lower_bound(table.cps.begin(), end, cp);
    return it != end && *it == cp ? static_cast<size_t>(it - table.cps.begin()) : n;
}

}  // namespace

void ozInitFSPA(FSPA* fspa) { *fspa = FSPA{}; }

void ozGetFSPA(FSPA* fspa, oz::ByteCursor& cur) {
    fspa->spid = cur.u32();
    fspa->xaLeft = cur.s32();
    fspa->yaTop = cur.s32();
    fspa->xaRight = cur.s32();
    fspa->yaBottom = cur.s32();
    // The flag word packs fHdr in bit 0, bx in bits 1–2, by in 3–4, wr in 5–8, wrk in 9–12 and the
    // last three flags in bits 13–15. For example, 0x0021 gives fHdr 1 and wr 1. The 4 + 16 + 2 +
    // 4 bytes read make up cbFSPA.
    uint16_t w = cur.u16();
    fspa->fHdr = w & 1;
    fspa->bx = (w >> 1) & 3;
    fspa->by = (w >> 3) & 3;
    fspa->wr = (w >> 5) & 0xF;
    fspa->wrk = (w >> 9) & 0xF;
    fspa->fRcaSimple = (w >> 13) & 1;
    fspa->fBelowText = (w >> 14) & 1;
    fspa->fAnchorLock = (w >> 15) & 1;
    fspa->cTxbx = cur.s32();
}

void ozGetFDOA(FDOA* fdoa, oz::ByteCursor& cur) {
    fdoa->fc = cur.s32();
    fdoa->ctxbx = cur.u16();
}

int ozGetFSPA_PLCF(oz::Plcf<FSPA>& table, uint32_t fc, uint32_t lcb, ozStream* stream) {
    oz::readPLCF(stream, fc, lcb, cbFSPA, table, [](FSPA& f, oz::ByteCursor& c) { ozGetFSPA(&f, c); },
                 "shape anchors");
    return 0;
}

int ozGetFDOA_PLCF(oz::Plcf<FDOA>& table, uint32_t fc, uint32_t lcb, ozStream* stream) {
    table.clear();
    // An FDOA table at fc 0 is taken as absent and left empty without a read. The FSPA reader has
    // no such check.
    if (fc == 0) return 0;
    oz::readPLCF(stream, fc, lcb, cbFDOA, table, [](FDOA& f, oz::ByteCursor& c) { ozGetFDOA(&f, c); },
                 "drawn-object anchors");
    return 0;
}

FSPA* ozGetFSPAFromCP(uint32_t cp, oz::Plcf<FSPA>& table) {
    size_t i = findCp(cp, table);
    if (i < table.size()) return &table.recs[i];
    ozError(("found no fspa, panic\n"));
    return nullptr;
}

FDOA* ozGetFDOAFromCP(uint32_t cp, oz::Plcf<FDOA>& table) {
    size_t i = findCp(cp, table);
    if (i < table.size()) return &table.recs[i];
    ozError(("found no fdoa, panic\n"));
    return nullptr;
}
