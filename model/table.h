// Table grid analysis. Word stores a table row by row: the cells' paragraphs
// carry fInTable and each row ends with a row-end paragraph (fTtp) whose PAP
// holds the row's TAP. Markup needs more than one row at a time: the table's
// common grid of cell edges (for column spans), the vertical merges (row
// spans) and a row's cells already at its first paragraph. When the walk
// enters a table it looks ahead through the paragraphs that follow: once per
// table for the grid, once per row for the row's TAP.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "model/complex.h"
#include "model/fkp.h"
#include "model/pap.h"
#include "model/records.h"

struct ozParseState;
struct TLP;

namespace oz {

// The paragraphs from a position on, one PAP at a time: what the look-ahead
// sees of the text.
class ParagraphStepper {
public:
    virtual ~ParagraphStepper() = default;
    // The next paragraph's PAP and the CP after its end; false when there is
    // no further paragraph. Every paragraph given ends after the one before.
    virtual bool next(PAP& pap, uint32_t& cpLim) = 0;
};

// Steps through the text from a CP on, piece by piece, as the walk reads it:
// the paragraph that holds the position, its PAP, then the position after
// its end. How a paragraph's bounds are found and its PAP assembled is the
// one thing that differs between documents with and without fast-save.
// Stops at the end of the text, where no further paragraph is found, and
// wherever the position would not advance. Reads pages into a page of its
// own and keeps the stream's position: the walk's reading is undisturbed.
class TextParagraphStepper : public ParagraphStepper {
public:
    TextParagraphStepper(ozParseState* ps, int version, uint32_t cp, uint32_t piece, const BinTable& bins);
    ~TextParagraphStepper() override;
    bool next(PAP& pap, uint32_t& cpLim) override;

protected:
    // The paragraph around fc, which lies in `piece`: its PAP and its limit
    // FC, which lies in *limPiece (set to `piece` beforehand). False when
    // there is no paragraph to give.
    virtual bool paragraphAt(uint32_t fc, uint32_t piece, PAP& pap, uint32_t& lim, uint32_t& limPiece) = 0;

    ozParseState* ps_;
    int version_;
    const BinTable& bins_;
    PAPX_FKP page_;

private:
    uint32_t cp_;
    uint32_t piece_;  // where to look for cp_ first
};

// Documents without fast-save: the simple paragraph bounds, the PAP from
// the paragraph's page.
class SimpleParagraphStepper : public TextParagraphStepper {
public:
    SimpleParagraphStepper(ozParseState* ps, int version, uint32_t cp, const BinTable& bins)
        : TextParagraphStepper(ps, version, cp, 0, bins) {}

protected:
    bool paragraphAt(uint32_t fc, uint32_t piece, PAP& pap, uint32_t& lim, uint32_t& limPiece) override;
};

// Fast-saved documents: bounds that look across pieces (the paragraph's mark
// may lie in a later piece), the PAP from the page of the mark with the
// modifier of the mark's piece on top, as the walk assembles it.
class ComplexParagraphStepper : public TextParagraphStepper {
public:
    ComplexParagraphStepper(ozParseState* ps, int version, uint32_t cp, uint32_t piece, const BinTable& bins,
                            ComplexBoundsMemo* memo)
        : TextParagraphStepper(ps, version, cp, piece, bins), memo_(memo) {}

protected:
    bool paragraphAt(uint32_t fc, uint32_t piece, PAP& pap, uint32_t& lim, uint32_t& limPiece) override;

private:
    ComplexBoundsMemo* memo_;
};

// The rows of a table as the grid needs them: each row's boundaries and, per
// cell, how it merges with the cell above.
class TableRows {
public:
    enum : uint8_t { kNoMerge = 0, kMergeAbove = 1, kMergeStart = 2 };
    void add(const TAP& tap);
    size_t size() const { return first_.size(); }
    // Cells of row r and its cells + 1 boundaries.
    int cells(size_t r) const;
    std::span<const int16_t> edges(size_t r) const;
    std::span<const uint8_t> merges(size_t r) const;

private:
    std::vector<int16_t> edges_;   // every row's boundaries, row after row
    std::vector<uint8_t> merges_;  // every row's cells, row after row
    std::vector<uint32_t> first_;  // per row: its first boundary in edges_
};

// What the row look-ahead found last: the paragraphs from cpFirst up to
// cpLim belong to one row, whose TAP is `tap` (none found: `found` false).
// A row's TAP is thus looked for once per row, not once per paragraph.
struct RowTapMemo {
    bool valid = false;
    bool found = false;
    uint32_t cpFirst = 0;
    uint32_t cpLim = 0;
    TAP tap{};
};

// The look-ahead, written once over a stepper that starts at the paragraph
// the walk is entering. Rows are the row-end paragraphs (fTtp) with cells:
// a nested table's inner row ends carry a TAP without fTtp and are
// paragraphs of their outer cell.
void fullTableInit(ozParseState* ps, ParagraphStepper& steps);
// The TAP of the row that holds the paragraph at `cp`, into pap->ptap; a
// paragraph of the row the last call found takes it from the memo.
void rowTap(ozParseState* ps, PAP* pap, uint32_t cp, ParagraphStepper& steps);
// The grid from the rows: cellEdges, rowSpans, cellEdgeCount.
void setTableInfo(ozParseState* ps, const TableRows& rows);

}  // namespace oz

// Two edges are the same edge when they differ by at most 3 twips.
int cellCompEQ(const int16_t* a, const int16_t* b);
// a is before b and not the same edge.
int cellCompLT(const int16_t* a, const int16_t* b);

// The walk's look-ahead at a paragraph with fInTable and without fTtp that
// starts at `cp`: the grid once per table (nothing while tableAnalysed is
// set), then the row's TAP into the PAP.
void ozGetFullTableInit(ozParseState* ps, int version, uint32_t cp, const oz::BinTable& bins);
void ozGetRowTap(ozParseState* ps, PAP* pap, int version, uint32_t cp, const oz::BinTable& bins);
// The same in a fast-saved document, whose walk stands at `cp` in `piece`.
// `memo` (may be null) is what the walk's own searches across pieces learnt.
void ozGetComplexFullTableInit(ozParseState* ps, int version, uint32_t cp, const oz::BinTable& bins, uint32_t piece,
                               oz::ComplexBoundsMemo* memo = nullptr);
void ozGetComplexRowTap(ozParseState* ps, PAP* pap, int version, uint32_t cp, const oz::BinTable& bins,
                        uint32_t piece, oz::ComplexBoundsMemo* memo = nullptr);
// The paragraphs of a fast-saved document as its table look-ahead sees them,
// from `cp` in `piece` to the end of the text: each PAP and the CP after its
// paragraph go to `see`. The number of paragraphs; the stream's position is
// kept.
size_t TheTest(ozParseState* ps, int version, uint32_t cp, const oz::BinTable& bins, uint32_t piece,
               const std::function<void(const PAP&, uint32_t)>& see);
// The grid from the rows' TAPs; no rows gives a warning and no grid.
void ozSetTableInfo(ozParseState* ps, std::span<const TAP> rows);

// The table look's shading of a cell as a Word colour index (1-16): by the
// look `itl` (0-39), the row's class and the cell's class (first, even, odd,
// last; the last wins over the first). Any other look: a warning and 8 (white).
int ozCellBgColor(int row, int cell, int cellCount, uint32_t rowCount, const TLP* tlp);
