// Table markup: the structure placeholders open and close tables, rows and
// cells at the right paragraphs of a walked table, and the value
// placeholders give spans, widths, counts and colours of the current cell,
// nothing for a cell or row outside the row or the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/callbacks.h"
#include "engine/cli.h"
#include "engine/entities.h"
#include "engine/text.h"
#include "model/section.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/run.h"
#include "support/callback_run.h"

namespace {

// Each structure template prints a marker; the paragraph's own text is "()".
const char kStructure[] =
    "<c>"
    "<paragraph><begin><table.end/><table.begin/><row.begin/><lastcell.begin/><cell.begin/><text.begin/></begin>"
    "<end><text.end/><lastcell.end/><cell.end/><row.end/><table.end/></end></paragraph>"
    "<text><begin>(</begin><end>)</end></text>"
    "<table><begin>T{</begin><end>}T</end></table>"
    "<row><begin>R{</begin><end>}R</end></row>"
    "<cell><begin>C{</begin><end>}C</end></cell>"
    "<lastcell><begin>L{</begin><end>}L</end></lastcell>"
    "</c>";

// Drives the handlers directly with hand-built records instead of a parsed document. `ps`, `ed`,
// load() and the handlers come from CallbackRun, and every byte the templates print goes to the
// temporary file `out`, which output() reads back.
class TableMarkup : public ::testing::Test, protected oztest::CallbackRun {
protected:
    // `out` is created as the fixture is built, before SetUp runs, so the sink is in place before
    // any test writes. Closing the tmpfile in TearDown also removes it.
    void SetUp() override { ed.out.setSink(out); }
    void TearDown() override { fclose(out); }
    std::string output() {
        // Buffered text reaches the file only after this flush. readBack then returns everything
        // written since SetUp, so a later call repeats the earlier text, as CoveredCellsLeftOut
        // expects.
        ed.out.flush();
        return oztest::readBack(out);
    }

    // One paragraph as the walk raises it; `mark` when it ends with a cell
    // mark (the walk sets cellEnded as it outputs the mark).
    void paragraph(PAP& pap, bool mark) {
        myelehandler(&ps, TagParaBegin, &pap, 0);
        // Set between begin and end so only the end handler sees the mark. With mark false the
        // paragraph stays inside its cell, and no cell-end marker follows its text.
        if (mark) ps.cellEnded = 1;
        myelehandler(&ps, TagParaEnd, &pap, 0);
    }
    // A row of cells of `paras` paragraphs each, then its row end.
    void row(const std::vector<int>& paras, const TAP& tap) {
        PAP cell;
        cell.fInTable = 1;
        cell.ptap = tap;
        // Only the last paragraph of each cell carries the mark. For example, {2, 1} raises marks
        // false, true for the first cell and true for the second, then the row-end paragraph.
        for (int n : paras)
            for (int k = 0; k < n; ++k) paragraph(cell, k == n - 1);
        PAP end = cell;
        // fTtp marks the row-end paragraph. In the expected outputs it prints }R and no () of its
        // own.
        end.fTtp = 1;
        paragraph(end, true);
    }

    FILE* out = tmpfile();
    oztest::StderrCapture reports;
};

// Edges are cell boundaries in twips, so n edges make n - 1 cells. For example, {0, 1000, 2000,
// 3000} gives itcMac 3, with cells 1000 wide.
TAP cells(std::vector<int16_t> edges) {
    TAP t;
    t.itcMac = static_cast<int16_t>(edges.size() - 1);
    for (size_t i = 0; i < edges.size(); ++i) t.rgdxaCenter[i] = edges[i];
    return t;
}

}  // namespace

// The last cell of each row takes the lastcell markers instead of the cell ones, and the second
// row opens no new table. }T comes when the first paragraph outside the table begins, before that
// paragraph's own ().
TEST_F(TableMarkup, TwoRowsOfThreeCells) {
    load(kStructure);
    mydochandler(&ps, TagDocBegin);
    TAP tap = cells({0, 1000, 2000, 3000});
    row({1, 1, 1}, tap);
    row({1, 1, 1}, tap);
    PAP after;
    paragraph(after, false);
    mydochandler(&ps, TagDocEnd);
    EXPECT_EQ(output(), "T{R{C{()}CC{()}CL{()}L}RR{C{()}CC{()}CL{()}L}R}T()");
    // The document end resets both walk counters to 0.
    EXPECT_EQ(ed.rowIndex, 0);
    EXPECT_EQ(ed.cellIndex, 0);
}

TEST_F(TableMarkup, CellOfTwoParagraphs) {
    load(kStructure);
    mydochandler(&ps, TagDocBegin);
    // C{ opens once for both paragraphs, and }C follows only the marked second one. With no
    // document end and no later paragraph, the table is never closed, so no }T appears.
    row({2, 1}, cells({0, 1000, 2000}));
    EXPECT_EQ(output(), "T{R{C{()()}CL{()}L}R");
}

// A text that ends inside a row: the document end closes the open cell, the
// row and the table, and the next table would start afresh.
TEST_F(TableMarkup, TableOpenAtTheDocumentEnd) {
    load(kStructure);
    mydochandler(&ps, TagDocBegin);
    PAP cell;
    cell.fInTable = 1;
    cell.ptap = cells({0, 1000, 2000});
    paragraph(cell, true);
    paragraph(cell, false);
    // Set here to check that the document end clears it along with the table statics.
    ps.tableAnalysed = 1;
    mydochandler(&ps, TagDocEnd);
    EXPECT_EQ(output(), "T{R{C{()}CL{()}L}R}T");
    EXPECT_EQ(ed.statics.fintable, 0);
    EXPECT_EQ(ed.statics.fttp, 1);
    EXPECT_EQ(ed.statics.table, 0);
    EXPECT_EQ(ps.tableAnalysed, 0);
}

// With "VertMergedCells", a cell covered from above is left out and the
// cells after it keep their own values.
TEST_F(TableMarkup, CoveredCellsLeftOut) {
    // The cell markers print the current cell's rowspan and colspan. VertMergedCells turns on
    // leaving out covered cells.
    load("<c>"
         "<paragraph><begin><table.end/><table.begin/><row.begin/><cell.begin/></begin>"
         "<end><cell.end/><row.end/><table.end/></end></paragraph>"
         "<row><begin>R{</begin><end>}R</end></row>"
         "<cell><begin>[<rowspan/>:<colspan/></begin><end>]</end></cell>"
         "<tableoverrides><VertMergedCells>1</VertMergedCells></tableoverrides>"
         "</c>");
    mydochandler(&ps, TagDocBegin);
    // A grid of three columns over two rows. rowSpans holds one value per cell of each row, where
    // 0 means covered from above: row 1's first cell lies under row 0's first cell, whose span is
    // 2.
    ps.cellEdges = {0, 1000, 2000, 3000};
    ps.cellEdgeCount = 4;
    ps.rowSpans = {{2, 1}, {0, 1}};
    ps.tableRowCount = 2;
    // Each row has cells 0-1000 and 1000-3000, so the second cell covers grid columns 1 and 2 and
    // prints colspan 2.
    row({1, 1}, cells({0, 1000, 3000}));
    row({1, 1}, cells({0, 1000, 3000}));
    EXPECT_EQ(output(), "R{[2:1][1:2]}RR{[1:2]}R");

    // A row whose every cell is covered prints nothing and still counts.
    ps.rowSpans = {{2, 2}, {0, 0}, {1, 1}};
    // Row 1 has every cell covered. rowIndex goes back to 0 so row 0 reads the first spans entry
    // again, and row 2 still reads the third entry, {1, 1}, after the silent row.
    ps.tableRowCount = 3;
    ed.rowIndex = 0;
    row({1, 1}, cells({0, 1000, 3000}));
    row({1, 1}, cells({0, 1000, 3000}));
    row({1, 1}, cells({0, 1000, 3000}));
    // The expectation keeps the first part's text because output() reads the whole file.
    EXPECT_EQ(output(), "R{[2:1][1:2]}RR{[1:2]}RR{[2:1][2:2]}RR{[1:1][1:2]}R");
}

// Each case sets a grid, the current cell and row, and a paragraph record, then expands one
// placeholder alone and compares ed.output.
TEST_F(TableMarkup, CellValues) {
    load("<c><dkblue><begin>navy</begin></dkblue><white><begin>white</begin></white>"
         "<black><begin>black</begin></black></c>");
    mydochandler(&ps, TagDocBegin);
    SEP sep;  // a text width of 8640 twips
    // 8640 = 12240 - 1800 - 1800 is the width that cellrelpagewidth and tablerelwidth divide by,
    // so a table 4320 wide gives 50.00.
    sep.xaPage = 12240;
    sep.dxaLeft = 1800;
    sep.dxaRight = 1800;
    struct Grid {
        std::vector<int16_t> edges;
        std::vector<std::vector<int32_t>> spans;
        uint32_t rows;
    };
    // Five edges make four grid columns. For each row, spans give the row count of each cell: in
    // row 0 the middle cell spans 3 rows, and rows 1 and 2 show 0 there because it is covered.
    const Grid grid4{{0, 1000, 2000, 3000, 4000}, {{1, 3, 1}, {1, 0, 1}, {1, 0, 1}}, 3};
    const Grid none{{}, {}, 0};
    struct Case {
        const char* name;
        const char* slot;
        std::vector<int16_t> row;
        int cell, rowIndex;
        const Grid* grid;
        const char* want;
        int itl = 0;
        bool inTable = true;
    };
    // Worked values. Edges 998 and 3002 are taken as grid edges 1000 and 3000, giving colspan 2. A
    // 1000-3000 cell of a row 4000 wide has cellrelwidth 2000 / 4000 = 50.00. A row of no width,
    // or a cell index outside the row, gives 100.00. A table 10000 wide against 8640 is capped at
    // 100.00. In look 23, row 0 is navy, while later rows and out-of-range cells are white.
    const Case cases[] = {
        {"colspan over grid edges 1 and 3", "<colspan/>", {0, 998, 3002, 4000}, 1, 0, &grid4, "2"},
        {"colspan of a plain cell", "<colspan/>", {0, 1000, 2000, 4000}, 0, 0, &grid4, "1"},
        {"colspan outside a table", "<colspan/>", {0, 1000, 2000}, 0, 0, &grid4, "", 0, false},
        {"colspan past the row's cells", "<colspan/>", {0, 1000, 2000}, 2, 0, &grid4, "1"},
        {"colspan without a grid", "<colspan/>", {0, 1000, 2000}, 0, 0, &none, "1"},
        {"colspan of a row without cells", "<colspan/>", {0}, 0, 0, &none, "1"},
        {"colspan of edges the grid merged", "<colspan/>", {0, 1000, 1002}, 1, 0, &grid4, "1"},
        {"rowspan without a grid", "<rowspan/>", {0, 1000}, 0, 0, &none, "1"},
        {"rowspan of a merge's top", "<rowspan/>", {0, 1000, 2000, 3000}, 1, 0, &grid4, "3"},
        {"rowspan of a covered cell", "<rowspan/>", {0, 1000, 2000, 3000}, 1, 2, &grid4, "0"},
        {"rowspan past the grid's rows", "<rowspan/>", {0, 1000, 2000, 3000}, 1, 3, &grid4, "1"},
        {"rowspan past the row's cells", "<rowspan/>", {0, 1000, 2000, 3000}, 3, 0, &grid4, "1"},
        {"cellrelwidth of the middle cell", "<cellrelwidth/>", {0, 1000, 3000, 4000}, 1, 0, &grid4, "50.00"},
        {"cellrelwidth of a row of no width", "<cellrelwidth/>", {500, 500, 500}, 0, 0, &grid4, "100.00"},
        {"cellrelwidth past the row", "<cellrelwidth/>", {0, 1000}, 1, 0, &grid4, "100.00"},
        {"cellrelwidth before the row", "<cellrelwidth/>", {0, 1000}, -1, 0, &grid4, "100.00"},
        {"cellrelpagewidth of a row without cells", "<cellrelpagewidth/>", {0}, 0, 0, &none, "100.00"},
        {"cellrelpagewidth", "<cellrelpagewidth/>", {0, 4320, 8640}, 1, 0, &grid4, "50.00"},
        {"tablerelwidth wider than the text", "<tablerelwidth/>", {0, 5000, 10000}, 0, 0, &grid4, "100.00"},
        {"tablerelwidth of half the text", "<tablerelwidth/>", {0, 2160, 4320}, 0, 0, &grid4, "50.00"},
        {"tablerelwidth of a row without cells", "<tablerelwidth/>", {0}, 0, 0, &none, "100.00"},
        {"no_cols", "<no_cols/>", {0, 1000}, 0, 0, &grid4, "4"},
        {"no_cols without a grid", "<no_cols/>", {0, 1000}, 0, 0, &none, "0"},
        {"no_rows", "<no_rows/>", {0, 1000}, 0, 0, &grid4, "3"},
        {"cellbgcolor of a first row in look 23", "<cellbgcolor/>", {0, 1000, 2000}, 1, 0, &grid4, "navy", 23},
        {"cellbgcolor of a body row in look 23", "<cellbgcolor/>", {0, 1000, 2000}, 1, 1, &grid4, "white", 23},
        {"cellbgcolor of look 3", "<cellbgcolor/>", {0, 1000, 2000}, 0, 0, &grid4, "black", 3},
        {"cellbgcolor past the row", "<cellbgcolor/>", {0, 1000, 2000}, 2, 0, &grid4, "white", 23},
        {"cellbgcolor past the grid", "<cellbgcolor/>", {0, 1000, 2000}, 0, 3, &grid4, "white", 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ps.cellEdges = c.grid->edges;
        ps.cellEdgeCount = static_cast<uint32_t>(c.grid->edges.size());
        ps.rowSpans = c.grid->spans;
        ps.tableRowCount = c.grid->rows;
        ed.sectionProps = &sep;
        ed.cellIndex = c.cell;
        ed.rowIndex = c.rowIndex;
        PAP pap;
        pap.fInTable = c.inTable ? 1 : 0;
        // These are the row's own edges, separate from the grid edges above. itl selects the table
        // look that the colour cases test.
        pap.ptap = cells(c.row);
        pap.ptap.tlp.itl = static_cast<int16_t>(c.itl);
        // ed.record refers to this iteration's pap, and it is reset at the end of the iteration
        // before pap goes out of scope.
        ed.record = &pap;
        // The slot is wrapped in begin tags so ozExpand treats it as a template body.
        std::string text = std::string("<begin>") + c.slot + "</begin>";
        ozExpand(&ed, text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(ed.output, c.want);
        ed.record = oz::ExpandRecord();
    }
    // Counts beyond 16 bits.
    ps.tableRowCount = 70000;
    std::string text = "<begin><no_rows/></begin>";
    ozExpand(&ed, text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(ed.output, "70000");
}
