// What the two document walks share: the tables they read at their start
// and a reader that takes a piece's text from the stream in blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "model/annotations.h"
#include "model/fkp.h"
#include "model/plcf.h"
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
void readWalkTables(ozParseState* ps, int version, WalkTables& t, bool complexWalk);
// What goes after the document-end event.
void releaseAfterDocEnd(ozParseState* ps, WalkTables& t);

}  // namespace oz
