/*
 * Reads the records behind comments, bookmarks, sections and text boxes, either singly from a
 * stream's position or as PLCF tables, each through a body reader on a byte cursor.
 * ozGetCommentBounds walks the annotation references in order. For a reference tied to a bookmark,
 * it finds that bookmark by the tag in the bookmark names' extra data and takes the bookmark's
 * start and end as the comment's range.
 */
#include "model/annotations.h"

#include <algorithm>

#include "model/plcf.h"
#include "model/sttbf.h"
#include "storage/error.h"

namespace {

// One record's bytes from the stream's current position, zero-filled past
// its end, handed to the cursor reader.
template <class Rec, class Reader>
void fromStream(Rec& r, ozStream* s, size_t size, Reader read) {
    // The buffer is zeroed first and always holds `size` bytes, so a short read or a null stream
    // hands the reader zeros rather than running the cursor out.
    std::vector<uint8_t> bytes(size, 0);
    if (s) ozStream_read(bytes.data(), 1, size, s);
    oz::ByteCursor cur(bytes);
    read(r, cur);
}

}  // namespace

void oz::readATRDBody(ATRD& a, oz::ByteCursor& cur) {
    // The initials come first: a 16-bit count followed by its characters, read here as raw words;
    // atrdInitials decodes them.
    for (auto& u : a.xstUsrInitl) u = cur.u16();
    a.ibst = cur.s16();
    a.ak = cur.u16();
    a.grfbmc = cur.u16();
    a.lTagBkmk = cur.s32();
}

void ozGetATRD(ATRD& a, ozStream* s) { fromStream(a, s, cbATRD, oz::readATRDBody); }

void ozInitBKF(BKF& b) { b = BKF{}; }

void oz::readBKFBody(BKF& b, oz::ByteCursor& cur) {
    b.ibkl = cur.s16();
    // One word packs four fields: bits 0–6 itcFirst, bit 7 fPub, bits 8–14 itcLim, bit 15 fCol;
    // 0x8305 gives 5, 0, 3 and 1.
    uint16_t w = cur.u16();
    b.itcFirst = w & 0x7F;
    b.fPub = (w >> 7) & 1;
    b.itcLim = (w >> 8) & 0x7F;
    b.fCol = (w >> 15) & 1;
}

void ozGetBKF(BKF& b, ozStream* s) { fromStream(b, s, cbBKF, oz::readBKFBody); }

void oz::readBKLBody(BKL& b, oz::ByteCursor& cur) { b.ibkf = cur.s16(); }

void ozGetBKL(BKL& b, ozStream* s) { fromStream(b, s, cbBKL, oz::readBKLBody); }

void oz::readSEDBody(SED& s, oz::ByteCursor& cur) {
    s.fn = cur.s16();
    s.fcSepx = cur.u32();
    s.fnMpr = cur.s16();
    s.fcMpr = cur.u32();
}

void ozGetSED(SED& sed, ozStream* s) { fromStream(sed, s, cbSED, oz::readSEDBody); }

void oz::readBKDBody(BKD& b, oz::ByteCursor& cur) {
    b.ipgd = cur.s16();
    b.dcpDepend = cur.s16();
    uint16_t w = cur.u16();
    // The low byte is the column; bits 8 to 12 are single flags and bits 13 to 15 the spare field.
    b.icol = w & 0xFF;
    b.fTableBreak = (w >> 8) & 1;
    b.fColumnBreak = (w >> 9) & 1;
    b.fMarked = (w >> 10) & 1;
    b.fUnk = (w >> 11) & 1;
    b.fTextOverflow = (w >> 12) & 1;
    b.fSpare = (w >> 13) & 7;
}

void ozGetBKD(BKD& b, ozStream* s) { fromStream(b, s, cbBKD, oz::readBKDBody); }

void oz::readFTXBXSBody(FTXBXS& f, oz::ByteCursor& cur) {
    f.cTxbx = cur.s32();
    f.cReusable = cur.s32();
    f.fReusable = cur.s16();
    f.reserved = cur.u32();
    f.lid = cur.s32();
    f.txidUndo = cur.s32();
}

void ozListFTXBXS(const FTXBXS& f) {
    ozError(("%d\n", f.cTxbx));
    ozError(("%d\n", f.cReusable));
    ozError(("%d\n", static_cast<int>(f.fReusable)));
    ozError(("%d\n", static_cast<int>(f.reserved)));
    ozError(("%d\n", f.lid));
    ozError(("%d\n", f.txidUndo));
}

void ozGetFTXBXS(FTXBXS& f, ozStream* s) {
    fromStream(f, s, cbFTXBXS, oz::readFTXBXSBody);
    // Each record read is also printed field by field through ozError.
    ozListFTXBXS(f);
}

int ozGetATRD_PLCF(oz::Plcf<ATRD>& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    oz::readPLCF(s, fc, lcb, cbATRD, table, oz::readATRDBody, "annotation references");
    return 0;
}

int ozGetBKF_PLCF(oz::Plcf<BKF>& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    oz::readPLCF(s, fc, lcb, cbBKF, table, oz::readBKFBody, "annotation bookmark starts");
    return 0;
}

int ozGetBKL_PLCF(oz::Plcf<BKL>& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    // Word (6, 95 and 97 alike) writes bookmark-end tables as positions only:
    // n bookmarks take 4(n+1) bytes. Counting 2-byte records there would
    // drop the ends of every bookmark past two thirds of the table.
    oz::readPLCF(s, fc, lcb, 0, table, oz::readBKLBody, "annotation bookmark ends");
    return 0;
}

int ozGetSED_PLCF(oz::Plcf<SED>& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    oz::readPLCF(s, fc, lcb, cbSED, table, oz::readSEDBody, "section descriptors");
    return 0;
}

int ozGetBKD_PLCF(oz::Plcf<BKD>& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    oz::readPLCF(s, fc, lcb, cbBKD, table, oz::readBKDBody, "text-box break descriptors");
    for (uint32_t cp : table.cps) ozError(("bkd cp is %d\n", static_cast<int>(cp)));
    for (const BKD& b : table.recs) ozError(("bkd id is %x\n", static_cast<unsigned>(static_cast<int>(b.ipgd))));
    return 0;
}

int ozGetFTXBXS_PLCF(oz::Plcf<FTXBXS>& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    oz::readPLCF(s, fc, lcb, cbFTXBXS, table, oz::readFTXBXSBody, "text-box story descriptors");
    for (const FTXBXS& f : table.recs) ozListFTXBXS(f);
    return 0;
}

namespace {

// The bookmark string whose tag is `tag`, or -1. Strings whose extra data
// cannot hold a tag never match.
long findBookmarkString(const STTBF& names, int32_t tag) {
    for (size_t j = 0; j < names.extraData.size(); ++j) {
        const auto& extra = names.extraData[j];
        if (extra.size() < 6) continue;
        oz::ByteCursor cur(extra);
        // Two bytes precede the 32-bit tag in each entry's extra data; the first entry whose tag
        // matches wins.
        cur.skip(2);
        if (cur.u32() == static_cast<uint32_t>(tag)) return static_cast<long>(j);
    }
    return -1;
}

}  // namespace

ATRD* ozGetCommentBounds(uint32_t* cpFirst, uint32_t* cpLim, uint32_t cp, uint32_t* next, oz::CommentTables& tables) {
    const std::vector<uint32_t>& atrdCps = tables.atrds.cps;
    const std::vector<uint32_t>& bkfCps = tables.starts.cps;
    const std::vector<uint32_t>& bklCps = tables.ends.cps;
    size_t nAtrd = tables.atrds.size();
    size_t nBkf = tables.starts.size();
    size_t nBkl = tables.ends.size();

    // `next` is the index of the annotation reference to take; without it the first reference is
    // taken on every call.
    size_t i = next ? *next : 0;
    // Positions this close to the top of the CP range lie past any text and
    // would collide with the "not known" and "no more" values of a comment end.
    constexpr uint32_t cpTop = cpNoMoreComments - 1;
    if (i >= nAtrd || atrdCps[i] >= cpTop || cp >= cpTop) {
        // Past the last reference `next` is left at least at the table's count, so later calls
        // keep answering with no more comments.
        if (next) *next = static_cast<uint32_t>(std::max(i, nAtrd));
        *cpLim = cpNoMoreComments;
        return nullptr;
    }
    if (next) *next = static_cast<uint32_t>(i + 1);

    ATRD& a = tables.atrds.recs[i];
    uint32_t ref = atrdCps[i];
    uint32_t first = ref;
    // By default a comment covers only its reference character.
    uint32_t lim = ref + 1;
    if (a.lTagBkmk != -1) {
        long j = findBookmarkString(tables.bookmarkNames, a.lTagBkmk);
        // The string's index also picks the bookmark start, whose ibkl picks the end; a range
        // whose end is not past its start is ignored.
        if (j >= 0 && static_cast<size_t>(j) < nBkf) {
            int16_t ibkl = tables.starts.recs[j].ibkl;
            if (ibkl >= 0 && static_cast<size_t>(ibkl) < nBkl && bklCps[ibkl] > bkfCps[j]) {
                first = bkfCps[j];
                lim = bklCps[ibkl];
            }
        }
    }
    // The range begins no earlier than `cp` and covers at least one character: reference 50 with
    // bookmark 40 to 60 and cp 45 gives 45 to 60, while cp 70 gives 70 to 71.
    if (first < cp) first = cp;
    if (lim <= first) lim = first + 1;
    if (lim > cpTop) lim = cpTop;
    *cpFirst = first;
    *cpLim = lim;
    return &a;
}

std::u16string oz::atrdInitials(const ATRD& a) {
    // The first word is the count; a count beyond the words that follow it is cut to them, and
    // each word becomes one UTF-16 unit.
    size_t n = std::min<size_t>(a.xstUsrInitl[0], a.xstUsrInitl.size() - 1);
    std::u16string out;
    for (size_t k = 0; k < n; ++k) out.push_back(static_cast<char16_t>(a.xstUsrInitl[1 + k]));
    return out;
}
