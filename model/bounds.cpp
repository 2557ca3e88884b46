#include "model/bounds.h"

#include <algorithm>
#include <array>

#include "model/oz.h"
#include "model/section.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

constexpr uint32_t kNoFC = 0xFFFFFFFFu;

// Reads the page of the entry for fc, then steps to the following pages
// while the page ends at or before fc (going past the pages the memo's path
// shows to be stepped over). Stepping stops at the end of the stream: no page
// there can hold fc. Returns false when no page does.
// *stepped tells whether the page is a later one than the bin table's own.
template <class Page, class Read>
bool findPage(Page* fkp, uint32_t fc, const oz::BinTable& bins, ozStream* s, bool& reported, oz::SteppingMemo& memo,
              const char* what, bool* stepped, Read read) {
    BTE bte;
    if (ozGetBTE_FromFC(&bte, fc, bins) != 0) {
        ozError(("BTE not found !\n"));
        return false;
    }
    uint32_t saved = s ? ozStream_tell(s) : 0;
    uint64_t size = s ? oz::streamSize(s) : 0;
    uint64_t pn = bte.pn;
    uint32_t tableEnd = ozNormFC(bins.cps[bins.size()], nullptr);
    // A page is stepped over when it ends before fc, or at fc short of the
    // end of the text.
    auto stepsOver = [&](uint32_t last) { return last < fc || (last == fc && fc != tableEnd); };
    if (!memo.valid || memo.stream != s || memo.table != bins.cps.data() || memo.fromPn != pn)
        memo = oz::SteppingMemo{s, bins.cps.data(), pn, {}, false, true};
    auto known = static_cast<size_t>(std::partition_point(memo.reach.begin(), memo.reach.end(), stepsOver) -
                                     memo.reach.begin());
    if (known == memo.reach.size() && memo.ranOff) return false;
    pn += known;
    read(fkp, static_cast<uint32_t>(pn));
    bool found = true;
    for (;;) {
        uint32_t last = ozNormFC(fkp->rgfc.empty() ? 0 : fkp->rgfc[fkp->crun], nullptr);
        if (!stepsOver(last)) break;
        if (pn - memo.fromPn == memo.reach.size())
            memo.reach.push_back(memo.reach.empty() ? last : std::max(memo.reach.back(), last));
        if (!reported) {
            reported = true;
            ozError(("Alert, insane repeat \"insane\" %s structure, making wild stab in the dark to attempt to "
                     "continue\n",
                     what));
        }
        ++pn;
        if (pn > 0x3FFFFF || pn * 512 >= size) {
            found = false;
            memo.ranOff = true;
            break;
        }
        read(fkp, static_cast<uint32_t>(pn));
    }
    if (s) ozStream_goto(s, saved);
    if (stepped) *stepped = pn != bte.pn;
    return found;
}

// The end of the paragraph that begins at fc as the text itself gives it:
// just past the first paragraph or cell mark from fc on in the piece that
// holds fc, else the piece's end. kNoFC when no piece holds fc.
uint32_t paragraphEndInText(const CLX* clx, uint32_t fc, ozStream* s) {
    for (uint32_t piece = 0; piece < clx->pieceCount; ++piece) {
        uint32_t first = 0, lim = 0;
        int chartype = ozGetPieceBoundsFC(&first, &lim, clx, piece);
        if (fc < first || fc >= lim) continue;
        const uint32_t width = chartype == 1 ? 1 : 2;
        uint32_t saved = ozStream_tell(s);
        std::array<uint8_t, 1024> buf;
        uint32_t end = lim;
        // Read a block at a time, so that finding the mark costs the
        // paragraph's length and not the piece's.
        // The piece's end comes from the document: look no further than the
        // stream holds, and only at the bytes a read really gave.
        const uint32_t scanLim = static_cast<uint32_t>(std::min<uint64_t>(lim, oz::streamSize(s)));
        for (uint32_t at = fc; at < scanLim && end == lim;) {
            uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(buf.size()), scanLim - at);
            ozStream_goto(s, at);
            n = static_cast<uint32_t>(ozStream_read(buf.data(), 1, n, s));
            n -= n % width;
            if (n == 0) break;
            for (uint32_t i = 0; i < n; i += width) {
                uint16_t ch = width == 1 ? buf[i] : static_cast<uint16_t>(buf[i] | (buf[i + 1] << 8));
                if (ch == 0x0D || ch == 0x07) {
                    end = at + i + width;
                    break;
                }
            }
            at += n;
        }
        ozStream_goto(s, saved);
        return end;
    }
    return kNoFC;
}

}  // namespace

void oz::resetPageStepping(ozParseState* ps) {
    ps->stepping.para = oz::SteppingMemo{};
    ps->stepping.chr = oz::SteppingMemo{};
}

int ozGetIntervalBounds(uint32_t* fcFirst, uint32_t* fcLim, uint32_t fc, std::span<const uint32_t> fcs) {
    if (fcs.size() < 2) return 1;
    uint32_t a = ozNormFC(fcs[0], nullptr);
    for (size_t i = 0; i + 1 < fcs.size(); ++i) {
        uint32_t b = ozNormFC(fcs[i + 1], nullptr);
        if (a <= fc && fc < b) {
            *fcFirst = a;
            *fcLim = b;
            return 0;
        }
        a = b;
    }
    *fcFirst = ozNormFC(fcs[fcs.size() - 2], nullptr);
    *fcLim = ozNormFC(fcs[fcs.size() - 1], nullptr);
    return 0;
}

int ozGetSimpleParaBounds(ozParseState* ps, int version, PAPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                          uint32_t fc, const oz::BinTable& bins, ozStream* mainStream) {
    if (fc == kNoFC) {
        ozError(("Para Bounds not found !\n"));
        return 1;
    }
    bool stepped = false;
    bool ok = findPage(fkp, fc, bins, mainStream, ps->stepping.paraReported, ps->stepping.para, "paragraph",
                       &stepped, [&](PAPX_FKP* f, uint32_t pn) { ozGetPAPX_FKP(ps, version, f, pn, mainStream); });
    if (!ok) return 1;
    if (ozGetIntervalBounds(fcFirst, fcLim, fc, fkp->rgfc) != 0) return 1;
    // The bin table names a page whose runs all start after fc: the page
    // describes text that lies elsewhere, and none of its FCs can end this
    // paragraph. The paragraph then ends where the text's own mark ends it,
    // and it comes with no page: none of the page's properties (a table
    // cell's among them) is this paragraph's, so it takes the defaults.
    // (An interval that starts after fc is the first sign of it, and costs
    // the common case one comparison.)
    if (*fcFirst > fc && !stepped && fc < ozNormFC(fkp->rgfc[0], nullptr)) {
        uint32_t lim = paragraphEndInText(&ps->clx, fc, mainStream);
        if (lim != kNoFC) {
            ozInitPAPX_FKP(fkp);
            *fcFirst = fc;
            *fcLim = lim;
        }
    }
    return 0;
}

int ozGetSimpleCharBounds(ozParseState* ps, int version, CHPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                          uint32_t cp, const CLX* clx, const oz::BinTable& bins, ozStream* mainStream) {
    uint32_t fc = ozConvertCPToFC(cp, clx);
    if (fc == kNoFC) {
        ozError(("Char Bounds not found !\n"));
        return 1;
    }
    bool ok = findPage(fkp, fc, bins, mainStream, ps->stepping.charReported, ps->stepping.chr,
                       "character run", nullptr, [&](CHPX_FKP* f, uint32_t pn) { ozGetCHPX_FKP(ps, version, f, pn, mainStream); });
    if (!ok) return 1;
    return ozGetIntervalBounds(fcFirst, fcLim, fc, fkp->rgfc);
}

int ozGetSimpleSectionBounds(int version, ozParseState* ps, SEP* sep, uint32_t* fcFirst, uint32_t* fcLim,
                             uint32_t cp, const oz::Plcf<SED>& seds, int* piece) {
    const CLX* clx = &ps->clx;
    const std::vector<uint32_t>& sedCps = seds.cps;
    size_t n = seds.size();
    if (n == 0) {
        // No section descriptors: the whole text is one section.
        uint32_t first = 0, lim = 0;
        if (clx->pieceCount > 0) {
            ozGetPieceBoundsFC(&first, &lim, clx, 0);
            *fcFirst = first;
            ozGetPieceBoundsFC(&first, &lim, clx, clx->pieceCount - 1);
            *fcLim = lim;
        }
        ozInitSEP(sep);
        return 0;
    }
    size_t j = cp == 0 ? 0 : n - 1;
    uint32_t best = 0;
    for (size_t i = 0; i < n; ++i) {
        if (sedCps[i] <= cp && sedCps[i] > best) {
            j = i;
            best = sedCps[i];
            *piece = ozGetPieceFromCP(sedCps[i], clx);
        }
    }
    *fcFirst = ozConvertCPToFC(sedCps[j], clx);
    *fcLim = ozConvertCPToFC(sedCps[j + 1], clx);
    return oz::readSectionSEP(version, sep, seds.recs[j].fcSepx, ps->mainStream, &ps->stsh) ? 1 : 0;
}

uint32_t ozGetBeginFC(ozParseState* ps, int subdocument) {
    const FIB& f = ps->fib;
    uint64_t cp = 0;
    if (subdocument >= 1 && subdocument <= 6) cp += f.ccpText;
    if (subdocument >= 2 && subdocument <= 6) cp += f.ccpFtn;
    if (subdocument >= 3 && subdocument <= 6) cp += f.ccpHdd;
    if (subdocument >= 4 && subdocument <= 6) cp += f.ccpAtn;
    if (subdocument >= 5 && subdocument <= 6) cp += f.ccpEdn;
    if (subdocument == 6) cp += f.ccpTxbx;
    return ozConvertCPToFC(static_cast<uint32_t>(cp), &ps->clx);
}
