// Where the paragraph, character run and section around a position start
// and end, for documents that were not fast-saved (a paragraph or run never
// spans two pieces there).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/annotations.h"
#include "model/clx.h"
#include "model/fkp.h"
#include "model/sep.h"
#include "storage/support.h"

struct ozParseState;
struct STSH;

namespace oz {

// The pages a search stepped over from a bin-table page, per kind of page.
// A search steps over a page while the page ends before the FC asked for, so
// the search for any FC steps over the pages of the path as far as the
// largest end met so far lies before that FC: a later search from the same
// page starts there, and reads only the page it stops at, or goes on where
// the path ends. The walk asks for ascending FCs, with a step back now and
// then (a table looked at ahead, a paragraph asked for again), so stepping
// reads each page of the stream about once per walk instead of once per
// paragraph or run. The path holds at most one entry per page of the stream.
struct SteppingMemo {
    const ozStream* stream = nullptr;
    const uint32_t* table = nullptr;  // the bin table's FCs it was made for
    uint64_t fromPn = 0;              // the page the bin table gave
    std::vector<uint32_t> reach;      // [i]: the largest end of pages fromPn..fromPn + i
    bool ranOff = false;              // the path goes on to the end of the stream
    bool valid = false;
};

// A conversion's page stepping: the memo of each kind, and whether its
// stepping message has been printed (once per conversion and kind).
struct PageStepping {
    SteppingMemo para;
    SteppingMemo chr;
    bool paraReported = false;
    bool charReported = false;
};

}  // namespace oz

// 0 with [fcFirst, fcLim) of the paragraph that holds fc, and the page it
// came from in *fkp; 1 when no page gives one (outputs unchanged).
int ozGetSimpleParaBounds(ozParseState* ps, int version, PAPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                          uint32_t fc, const oz::BinTable& bins, ozStream* mainStream);
// The same for the character run that holds cp.
int ozGetSimpleCharBounds(ozParseState* ps, int version, CHPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                          uint32_t cp, const CLX* clx, const oz::BinTable& bins, ozStream* mainStream);
namespace oz {
// Forgets where the last searches for a paragraph's or run's page stepped
// to (kept to make a walk's searches cheap); resetFKPCaches calls it.
void resetPageStepping(ozParseState* ps);
}  // namespace oz
// The interval of a page's FCs that holds fc (the last one when none does);
// 1 and outputs unchanged when the page has no interval at all.
int ozGetIntervalBounds(uint32_t* fcFirst, uint32_t* fcLim, uint32_t fc, std::span<const uint32_t> fcs);
// The section around cp and its properties (the whole text with the default
// properties when there are no section descriptors), from the document's
// piece table, style sheet and main stream; *piece gets the piece of the
// chosen descriptor's CP. The result is 1 when a section sprm was applied to
// the SEP.
int ozGetSimpleSectionBounds(int version, ozParseState* ps, SEP* sep, uint32_t* fcFirst, uint32_t* fcLim,
                             uint32_t cp, const oz::Plcf<SED>& seds, int* piece);
uint32_t ozGetBeginFC(ozParseState* ps, int subdocument);
