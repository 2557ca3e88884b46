#include "model/fspa.h"

#include <algorithm>

#include "model/plcf.h"
#include "storage/error.h"

namespace {

// Index of the first of the `count` positions equal to cp, or count. The
// reader keeps positions ascending, so the first equal one is the lower bound.
size_t findCp(uint32_t cp, const std::vector<uint32_t>& cps, uint32_t count) {
    size_t n = std::min<size_t>(count, cps.size());
    auto end = cps.begin() + static_cast<std::ptrdiff_t>(n);
    auto it = std::lower_bound(cps.begin(), end, cp);
    return it != end && *it == cp ? static_cast<size_t>(it - cps.begin()) : n;
}

}  // namespace

void ozInitFSPA(FSPA* fspa) { *fspa = FSPA{}; }

void ozGetFSPA(FSPA* fspa, oz::ByteCursor& cur) {
    fspa->spid = cur.u32();
    fspa->xaLeft = cur.s32();
    fspa->yaTop = cur.s32();
    fspa->xaRight = cur.s32();
    fspa->yaBottom = cur.s32();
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

int ozGetFSPA_PLCF(std::vector<FSPA>& records, std::vector<uint32_t>& cps, uint32_t* count, uint32_t fc,
                   uint32_t lcb, ozStream* stream) {
    uint32_t n = 0;
    int r = oz::readPLCF(stream, fc, lcb, cbFSPA, records, cps, n,
                         [](FSPA& f, oz::ByteCursor& c) { ozGetFSPA(&f, c); }, "shape anchors");
    if (count) *count = n;
    return r;
}

int ozGetFDOA_PLCF(std::vector<FDOA>& records, std::vector<uint32_t>& cps, uint32_t* count, uint32_t fc,
                   uint32_t lcb, ozStream* stream) {
    records.clear();
    cps.clear();
    if (count) *count = 0;
    if (fc == 0) return 0;
    uint32_t n = 0;
    int r = oz::readPLCF(stream, fc, lcb, cbFDOA, records, cps, n,
                         [](FDOA& f, oz::ByteCursor& c) { ozGetFDOA(&f, c); }, "drawn-object anchors");
    if (count) *count = n;
    return r;
}

FSPA* ozGetFSPAFromCP(uint32_t cp, std::vector<FSPA>& records, const std::vector<uint32_t>& cps, uint32_t count) {
    size_t n = std::min<size_t>(count, records.size());
    size_t i = findCp(cp, cps, static_cast<uint32_t>(n));
    if (i < n) return &records[i];
    ozError(("found no fspa, panic\n"));
    return nullptr;
}

FDOA* ozGetFDOAFromCP(uint32_t cp, std::vector<FDOA>& records, const std::vector<uint32_t>& cps, uint32_t count) {
    size_t n = std::min<size_t>(count, records.size());
    size_t i = findCp(cp, cps, static_cast<uint32_t>(n));
    if (i < n) return &records[i];
    ozError(("found no fdoa, panic\n"));
    return nullptr;
}
