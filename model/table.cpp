/*
 * Builds what the walk needs to lay out a table before it reaches the table's end. A paragraph
 * stepper maps a CP to its piece and FC, asks a subclass for the paragraph around that FC, and
 * turns the paragraph's limit FC back into a CP. fullTableInit collects each row's TAP into
 * TableRows, and setTableInfo merges their edges into one grid of columns and row spans in the
 * parse state. The parse state's tableAnalysed flag and rowTapMemo keep each look-ahead to once
 * per table and once per row. ozCellBgColor reads the shading of a table look from a fixed table.
 */
#include "model/table.h"

#include <algorithm>
#include <set>

#include "model/bounds.h"
#include "model/clx.h"
#include "model/oz.h"
#include "model/sprm_table.h"
#include "storage/error.h"

namespace {

// Both the number of rows in cellbgcolors and the bound that ozCellBgColor checks a look index
// against.
constexpr int kTableLooks = 40;

// The shading of each table look: per look, row class and cell class (0
// first, 1 even, 2 odd, 3 last) a Word colour index.
constexpr uint8_t cellbgcolors[kTableLooks][4][4] = {
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 0
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 1
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 2
    {{1, 1, 1, 1}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 3
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 4
    {{12, 12, 12, 12}, {16, 8, 8, 8}, {16, 8, 8, 8}, {16, 8, 8, 8}},  // 5
    {{9, 9, 9, 9}, {16, 16, 16, 16}, {16, 16, 16, 16}, {8, 8, 8, 8}},  // 6
    {{2, 2, 2, 2}, {8, 8, 8, 8}, {8, 8, 8, 8}, {15, 15, 15, 15}},  // 7
    {{1, 1, 1, 1}, {9, 11, 11, 11}, {9, 11, 11, 11}, {9, 11, 11, 11}},  // 8
    {{6, 6, 6, 6}, {7, 7, 7, 16}, {7, 7, 7, 16}, {7, 7, 7, 16}},  // 9
    {{1, 11, 11, 11}, {11, 3, 3, 3}, {11, 3, 3, 3}, {11, 3, 3, 3}},  // 10
    {{16, 16, 7, 16}, {16, 16, 7, 16}, {16, 16, 7, 16}, {16, 16, 7, 16}},  // 11
    {{9, 9, 9, 9}, {16, 16, 4, 16}, {16, 16, 4, 16}, {16, 16, 4, 16}},  // 12
    {{9, 9, 9, 9}, {15, 15, 16, 15}, {15, 15, 16, 15}, {15, 15, 16, 15}},  // 13
    {{1, 1, 1, 1}, {3, 3, 16, 3}, {3, 3, 16, 3}, {3, 3, 16, 3}},  // 14
    {{15, 15, 8, 15}, {15, 15, 8, 15}, {15, 15, 8, 15}, {15, 15, 8, 15}},  // 15
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 16
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 17
    {{7, 7, 7, 7}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 18
    {{7, 7, 7, 7}, {8, 8, 8, 8}, {8, 8, 8, 8}, {7, 7, 7, 7}},  // 19
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 20
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 21
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 22
    {{9, 9, 9, 9}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 23
    {{16, 16, 16, 16}, {8, 8, 8, 8}, {16, 16, 16, 16}, {8, 8, 8, 8}},  // 24
    {{11, 11, 11, 11}, {8, 8, 8, 8}, {4, 4, 4, 4}, {8, 8, 8, 8}},  // 25
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 26
    {{15, 15, 15, 15}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 27
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 28
    {{15, 15, 15, 15}, {15, 15, 15, 15}, {16, 16, 16, 16}, {15, 15, 15, 15}},  // 29
    {{16, 16, 16, 16}, {7, 7, 7, 7}, {16, 16, 16, 16}, {8, 8, 8, 8}},  // 30
    {{7, 7, 7, 7}, {6, 6, 6, 6}, {14, 14, 14, 14}, {6, 6, 6, 6}},  // 31
    {{15, 15, 15, 15}, {15, 15, 15, 15}, {15, 15, 15, 15}, {15, 15, 15, 15}},  // 32
    {{15, 15, 15, 15}, {15, 15, 15, 15}, {15, 15, 15, 15}, {15, 15, 15, 15}},  // 33
    {{15, 15, 16, 15}, {15, 15, 16, 15}, {15, 15, 16, 15}, {15, 15, 16, 15}},  // 34
    {{15, 15, 15, 15}, {15, 15, 15, 15}, {16, 16, 16, 16}, {15, 15, 15, 15}},  // 35
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 36
    {{1, 1, 1, 1}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}},  // 37
    {{8, 8, 8, 8}, {8, 8, 8, 8}, {10, 10, 10, 10}, {5, 5, 5, 5}},  // 38
    {{8, 8, 8, 8}, {4, 8, 8, 10}, {4, 8, 8, 10}, {4, 8, 8, 10}},  // 39
};

}  // namespace

// ---- Stepping through paragraphs -------------------------------------------

namespace {

// Where a CP lies: its piece, that piece's first CP and FC, its character
// width, and the CP up to which the stream holds the piece's text (the walk
// reads no further).
struct PieceAt {
    uint32_t piece = 0, cpFirst = 0, fcFirst = 0;
    // These are 64-bit so that cpFirst plus a character count, and the offset times width, cannot
    // wrap.
    uint64_t width = 1, cpHeld = 0;
};

PieceAt pieceAt(const CLX& clx, uint32_t piece) {
    PieceAt at;
    at.piece = piece;
    at.cpFirst = clx.cps[piece];
    uint32_t fcLim = 0;
    // A bounds result of 1 gives one byte per character; any other result gives two.
    at.width = ozGetPieceBoundsFC(&at.fcFirst, &fcLim, &clx, piece) == 1 ? 1 : 2;
    // Example: FCs 2000 to 2060 at width 2 hold 30 characters. A limit at or before the first FC
    // holds none.
    uint64_t chars = fcLim > at.fcFirst ? (fcLim - at.fcFirst) / at.width : 0;
    // The piece's own CP length caps the count. Example: CPs 100 to 150 with 30 characters held
    // give cpHeld 130.
    at.cpHeld = at.cpFirst + std::min<uint64_t>(clx.cps[piece + 1] - at.cpFirst, chars);
    return at;
}

// The piece that holds cp (piece CPs ascend), trying `hint` first; none
// past the last piece: the end of the text.
bool findPiece(const CLX& clx, uint32_t cp, uint32_t hint, uint32_t& piece) {
    // hint must be below pieceCount so that cps[hint + 1] exists, given that next() has checked
    // cps has more than pieceCount entries.
    if (hint < clx.pieceCount && clx.cps[hint] <= cp && cp < clx.cps[hint + 1]) {
        piece = hint;
        return true;
    }
    auto begin = clx.cps.begin();
    // The first piece start past cp, so the entry before it is the last piece starting at or
    // before cp. A cp before the first piece gives begin, which means no piece.
    auto it = std::upper_bound(begin, begin + clx.pieceCount, cp);
    if (it == begin) return false;
    piece = static_cast<uint32_t>(it - begin - 1);
    // A cp at or beyond cps[pieceCount] lies past the text.
    return cp < clx.cps[piece + 1];
}

}  // namespace

oz::TextParagraphStepper::TextParagraphStepper(ozParseState* ps, int version, uint32_t cp, uint32_t piece,
                                               const BinTable& bins)
    : ps_(ps), version_(version), bins_(bins), cp_(cp), piece_(piece) {
    // The look-ahead has its own page, which the destructor releases, so the walk's current page
    // is left as it is.
    ozInitPAPX_FKP(&page_);
}

oz::TextParagraphStepper::~TextParagraphStepper() { ozReleasePAPX_FKP(&page_); }

bool oz::TextParagraphStepper::next(PAP& pap, uint32_t& cpLim) {
    const CLX& clx = ps_->clx;
    // Every cps[piece + 1] read below needs pieceCount + 1 entries.
    if (clx.pieceCount == 0 || clx.cps.size() <= clx.pieceCount) return false;
    for (;;) {
        uint32_t piece = 0;
        if (!findPiece(clx, cp_, piece_, piece)) return false;
        PieceAt at = pieceAt(clx, piece);
        if (cp_ >= at.cpHeld) {
            // The stream holds no more of this piece: on to the next one.
            cp_ = clx.cps[piece + 1];
            piece_ = piece + 1;
            continue;
        }
        // The CP's byte offset in the stream, scaled by the piece's character width.
        uint64_t fc = at.fcFirst + (cp_ - at.cpFirst) * at.width;
        uint32_t lim = 0, limPiece = piece;
        // A limit piece out of range is treated like a missing paragraph.
        if (!paragraphAt(static_cast<uint32_t>(fc), piece, pap, lim, limPiece) || limPiece >= clx.pieceCount)
            return false;
        // The CP after the paragraph's mark, in the piece that holds it.
        PieceAt end = limPiece == piece ? at : pieceAt(clx, limPiece);
        // Rounded up, so a limit inside a two-byte character still moves past it. Example: lim =
        // fcFirst + 5 at width 2 gives 3 characters.
        uint64_t past = lim > end.fcFirst ? (uint64_t(lim) - end.fcFirst + end.width - 1) / end.width : 0;
        // The CP can go no further than the text the stream holds for the piece.
        uint64_t cpEnd = std::min<uint64_t>(end.cpHeld, end.cpFirst + past);
        // No paragraph of the pages holds the position: nothing to step to.
        if (cpEnd <= cp_) return false;
        cp_ = static_cast<uint32_t>(cpEnd);
        // The next call tries the mark's piece first.
        piece_ = limPiece;
        cpLim = cp_;
        return true;
    }
}

// The piece arguments go unused here, so limPiece keeps the piece the caller set.
bool oz::SimpleParagraphStepper::paragraphAt(uint32_t fc, uint32_t, PAP& pap, uint32_t& lim, uint32_t&) {
    uint32_t first = 0;
    // A nonzero result means no bounds were found.
    if (ozGetSimpleParaBounds(ps_, version_, &page_, &first, &lim, fc, bins_, ps_->mainStream) != 0) return false;
    ozAssembleSimplePAP(version_, &pap, lim, &page_, &ps_->stsh, ps_->dataStream);
    return true;
}

bool oz::ComplexParagraphStepper::paragraphAt(uint32_t fc, uint32_t piece, PAP& pap, uint32_t& lim,
                                              uint32_t& limPiece) {
    uint32_t first = 0;
    // A negative result means failure; otherwise the result is the piece that holds the
    // paragraph's mark.
    int p = ozGetComplexParaBounds(ps_, version_, &page_, &first, &lim, fc, &ps_->clx, bins_, piece,
                                   ps_->mainStream, memo_);
    if (p < 0) return false;
    limPiece = static_cast<uint32_t>(p);
    ozAssembleSimplePAP(version_, &pap, lim, &page_, &ps_->stsh, ps_->dataStream);
    // Applied after the page's PAP, so the piece's modifier overrides it.
    ozAssembleComplexPAP(version_, &pap, p, &ps_->stsh, &ps_->clx, ps_->dataStream);
    return true;
}

// ---- Rows -------------------------------------------------------------------

void oz::TableRows::add(const TAP& tap) {
    // A row has cells + 1 edges but only cells merge flags, which is why the offsets of the two
    // vectors drift apart by one per row.
    int cells = oz::rowCells(tap);
    // Recorded before the insert, so it is the row's first index in edges_.
    first_.push_back(static_cast<uint32_t>(edges_.size()));
    edges_.insert(edges_.end(), tap.rgdxaCenter.begin(), tap.rgdxaCenter.begin() + cells + 1);
    for (int i = 0; i < cells; ++i) {
        const TC& tc = tap.rgtc[i];
        // A cell that is not vertically merged is kNoMerge. A merged cell is kMergeStart when it
        // restarts the merge and kMergeAbove otherwise.
        merges_.push_back(!tc.fVertMerge ? kNoMerge : tc.fVertRestart ? kMergeStart : kMergeAbove);
    }
}

int oz::TableRows::cells(size_t r) const {
    // The last row runs to the end of edges_.
    size_t end = r + 1 < first_.size() ? first_[r + 1] : edges_.size();
    return static_cast<int>(end - first_[r]) - 1;
}

std::span<const int16_t> oz::TableRows::edges(size_t r) const {
    return std::span<const int16_t>(edges_).subspan(first_[r], static_cast<size_t>(cells(r)) + 1);
}

std::span<const uint8_t> oz::TableRows::merges(size_t r) const {
    // Each earlier row stored one more edge than merge flag. Example: rows of 3 and 2 cells start
    // at edges 0 and 4, and at merges 0 and 3.
    return std::span<const uint8_t>(merges_).subspan(first_[r] - r, static_cast<size_t>(cells(r)));
}

// ---- The grid -----------------------------------------------------------------

int cellCompEQ(const int16_t* a, const int16_t* b) {
    int d = int(*a) - int(*b);
    // Example: 1440 and 1443 are the same edge; 1440 and 1444 are not.
    return d >= -3 && d <= 3 ? 1 : 0;
}

// Since the edges differ by more than 3, this holds only when a lies more than 3 twips below b.
// Example: 1000 is less than 1010, but 1008 is not, because they are equal.
int cellCompLT(const int16_t* a, const int16_t* b) { return !cellCompEQ(a, b) && int(*a) < int(*b) + 3 ? 1 : 0; }

void oz::setTableInfo(ozParseState* ps, const TableRows& rows) {
    // Cleared first, so a table with no rows leaves an empty grid rather than the previous
    // table's.
    ps->rowSpans.clear();
    ps->cellEdges.clear();
    ps->cellEdgeCount = 0;
    ps->tableRowCount = static_cast<uint32_t>(rows.size());
    if (rows.size() == 0) {
        ozWarning("Broken tables, continuing and hoping for the best\n");
        return;
    }
    // Of several edges within 3 twips of each other, the one met first
    // (rows in order, edges left to right) stands for them all.
    std::set<int16_t> edges;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int16_t e : rows.edges(r)) {
            // The start is clamped so that e - 3 cannot wrap in int16_t. The first kept edge at or
            // above e - 3 is the only candidate within 3 twips. Example: with 1440 kept, 1442 is
            // dropped and 1445 is added.
            auto near = edges.lower_bound(static_cast<int16_t>(std::max(int(e) - 3, int(INT16_MIN))));
            if (near != edges.end() && cellCompEQ(&*near, &e)) continue;
            edges.insert(e);
        }
    }
    ps->cellEdges.assign(edges.begin(), edges.end());
    ps->cellEdgeCount = static_cast<uint32_t>(ps->cellEdges.size());

    ps->rowSpans.resize(rows.size());
    // Every cell starts with a span of 1.
    for (size_t r = 0; r < rows.size(); ++r) ps->rowSpans[r].assign(static_cast<size_t>(rows.cells(r)), 1);
    // Bottom up, so that the top cell of a merge collects the whole height.
    // A cell that restarts a merge begins a range of its own.
    for (size_t r = rows.size() - 1; r >= 1; --r) {
        auto below = rows.edges(r), above = rows.edges(r - 1);
        auto belowMerge = rows.merges(r), aboveMerge = rows.merges(r - 1);
        for (size_t j = 0; j < belowMerge.size(); ++j) {
            if (belowMerge[j] != TableRows::kMergeAbove) continue;
            for (size_t k = 0; k < aboveMerge.size(); ++k) {
                // A cell above that is not merged cannot take the span, and both of its edges must
                // match those of the cell below.
                if (aboveMerge[k] == TableRows::kNoMerge || !cellCompEQ(&above[k], &below[j]) ||
                    !cellCompEQ(&above[k + 1], &below[j + 1]))
                    continue;
                // The cell below may already hold the rows beneath it. Example: a three-row merge
                // gives the middle row 2, then the top row 3, and leaves 0 below.
                ps->rowSpans[r - 1][k] += ps->rowSpans[r][j];
                ps->rowSpans[r][j] = 0;
                // Only the first matching cell above takes the span.
                break;
            }
        }
    }
}

void ozSetTableInfo(ozParseState* ps, std::span<const TAP> rows) {
    oz::TableRows grid;
    for (const TAP& tap : rows) grid.add(tap);
    oz::setTableInfo(ps, grid);
}

// ---- Looking ahead ------------------------------------------------------------

void oz::fullTableInit(ozParseState* ps, ParagraphStepper& steps) {
    // Also checked by the wrappers. Here it keeps a direct call from rebuilding a grid the walk
    // already has.
    if (ps->tableAnalysed) return;
    TableRows rows;
    PAP pap;
    uint32_t lim = 0;
    while (steps.next(pap, lim)) {
        // A row-end paragraph with no cells adds no row.
        if (pap.fTtp && pap.ptap.itcMac != 0) rows.add(pap.ptap);
        // The first paragraph outside the table ends the walk; any row end it carries has already
        // been taken.
        if (!pap.fInTable) break;
    }
    setTableInfo(ps, rows);
    ps->tableAnalysed = 1;
    // Reset so that no row of an earlier table answers a lookup for this one.
    ps->rowTapMemo = RowTapMemo{};
}

void oz::rowTap(ozParseState* ps, PAP* pap, uint32_t cp, ParagraphStepper& steps) {
    RowTapMemo& memo = ps->rowTapMemo;
    // A CP inside the range found last reuses its answer without stepping.
    if (!memo.valid || cp < memo.cpFirst || cp >= memo.cpLim) {
        memo.valid = true;
        memo.found = false;
        memo.cpFirst = cp;
        // At least cp itself is covered, even when no row end follows.
        memo.cpLim = cp + 1;
        PAP look;
        uint32_t lim = cp;
        while (steps.next(look, lim)) {
            // Widened to each paragraph stepped over, up to and including the row end, so every
            // paragraph of the row hits the memo.
            memo.cpLim = std::max(memo.cpLim, lim);
            if (look.fTtp) {
                memo.found = true;
                memo.tap = look.ptap;
                break;
            }
        }
    }
    // When no row end was found, pap->ptap is left as it was.
    if (memo.found) pap->ptap = memo.tap;
}

void ozGetFullTableInit(ozParseState* ps, int version, uint32_t cp, const oz::BinTable& bins) {
    if (ps->tableAnalysed) return;
    // Begins with piece 0 as its first guess.
    oz::SimpleParagraphStepper steps(ps, version, cp, bins);
    oz::fullTableInit(ps, steps);
}

void ozGetRowTap(ozParseState* ps, PAP* pap, int version, uint32_t cp, const oz::BinTable& bins) {
    // The stepper is built on every call, but it reads only when the memo misses.
    oz::SimpleParagraphStepper steps(ps, version, cp, bins);
    oz::rowTap(ps, pap, cp, steps);
}

void ozGetComplexFullTableInit(ozParseState* ps, int version, uint32_t cp, const oz::BinTable& bins, uint32_t piece,
                               oz::ComplexBoundsMemo* memo) {
    if (ps->tableAnalysed) return;
    oz::ComplexParagraphStepper steps(ps, version, cp, piece, bins, memo);
    oz::fullTableInit(ps, steps);
}

void ozGetComplexRowTap(ozParseState* ps, PAP* pap, int version, uint32_t cp, const oz::BinTable& bins,
                        uint32_t piece, oz::ComplexBoundsMemo* memo) {
    oz::ComplexParagraphStepper steps(ps, version, cp, piece, bins, memo);
    oz::rowTap(ps, pap, cp, steps);
}

size_t TheTest(ozParseState* ps, int version, uint32_t cp, const oz::BinTable& bins, uint32_t piece,
               const std::function<void(const PAP&, uint32_t)>& see) {
    // The position is saved here and restored below, so the walk's reading continues where it
    // stood.
    uint32_t at = ps->mainStream ? ozStream_tell(ps->mainStream) : 0;
    oz::ComplexParagraphStepper steps(ps, version, cp, piece, bins, nullptr);
    PAP pap;
    uint32_t lim = cp;
    size_t n = 0;
    while (steps.next(pap, lim)) {
        ++n;
        if (see) see(pap, lim);
    }
    if (ps->mainStream) ozStream_goto(ps->mainStream, at);
    return n;
}

// ---- Table looks ---------------------------------------------------------------

namespace {
// Where a row or cell stands in its table, as the looks colour it; the
// values index the colour table.
enum class TablePosition { First = 0, Even = 1, Odd = 2, Last = 3 };

// The last wins over the first.
TablePosition positionOf(int64_t i, int64_t n) {
    // Checked first, so a single row or cell counts as the last. Example: with n = 5, positions 0
    // to 4 give First, Odd, Even, Odd, Last.
    if (i == n - 1) return TablePosition::Last;
    if (i == 0) return TablePosition::First;
    return i % 2 == 0 ? TablePosition::Even : TablePosition::Odd;
}
}  // namespace

int ozCellBgColor(int row, int cell, int cellCount, uint32_t rowCount, const TLP* tlp) {
    // A missing TLP uses look 0.
    int itl = tlp ? tlp->itl : 0;
    if (itl < 0 || itl >= kTableLooks) {
        // The look is reported one-based.
        ozWarning("Table Look %d requested, but theres only %d in the list\n", itl + 1, kTableLooks);
        return 8;
    }
    auto rowAt = static_cast<size_t>(positionOf(row, rowCount));
    auto cellAt = static_cast<size_t>(positionOf(cell, cellCount));
    // The table is indexed by look, then the row's class, then the cell's class.
    return cellbgcolors[itl][rowAt][cellAt];
}
