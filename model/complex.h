// Fast-saved documents: paragraph and run bounds that look across pieces
// (a fast save appends edits, so a paragraph's text may lie in pieces far
// apart in the stream), and the property modifier (PRM) of each piece.
#pragma once

#include <cstdint>
#include <vector>

#include "model/chp.h"
#include "model/clx.h"
#include "model/fkp.h"
#include "model/pap.h"
#include "model/sep.h"
#include "storage/support.h"

struct STSH;
struct ozParseState;

namespace oz {

// What the searches over earlier and later pieces have learnt about each
// piece. The answer for a piece depends only on the piece table, the bin
// table and the stream, so a walk keeps one of these per bin table and no
// piece is searched twice, however many paragraphs ask.
struct ComplexBoundsMemo {
    // Searching back: start[p] is the paragraph start that pieces 0..p give
    // (the latest one that gives one), kNoStart when none does. Filled for
    // pieces below `startKnown`.
    std::vector<uint32_t> start;
    uint32_t startKnown = 0;
    // Searching forward: pieces [limFrom, limAt) give no paragraph end;
    // limAt gives limX (limAt == pieceCount: none does, limX is the last
    // piece's candidate). Valid when limValid.
    uint32_t limFrom = 0, limAt = 0, limX = 0;
    bool limValid = false;
    static constexpr uint32_t kNoStart = 0xFFFFFFFFu;
};

}  // namespace oz

// The paragraph around fc, whose text may start in an earlier piece and end
// in a later one: its first FC, its limit FC (just past its mark) and, as the
// result, the piece that holds its mark; -1 (outputs unchanged) when fc is
// 0xFFFFFFFF or the bin table is empty. *fkp ends with the page that showed
// the limit, from which the paragraph's properties are assembled.
// `memo` (may be null) carries what earlier calls of one walk learnt.
int ozGetComplexParaBounds(ozParseState* ps, int version, PAPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                           uint32_t fc, const CLX* clx, const oz::BinTable& bins, uint32_t piece, ozStream* mainStream,
                           oz::ComplexBoundsMemo* memo = nullptr);
// The two halves: 0 (start found, or fc itself); the piece of the limit;
// -1 when a page cannot be found.
int ozGetComplexParafcFirst(ozParseState* ps, int version, uint32_t* fcFirst, uint32_t fc, const CLX* clx,
                            const oz::BinTable& bins, uint32_t piece, PAPX_FKP* fkp, ozStream* mainStream,
                            oz::ComplexBoundsMemo* memo = nullptr);
int ozGetComplexParafcLim(ozParseState* ps, int version, uint32_t* fcLim, uint32_t fc, const CLX* clx,
                          const oz::BinTable& bins, uint32_t piece, PAPX_FKP* fkp, ozStream* mainStream,
                          oz::ComplexBoundsMemo* memo = nullptr);
// The run around fc, from the one character page that holds fc; the result
// is the given piece (the last one when `piece` is pieceCount), -1 when fc
// is 0xFFFFFFFF or the bin table is empty.
int ozGetComplexCharBounds(ozParseState* ps, int version, CHPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                           uint32_t fc, const CLX* clx, const oz::BinTable& bins, uint32_t piece, ozStream* mainStream);
int ozGetComplexCharfcFirst(ozParseState* ps, int version, uint32_t* fcFirst, uint32_t fc, const CLX* clx,
                            const oz::BinTable& bins, uint32_t piece, CHPX_FKP* fkp, ozStream* mainStream);
int ozGetComplexCharfcLim(ozParseState* ps, int version, uint32_t* fcLim, uint32_t fc, const CLX* clx,
                          const oz::BinTable& bins, uint32_t piece, CHPX_FKP* fkp, ozStream* mainStream);

// Apply the PRM of `piece` (-1: none known, nothing applied) to a section,
// paragraph or run after its simple assembly. 1 when a sprm of the record's
// own class was applied (the event's changed flag), else 0.
int ozGetComplexSEP(int version, SEP* sep, int piece, const STSH* stsh, const CLX* clx);
int ozAssembleComplexPAP(int version, PAP* pap, int piece, const STSH* stsh, const CLX* clx, ozStream* data);
int ozAssembleComplexCHP(int version, CHP* chp, int piece, const STSH* stsh, const CLX* clx);
