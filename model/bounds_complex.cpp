// Paragraph and run bounds in a fast-saved document. The formatted disk
// pages describe the stream in file order, but the text runs in piece order:
// a paragraph's mark may lie in a later piece than its first character, so
// the search for its end goes on piece by piece, and the search for its
// start goes back over the earlier pieces.
#include <algorithm>

#include "model/complex.h"
#include "model/oz.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

constexpr uint32_t kNoFC = 0xFFFFFFFFu;

// Keeps the stream's position across the page reads of a search.
class KeepPosition {
public:
    explicit KeepPosition(ozStream* s) : s_(s), at_(s ? ozStream_tell(s) : 0) {}
    ~KeepPosition() {
        if (s_) ozStream_goto(s_, at_);
    }
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;

private:
    ozStream* s_;
    uint32_t at_;
};

// Reads into *fkp the paragraph page that the bin table gives for fc.
bool readParaPage(ozParseState* ps, int version, PAPX_FKP* fkp, uint32_t fc, const oz::BinTable& bins, ozStream* s) {
    BTE bte;
    if (ozGetBTE_FromFC(&bte, fc, bins) != 0) {
        ozError(("BTE not found !\n"));
        return false;
    }
    ozGetPAPX_FKP(ps, version, fkp, bte.pn, s);
    return true;
}

// The candidate start the page gives for fc: fc itself when a paragraph
// starts there (the search answers fc + 1), else the FC before the last
// paragraph start below fc; kNoFC when the page has no FC below fc.
uint32_t pageParagraphStart(const PAPX_FKP* fkp, uint32_t fc) {
    uint32_t x = ozSearchNextLargestFCPAPX_FKP(fkp, fc);
    return x == 0 ? kNoFC : x - 1;
}

// What piece p says about the start of a paragraph that goes on past its
// end: the start the page shows at the piece's end, when it lies in p.
// Returns false when no page can be read.
bool startInPiece(ozParseState* ps, int version, uint32_t p, const CLX* clx, const oz::BinTable& bins,
                  PAPX_FKP* scratch, ozStream* s, uint32_t* start) {
    uint32_t e = ozGetEndFCPiece(p, clx);
    if (!readParaPage(ps, version, scratch, e, bins, s)) return false;
    uint32_t cand = pageParagraphStart(scratch, e);
    *start = cand != kNoFC && ozQuerySamePiece(cand, clx, p) ? cand : oz::ComplexBoundsMemo::kNoStart;
    return true;
}

// What piece p says about the end of a paragraph that began before it: the
// first paragraph limit the page shows after the piece's start, and whether
// it lies within the piece.
bool limitInPiece(ozParseState* ps, int version, uint32_t p, const CLX* clx, const oz::BinTable& bins,
                  PAPX_FKP* scratch, ozStream* s, uint32_t* x, bool* inPiece) {
    uint32_t first = 0, lim = 0;
    ozGetPieceBoundsFC(&first, &lim, clx, p);
    if (!readParaPage(ps, version, scratch, first, bins, s)) return false;
    *x = ozSearchNextSmallestFCPAPX_FKP(scratch, first);
    *inPiece = *x <= lim;
    return true;
}

}  // namespace

int ozGetComplexParafcFirst(ozParseState* ps, int version, uint32_t* fcFirst, uint32_t fc, const CLX* clx,
                            const oz::BinTable& bins, uint32_t piece, PAPX_FKP* fkp, ozStream* mainStream,
                            oz::ComplexBoundsMemo* memo) {
    uint32_t cand = pageParagraphStart(fkp, fc);
    if (cand != kNoFC && ozQuerySamePiece(cand, clx, piece)) {
        *fcFirst = cand;
        return 0;
    }
    // The paragraph began in an earlier piece: the latest earlier piece that
    // shows a paragraph start within itself has it.
    uint32_t below = std::min(piece, clx->pieceCount);
    uint32_t found = oz::ComplexBoundsMemo::kNoStart;
    PAPX_FKP scratch;
    if (memo) {
        if (memo->start.size() != clx->pieceCount) *memo = oz::ComplexBoundsMemo{};
        if (memo->start.empty()) memo->start.assign(clx->pieceCount, oz::ComplexBoundsMemo::kNoStart);
        for (; memo->startKnown < below; ++memo->startKnown) {
            uint32_t p = memo->startKnown, start = 0;
            if (!startInPiece(ps, version, p, clx, bins, &scratch, mainStream, &start)) return -1;
            if (start == oz::ComplexBoundsMemo::kNoStart && p > 0) start = memo->start[p - 1];
            memo->start[p] = start;
        }
        if (below > 0) found = memo->start[below - 1];
    } else {
        for (uint32_t p = below; p-- > 0;) {
            uint32_t start = 0;
            if (!startInPiece(ps, version, p, clx, bins, &scratch, mainStream, &start)) return -1;
            if (start != oz::ComplexBoundsMemo::kNoStart) {
                found = start;
                break;
            }
        }
    }
    *fcFirst = found != oz::ComplexBoundsMemo::kNoStart ? found : fc;
    return 0;
}

int ozGetComplexParafcLim(ozParseState* ps, int version, uint32_t* fcLim, uint32_t fc, const CLX* clx,
                          const oz::BinTable& bins, uint32_t piece, PAPX_FKP* fkp, ozStream* mainStream,
                          oz::ComplexBoundsMemo* memo) {
    uint32_t n = clx->pieceCount;
    uint32_t x = ozSearchNextSmallestFCPAPX_FKP(fkp, fc);
    if (x <= ozGetEndFCPiece(piece, clx)) {
        *fcLim = x;
        return static_cast<int>(piece);
    }
    if (n == 0) return -1;
    // The mark lies in a later piece: the first later piece whose page shows
    // a paragraph limit within it holds the mark.
    uint32_t from = piece + 1;
    if (from >= n) {
        *fcLim = x;
        return static_cast<int>(n - 1);
    }
    uint32_t p = from, scanFrom = from;
    uint32_t lastX = x;
    bool resumed = false;
    if (memo && memo->limValid && memo->limFrom <= from && from <= memo->limAt) {
        p = memo->limAt;
        scanFrom = memo->limFrom;
        lastX = memo->limX;
        resumed = true;
    }
    // Each piece's page is read into *fkp: it ends with the page that showed
    // the limit, from which the paragraph's properties come.
    for (; p < n; ++p) {
        bool inPiece = false;
        if (!limitInPiece(ps, version, p, clx, bins, fkp, mainStream, &lastX, &inPiece)) return -1;
        if (inPiece) break;
    }
    if (resumed && p == n) {
        // Known to end without a limit: the page is the last piece's, as if
        // the search had run again.
        bool inPiece = false;
        if (!limitInPiece(ps, version, n - 1, clx, bins, fkp, mainStream, &lastX, &inPiece)) return -1;
    }
    if (memo) {
        memo->limFrom = scanFrom;
        memo->limAt = p;
        memo->limX = lastX;
        memo->limValid = true;
    }
    *fcLim = lastX;
    return static_cast<int>(p < n ? p : n - 1);
}

int ozGetComplexParaBounds(ozParseState* ps, int version, PAPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                           uint32_t fc, const CLX* clx, const oz::BinTable& bins, uint32_t piece, ozStream* mainStream,
                           oz::ComplexBoundsMemo* memo) {
    if (fc == kNoFC) {
        ozError(("Para Bounds not found !, this is ok if this is the last para, otherwise its a disaster\n"));
        return -1;
    }
    KeepPosition keep(mainStream);
    if (!readParaPage(ps, version, fkp, fc, bins, mainStream)) return -1;
    if (clx->pieceCount == 0) return -1;
    piece = std::min(piece, clx->pieceCount - 1);
    uint32_t first = 0, lim = 0;
    if (ozGetComplexParafcFirst(ps, version, &first, fc, clx, bins, piece, fkp, mainStream, memo) != 0) return -1;
    // The search back may have read other pages.
    if (!readParaPage(ps, version, fkp, fc, bins, mainStream)) return -1;
    int result = ozGetComplexParafcLim(ps, version, &lim, fc, clx, bins, piece, fkp, mainStream, memo);
    if (result < 0) return -1;
    *fcFirst = first;
    *fcLim = lim;
    return result;
}

int ozGetComplexCharfcFirst(ozParseState* ps, int version, uint32_t* fcFirst, uint32_t fc, const CLX* clx,
                            const oz::BinTable& bins, uint32_t piece, CHPX_FKP* fkp, ozStream* mainStream) {
    (void)ps, (void)version, (void)clx, (void)bins, (void)piece, (void)mainStream;
    *fcFirst = ozSearchNextLargestFCCHPX_FKP(fkp, fc);
    return 0;
}

int ozGetComplexCharfcLim(ozParseState* ps, int version, uint32_t* fcLim, uint32_t fc, const CLX* clx,
                          const oz::BinTable& bins, uint32_t piece, CHPX_FKP* fkp, ozStream* mainStream) {
    (void)ps, (void)version, (void)bins, (void)mainStream;
    *fcLim = ozSearchNextSmallestFCPAPX_FKP(fkp, fc);
    if (clx->pieceCount > 0 && piece >= clx->pieceCount) return static_cast<int>(clx->pieceCount - 1);
    return static_cast<int>(piece);
}

int ozGetComplexCharBounds(ozParseState* ps, int version, CHPX_FKP* fkp, uint32_t* fcFirst, uint32_t* fcLim,
                           uint32_t fc, const CLX* clx, const oz::BinTable& bins, uint32_t piece,
                           ozStream* mainStream) {
    if (fc == kNoFC) return -1;
    BTE bte;
    if (ozGetBTE_FromFC(&bte, fc, bins) != 0) {
        ozError(("BTE not found !\n"));
        return -1;
    }
    KeepPosition keep(mainStream);
    ozGetCHPX_FKP(ps, version, fkp, bte.pn, mainStream);
    ozGetComplexCharfcFirst(ps, version, fcFirst, fc, clx, bins, piece, fkp, mainStream);
    return ozGetComplexCharfcLim(ps, version, fcLim, fc, clx, bins, piece, fkp, mainStream);
}
