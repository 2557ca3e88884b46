// Annotation references (ATRD), their bookmark starts and ends (BKF, BKL),
// section descriptors (SED), text-box break descriptors (BKD) and text-box
// story descriptors (FTXBXS): the per-document PLCF tables of the table
// stream that the walk reads once at its start, and the lookup of the next
// comment's character range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/plcf.h"
#include "model/sttbf.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

// One annotation reference (30 bytes in the file).
struct ATRD {
    // Element 0 is the number of initials; up to 9 UTF-16 initials follow.
    std::array<uint16_t, 10> xstUsrInitl{};
    int16_t ibst = 0;  // author: index into the annotation owners' names
    uint16_t ak = 0;
    uint16_t grfbmc = 0;
    int32_t lTagBkmk = -1;  // tag of the annotation's bookmark; -1 = none
};
constexpr size_t cbATRD = 30;

// Start of a bookmark (4 bytes).
struct BKF {
    int16_t ibkl = 0;  // index of the matching BKL
    uint16_t itcFirst : 7 = 0;
    uint16_t fPub : 1 = 0;
    uint16_t itcLim : 7 = 0;
    uint16_t fCol : 1 = 0;
};
constexpr size_t cbBKF = 4;

// End of a bookmark (2 bytes). Bookmark-end tables in files hold positions
// only, so the records of a table read by ozGetBKL_PLCF keep this default.
struct BKL {
    int16_t ibkf = 0;
};
constexpr size_t cbBKL = 2;

// Section descriptor (12 bytes).
struct SED {
    int16_t fn = 0;
    uint32_t fcSepx = 0xFFFFFFFF;  // the section's SEPX in the main stream; 0xFFFFFFFF = none
    int16_t fnMpr = 0;
    uint32_t fcMpr = 0;
};
constexpr size_t cbSED = 12;
constexpr uint32_t fcSepxNone = 0xFFFFFFFF;

// Text-box break descriptor (6 bytes).
struct BKD {
    int16_t ipgd = 0;
    int16_t dcpDepend = 0;
    uint16_t icol : 8 = 0;
    uint16_t fTableBreak : 1 = 0;
    uint16_t fColumnBreak : 1 = 0;
    uint16_t fMarked : 1 = 0;
    uint16_t fUnk : 1 = 0;
    uint16_t fTextOverflow : 1 = 0;
    uint16_t fSpare : 3 = 0;  // kept as read
};
constexpr size_t cbBKD = 6;

// Text-box story descriptor (22 bytes).
struct FTXBXS {
    int32_t cTxbx = 0;  // iNextReuse when the story is reusable
    int32_t cReusable = 0;
    int16_t fReusable = 0;
    uint32_t reserved = 0;
    int32_t lid = 0;
    int32_t txidUndo = 0;
};
constexpr size_t cbFTXBXS = 22;

namespace oz {
// Record readers: exactly one record from the cursor, or from the stream's
// current position (bytes past the stream's end read as zeros).
void readATRDBody(ATRD& a, oz::ByteCursor& cur);
}  // namespace oz
void ozGetATRD(ATRD& a, ozStream* s);
void ozInitBKF(BKF& b);
namespace oz {
void readBKFBody(BKF& b, oz::ByteCursor& cur);
}  // namespace oz
void ozGetBKF(BKF& b, ozStream* s);
namespace oz {
void readBKLBody(BKL& b, oz::ByteCursor& cur);
}  // namespace oz
void ozGetBKL(BKL& b, ozStream* s);
namespace oz {
void readSEDBody(SED& s, oz::ByteCursor& cur);
}  // namespace oz
void ozGetSED(SED& sed, ozStream* s);
namespace oz {
void readBKDBody(BKD& b, oz::ByteCursor& cur);
}  // namespace oz
void ozGetBKD(BKD& b, ozStream* s);
namespace oz {
void readFTXBXSBody(FTXBXS& f, oz::ByteCursor& cur);
}  // namespace oz
// Reads one record and lists it (ozListFTXBXS).
void ozGetFTXBXS(FTXBXS& f, ozStream* s);
// The six fields, one diagnostic line each.
void ozListFTXBXS(const FTXBXS& f);

// The tables at (fc, lcb) of the table stream, read by the checked PLCF rule
// (model/plcf.h): a table outside its stream is empty with one warning.
// 0 always (nothing here can fail short of memory).
int ozGetATRD_PLCF(oz::Plcf<ATRD>& table, uint32_t fc, uint32_t lcb, ozStream* s);
int ozGetBKF_PLCF(oz::Plcf<BKF>& table, uint32_t fc, uint32_t lcb, ozStream* s);
// Positions only: (lcb - 4) / 4 entries (see BKL).
int ozGetBKL_PLCF(oz::Plcf<BKL>& table, uint32_t fc, uint32_t lcb, ozStream* s);
int ozGetSED_PLCF(oz::Plcf<SED>& table, uint32_t fc, uint32_t lcb, ozStream* s);
// Also prints "bkd cp is %d" per position and "bkd id is %x" per record.
int ozGetBKD_PLCF(oz::Plcf<BKD>& table, uint32_t fc, uint32_t lcb, ozStream* s);
// Also lists every record (ozListFTXBXS).
int ozGetFTXBXS_PLCF(oz::Plcf<FTXBXS>& table, uint32_t fc, uint32_t lcb, ozStream* s);

namespace oz {

// What the comment lookup consults: the annotation references, the
// annotation bookmark names and the bookmarks' starts and ends.
struct CommentTables {
    Plcf<ATRD> atrds;
    STTBF bookmarkNames;
    Plcf<BKF> starts;
    Plcf<BKL> ends;
};

}  // namespace oz

// The "no further annotation" value of a comment end.
constexpr uint32_t cpNoMoreComments = 0xFFFFFFFE;

// The next comment's range for the walk. Annotations are taken strictly in
// table order: `*next` (0 before the first call) is the index of the one to
// hand out, and moves past it, so two comments that touch, or one at CP 0,
// are never skipped.
//
// The range is [BKF j's CP, CP of the BKL that BKF j names) when the
// annotation's lTagBkmk is the tag of string j of the bookmark names (bytes 2
// to 5 of its extra data); otherwise, and whenever that bookmark cannot be used
// (index outside the BKF or BKL table, extra data under 6 bytes, an end not
// after the start), the one character at the reference CP.
//
// The walk keeps one comment open at a time and asks at `cp` only once the
// previous comment has ended, so a range that starts before `cp` (a comment
// inside or overlapping the previous one) is made to start at `cp`, and one
// that also ends by then becomes the one character at `cp`. Every comment
// handed out therefore has cpFirst >= cp and cpLim > cpFirst.
//
// No annotation left: *cpLim := cpNoMoreComments, *cpFirst unchanged, result null.
ATRD* ozGetCommentBounds(uint32_t* cpFirst, uint32_t* cpLim, uint32_t cp, uint32_t* next, oz::CommentTables& tables);

namespace oz {
// The author's initials: at most the 9 units the record holds, however many
// its count claims.
std::u16string atrdInitials(const ATRD& a);
}  // namespace oz
