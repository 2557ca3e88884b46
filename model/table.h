// Table grid analysis. Word stores a table row by row: the cells' paragraphs
// carry fInTable and each row ends with a row-end paragraph (fTtp) whose PAP
// holds the row's TAP. Markup needs more than one row at a time: the table's
// common grid of cell edges (for column spans), the vertical merges (row
// spans) and a row's cells already at its first paragraph. When the walk
// enters a table it looks ahead through the paragraphs that follow: once per
// table for the grid, once per row for the row's TAP.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/fkp.h"
#include "model/pap.h"
#include "model/records.h"

struct ozParseState;
struct TLP;

namespace oz {

// The paragraphs from a position on, one PAP at a time: what the look-ahead
// sees of the text. A stepper for documents without fast-save is below; the
// fast-saved walk brings its own (piece-aware bounds and piece modifiers).
class ParagraphStepper {
public:
    virtual ~ParagraphStepper() = default;
    // The next paragraph's PAP and the CP after its end; false when there is
    // no further paragraph. Every paragraph given ends after the one before.
    virtual bool next(PAP& pap, uint32_t& cpLim) = 0;
};

// Paragraph bounds from the bin table's pages, the PAP assembled from the
// paragraph's page as the walk does. Stops at the end of the text and
// wherever the position would not advance.
class SimpleParagraphStepper : public ParagraphStepper {
public:
    SimpleParagraphStepper(ozParseState* ps, int version, uint32_t cp, const BinTable& bins);
    ~SimpleParagraphStepper() override;
    bool next(PAP& pap, uint32_t& cpLim) override;

private:
    ozParseState* ps_;
    int version_;
    uint32_t cp_;
    const BinTable& bins_;
    PAPX_FKP page_;  // a page of its own: the walk's pages stay as they are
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
// The grid from the rows' TAPs; no rows gives a warning and no grid.
void ozSetTableInfo(ozParseState* ps, std::span<const TAP> rows);

// The table look's shading of a cell as a Word colour index (1-16): by the
// look `itl` (0-39), the row's class and the cell's class (first, even, odd,
// last; the last wins over the first). Any other look: a warning and 8 (white).
int ozCellBgColor(int row, int cell, int cellCount, uint32_t rowCount, const TLP* tlp);
