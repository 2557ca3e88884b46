// What the two document walks share: the tables they read at their start
// and a reader that takes a piece's text from the stream in blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "model/annotations.h"
#include "model/chp.h"
#include "model/fkp.h"
#include "model/pap.h"
#include "model/plcf.h"
#include "model/sep.h"
#include "model/sttbf.h"
#include "storage/support.h"

struct ozParseState;

namespace oz {

// Hands out the characters of [from, to) of a stream one by one, reading
// blocks; characters past `to` or past the stream read as 0.
class TextBlockReader {
public:
    void start(ozStream* s, uint64_t from, uint64_t to);
    uint16_t next(int chartype);

private:
    bool refill(size_t need);
    ozStream* s_ = nullptr;
    uint64_t next_ = 0, end_ = 0;
    std::vector<uint8_t> buf_;
    size_t at_ = 0, len_ = 0;
};

// The walk's own tables (those not kept in the ozParseState).
struct WalkTables {
    Plcf<FTXBXS> txbxs;
    Plcf<BKD> bkds;
    CommentTables comments;
    STTBF atnOwners;
    BinTable papBins;
    BinTable chpBins;
    Plcf<SED> seds;
    void release();
};

// Set-up after the piece table: DOP, text-box tables (simple walk only),
// annotations, styles, fonts, strings, bin tables, section descriptors.
// The fast-saved walk reads its piece table here too, before the bin tables.
void readWalkTables(ozParseState* ps, int version, WalkTables& t, bool complexWalk);
// What goes after the document-end event.
void releaseAfterDocEnd(ozParseState* ps, WalkTables& t);

// The steps in which the walk over a fast-saved document differs from the
// walk over a simple one; everything else is one loop (walkPieces).
class WalkSteps {
public:
    virtual ~WalkSteps() = default;
    // At the start of each position, before any of its events.
    virtual void positionStart(uint32_t cp) { (void)cp; }
    // Whether the open section, whose end FC is secLim, ends at this
    // position (fc, cp).
    virtual bool sectionEndsAt(uint32_t fc, uint32_t cp, uint32_t secLim) const {
        (void)cp;
        return fc == secLim;
    }
    // Whether the paragraph whose end FC is paraLim ends at fc of `piece`.
    virtual bool paragraphEndsAt(uint32_t fc, uint32_t paraLim, uint32_t piece) const {
        (void)piece;
        return fc == paraLim;
    }
    // After the section's bounds and SEP: 1 when the section's piece changed
    // its properties.
    virtual int sectionModifier(SEP& sep, int sectionPiece) {
        (void)sep, (void)sectionPiece;
        return 0;
    }
    // The paragraph around fc (the FC of the current cp) while walking
    // `piece`; false (bounds unchanged) when it cannot be found.
    virtual bool paragraphBounds(PAPX_FKP& page, uint32_t& first, uint32_t& lim, uint32_t fc, uint32_t piece) = 0;
    // After the paragraph's simple assembly: 1 when its piece changed it.
    virtual int paragraphModifier(PAP& pap) {
        (void)pap;
        return 0;
    }
    // The properties of the paragraph after the one that ends at paraLim
    // (the default PAP when there is none).
    virtual void lookAhead(PAP& next, uint32_t paraLim, PAPX_FKP& page) = 0;
    // The paragraph that ends at paraLim and was just found by
    // paragraphBounds, when the last lookAhead already assembled it into
    // `next`: its PAP is moved into `pap` (leaving `next` to be refilled),
    // with the assembly's result in *result. False: assemble it afresh.
    virtual bool takeLookAhead(PAP& pap, PAP& next, uint32_t paraLim, int* result) {
        (void)pap, (void)next, (void)paraLim, (void)result;
        return false;
    }
    // At a cell paragraph (fInTable without fTtp) that starts at cp in
    // `piece`: the table's grid, once per table, and the row's TAP into the
    // PAP, from a look-ahead through the paragraphs that follow.
    virtual void tableLookAhead(PAP& pap, uint32_t cp, uint32_t piece) = 0;
    // The run around cp (at fc) while walking `piece`; false (bounds
    // unchanged) when it cannot be found. *warnGap: whether a run that
    // starts before fc while none is open is worth a warning.
    virtual bool runBounds(CHPX_FKP& page, uint32_t& first, uint32_t& lim, uint32_t cp, uint32_t fc, uint32_t piece,
                           bool& warnGap) = 0;
    // After the run's simple assembly: 1 when its piece changed it.
    virtual int runModifier(CHP& chp) {
        (void)chp;
        return 0;
    }
};

// Raises the document's events over every piece in CP order, then releases
// the walk's tables (the set-up has read them into `t` and the parse state).
void walkPieces(ozParseState* ps, int version, WalkTables& t, WalkSteps& steps);

}  // namespace oz
