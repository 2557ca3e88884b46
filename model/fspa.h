// Drawn-object anchors: which drawing stands at a character position of the
// text, and where it lies on the page. Word 97 documents anchor shapes
// (FSPA), Word 6 documents their older drawn objects (FDOA); both come as a
// PLCF of the table stream that the walk reads at its start.
#pragma once

#include <cstdint>
#include <vector>

#include "model/plcf.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

// Shape anchor (26 bytes).
struct FSPA {
    uint32_t spid = 0;  // the shape in the drawing records
    int32_t xaLeft = 0, yaTop = 0, xaRight = 0, yaBottom = 0;  // twips
    uint16_t fHdr : 1 = 0;
    uint16_t bx : 2 = 0;
    uint16_t by : 2 = 0;
    uint16_t wr : 4 = 0;   // text wrapping
    uint16_t wrk : 4 = 0;  // wrapping side
    uint16_t fRcaSimple : 1 = 0;
    uint16_t fBelowText : 1 = 0;
    uint16_t fAnchorLock : 1 = 0;
    int32_t cTxbx = 0;
};
constexpr size_t cbFSPA = 26;

// Word 6 drawn-object anchor (6 bytes).
struct FDOA {
    int32_t fc = 0;  // the drawn object's data
    uint16_t ctxbx = 0;
};
constexpr size_t cbFDOA = 6;

void ozInitFSPA(FSPA* fspa);
void ozGetFSPA(FSPA* fspa, oz::ByteCursor& cur);
void ozGetFDOA(FDOA* fdoa, oz::ByteCursor& cur);

// The anchor tables at (fc, lcb) of the table stream. A table that does not
// lie inside the stream is empty (one warning); so is an FDOA table at fc 0.
int ozGetFSPA_PLCF(oz::Plcf<FSPA>& table, uint32_t fc, uint32_t lcb, ozStream* stream);
int ozGetFDOA_PLCF(oz::Plcf<FDOA>& table, uint32_t fc, uint32_t lcb, ozStream* stream);

// The first anchor whose position is `cp`, or nullptr (reported). The
// table's end position belongs to no anchor.
FSPA* ozGetFSPAFromCP(uint32_t cp, oz::Plcf<FSPA>& table);
FDOA* ozGetFDOAFromCP(uint32_t cp, oz::Plcf<FDOA>& table);
