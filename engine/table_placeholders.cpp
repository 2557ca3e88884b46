// Word has no table element in its text: a table is a run of paragraphs
// marked fInTable, each cell ending with a cell mark and each row with a
// row-end paragraph (fTtp) that carries the row's TAP. These placeholders,
// placed in the paragraph templates, rebuild the table markup from that
// stream: "table.begin", "row.begin", "cell.begin" (or "lastcell.begin" for
// a row's last cell) at a paragraph's begin, their ends at the paragraph
// that holds the cell mark or ends the row, and "table.end" at the first
// paragraph after the table.
//
// The values (spans, widths, colours) read the current cell of the current
// row. The row's cell count and the cell and row indexes can disagree with
// the document's real cells in a damaged document (a row whose row end was
// never found has no cells; a row may hold more cell marks than cells), and
// such a table may have no grid at all. A cell the row or the grid does not
// know is then one column and one row: it spans 1 and 1, takes its whole row
// and is white; a row of no known width spans the text. Every value is thus
// one the markup can use.
#include "engine/table_placeholders.h"

#include <algorithm>
#include <cstdint>

#include "model/section.h"
#include "model/sprm_table.h"
#include "model/table.h"

namespace {


bool cellEnded(const ExpandData* ed) { return ed->parseState && ed->parseState->cellEnded; }

void clearCellEnded(ExpandData* ed) {
    if (ed->parseState) ed->parseState->cellEnded = 0;
}

// Closes the open cell with the end of template `t`; the next cell becomes current.
void closeCell(ExpandData* ed, int t) {
    oz::closeListsAtTableBoundary(ed);
    ed->cellIndex += 1;
    EXPAND(ed, t, 1);
    ed->statics.fintable = 0;
}

// A table ends: whatever of it is still open (a cell and a row the document
// never ended, as at the end of a text that stops inside a table) is closed
// first, so that the markup stays balanced and the next table starts afresh.
void endTable(ExpandData* ed) {
    oz::ExpandStatics& s = ed->statics;
    oz::closeListsAtTableBoundary(ed);
    if (s.fintable) closeCell(ed, s.lastcell ? TT_LASTCELL : TT_CELL);
    if (!s.fttp) EXPAND(ed, TT_ROW, 1);
    EXPAND(ed, TT_TABLE, 1);
    s.table = 0;
    s.fttp = 1;
    s.fintable = 0;
    s.lastcell = 0;
    ed->rowIndex = 0;
    ed->cellIndex = 0;
    // The next table's grid is computed afresh.
    if (ed->parseState) ed->parseState->tableAnalysed = 0;
}

// The current cell's index when it is a cell of the row, else -1.
int currentCell(const ExpandData* ed, const TAP& tap) {
    return ed->cellIndex >= 0 && ed->cellIndex < oz::rowCells(tap) ? ed->cellIndex : -1;
}

// The current row's index when it is a row of the table's grid, else -1.
long currentRow(const ExpandData* ed) {
    const ozParseState* ps = ed->parseState;
    if (!ps || ed->rowIndex < 0) return -1;
    auto row = static_cast<size_t>(ed->rowIndex);
    return row < ps->rowSpans.size() && row < ps->tableRowCount ? static_cast<long>(row) : -1;
}

// The index of the first grid edge from `from` on that is the same edge as
// `edge`; the edge count when there is none.
uint32_t gridEdge(const ozParseState* ps, uint32_t from, int16_t edge) {
    uint32_t n = std::min<uint32_t>(ps->cellEdgeCount, static_cast<uint32_t>(ps->cellEdges.size()));
    for (uint32_t i = from; i < n; ++i)
        if (cellCompEQ(&ps->cellEdges[i], &edge)) return i;
    return n;
}

void colour(ExpandData* ed, int ico) {
    if (ico >= 1 && ico <= 16) EXPAND(ed, TT_BLACK + 3 * (ico - 1), 0);
}

// The width, in percent, of a cell or row whose width is not known: the
// whole of its row, or of the text.
constexpr double kWhole = 100.0;

void value(ExpandData* ed, int token, const PAP& pap) {
    const TAP& tap = pap.ptap;
    const ozParseState* ps = ed->parseState;
    int cells = oz::rowCells(tap);
    int cell = currentCell(ed, tap);
    switch (token) {
        case TT_COLSPAN: {
            if (!pap.fInTable) return;
            uint32_t span = 1;
            if (cell >= 0 && ps && ps->cellEdgeCount > 0) {
                uint32_t i = gridEdge(ps, 0, tap.rgdxaCenter[cell]);
                uint32_t j = gridEdge(ps, i, tap.rgdxaCenter[cell + 1]);
                // Edges the grid merged into one cover no column of it.
                span = std::max<uint32_t>(j - i, 1);
            }
            oz::appendDecimal(ed, span);
            return;
        }
        case TT_ROWSPAN: {
            long row = currentRow(ed);
            if (!ps || row < 0 || cell < 0 || static_cast<size_t>(cell) >= ps->rowSpans[row].size()) {
                oz::appendValue(ed, "1");
                return;
            }
            oz::appendDecimal(ed, ps->rowSpans[row][cell]);
            return;
        }
        case TT_CELLRELWIDTH: {
            int total = cell < 0 ? 0 : tap.rgdxaCenter[cells] - tap.rgdxaCenter[0];
            // A row of no width has no shares.
            double share = total == 0 ? kWhole : (tap.rgdxaCenter[cell + 1] - tap.rgdxaCenter[cell]) * 100.0 / total;
            oz::appendFixed(ed, share, 2);
            return;
        }
        case TT_CELLRELPAGEWIDTH: {
            if (cell < 0) {
                oz::appendFixed(ed, kWhole, 2);
                return;
            }
            auto width = static_cast<int16_t>(tap.rgdxaCenter[cell + 1] - tap.rgdxaCenter[cell]);
            oz::appendFixed(ed, ozRelativeWidth(width, ed->sectionProps), 2);
            return;
        }
        case TT_TABLERELWIDTH: {
            if (cells == 0) {
                oz::appendFixed(ed, kWhole, 2);
                return;
            }
            auto width = static_cast<int16_t>(tap.rgdxaCenter[cells] - tap.rgdxaCenter[0]);
            oz::appendFixed(ed, ozRelativeWidth(width, ed->sectionProps), 2);
            return;
        }
        case TT_CELLBGCOLOR: {
            long row = currentRow(ed);
            int ico = cell < 0 || row < 0 ? 0
                                          : ozCellBgColor(static_cast<int>(row), cell, cells, ps->tableRowCount,
                                                          &tap.tlp);
            colour(ed, ico == 0 ? 8 : ico);
            return;
        }
        default: return;
    }
}

}  // namespace

bool oz::tablePlaceholder(ExpandData* ed, int token) {
    if (!oz::tableToken(token)) return false;
    oz::ExpandStatics& s = ed->statics;
    const ozParseState* ps = ed->parseState;
    switch (token) {
        case TT_TEXT_BEGIN:
            EXPAND(ed, TT_TEXT, 0);
            s.txt = 1;
            return true;
        case TT_TEXT_END:
            if (s.txt) {
                EXPAND(ed, TT_TEXT, 1);
                s.txt = 0;
            }
            return true;
        case TT_NO_ROWS:
            oz::appendDecimal(ed, ps ? ps->tableRowCount : 0u);
            return true;
        case TT_NO_COLS:
            // Columns lie between edges: no edges, no columns.
            oz::appendDecimal(ed, ps && ps->cellEdgeCount > 0 ? ps->cellEdgeCount - 1 : 0u);
            return true;
        default: break;
    }
    const PAP* pap = oz::recordAs<PAP>(ed);
    if (!pap) return true;
    const TAP& tap = pap->ptap;
    switch (token) {
        case TT_TABLE_BEGIN:
            if (pap->fInTable && !s.table) {
                oz::closeListsAtTableBoundary(ed);
                EXPAND(ed, TT_TABLE, 0);
                s.table = 1;
            }
            break;
        case TT_TABLE_END:
            if (!pap->fInTable && s.table) endTable(ed);
            break;
        case TT_ROW_BEGIN:
            if (pap->fInTable && !pap->fTtp && s.fttp) {
                oz::closeListsAtTableBoundary(ed);
                EXPAND(ed, TT_ROW, 0);
                s.fttp = 0;
            }
            break;
        case TT_ROW_END:
            if (pap->fTtp && !s.fttp) {
                oz::closeListsAtTableBoundary(ed);
                ed->rowIndex += 1;
                EXPAND(ed, TT_ROW, 1);
                ed->cellIndex = 0;
                s.fttp = 1;
            } else if (pap->fTtp && ed->cellIndex > 0) {
                // A row whose every cell was covered from above and left out
                // never opened; it is still a row of the grid.
                ed->rowIndex += 1;
                ed->cellIndex = 0;
            }
            break;
        case TT_CELL_BEGIN:
            if (!s.fintable && pap->fInTable) {
                oz::closeListsAtTableBoundary(ed);
                EXPAND(ed, TT_CELL, 0);
                s.fintable = 1;
            }
            break;
        case TT_CELL_END:
            if (cellEnded(ed)) {
                if (s.fintable) closeCell(ed, TT_CELL);
                clearCellEnded(ed);
            }
            break;
        case TT_LASTCELL_BEGIN:
            if (!s.fintable && pap->fInTable && ed->cellIndex == oz::rowCells(tap) - 1) {
                oz::closeListsAtTableBoundary(ed);
                EXPAND(ed, TT_LASTCELL, 0);
                s.fintable = 1;
                s.lastcell = 1;
            }
            break;
        case TT_LASTCELL_END:
            if (cellEnded(ed) && s.lastcell) {
                if (s.fintable) closeCell(ed, TT_LASTCELL);
                clearCellEnded(ed);
                s.lastcell = 0;
            }
            break;
        case TT_COLSPAN:
        case TT_ROWSPAN:
        case TT_CELLRELWIDTH:
        case TT_CELLRELPAGEWIDTH:
        case TT_TABLERELWIDTH:
        case TT_CELLBGCOLOR:
            value(ed, token, *pap);
            break;
        default:
            return false;  // a container's own tag
    }
    return true;
}
