// Table grid analysis: the table's cell edges and row spans from its rows,
// the table looks' cell shading, and the look-ahead through the paragraphs
// of a table (the grid once per table, the row's TAP once per row), over
// stepped paragraphs and over a small document built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/oz.h"
#include "model/table.h"
#include "model/walk_support.h"
#include "sprm_test_support.h"
#include "storage/error.h"
#include "storage/generic.h"

using sprmtest::Reports;

namespace {

// A row: its boundaries and, per cell, 0 no merge, 1 merged with the cell
// above, 3 merged and restarting a merge.
struct Row {
    std::vector<int16_t> edges;
    std::vector<int> merge;
};

TAP tapOf(const Row& r) {
    TAP t;
    t.itcMac = static_cast<int16_t>(r.edges.size() - 1);
    for (size_t i = 0; i < r.edges.size(); ++i) t.rgdxaCenter[i] = r.edges[i];
    for (size_t i = 0; i < r.merge.size(); ++i) {
        t.rgtc[i].fVertMerge = r.merge[i] != 0;
        t.rgtc[i].fVertRestart = r.merge[i] == 3;
    }
    return t;
}

std::vector<TAP> taps(const std::vector<Row>& rows) {
    std::vector<TAP> out;
    for (const Row& r : rows) out.push_back(tapOf(r));
    return out;
}

using Spans = std::vector<std::vector<int32_t>>;

}  // namespace

TEST(TableGrid, EdgesAndSpans) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<int16_t> edges;
        Spans spans;
    };
    const Case cases[] = {
        {"edges within 3 twips are one edge", {{{0, 1440, 2880}, {}}, {{0, 1442, 2880}, {}}}, {0, 1440, 2880},
         {{1, 1}, {1, 1}}},
        {"4 twips apart are two edges", {{{0, 1440, 2880}, {}}, {{0, 1444, 2880}, {}}}, {0, 1440, 1444, 2880},
         {{1, 1}, {1, 1}}},
        {"the edge met first stands", {{{0, 1443, 2880}, {}}, {{0, 1440, 1446, 2880}, {}}}, {0, 1443, 2880},
         {{1, 1}, {1, 1, 1}}},
        {"a merge over three rows",
         {{{0, 1000, 2000}, {0, 3}}, {{0, 1000, 2000}, {0, 1}}, {{0, 1000, 2000}, {0, 1}}},
         {0, 1000, 2000},
         {{1, 3}, {1, 0}, {1, 0}}},
        {"the cell above has other edges", {{{0, 1000, 2000}, {0, 3}}, {{0, 1200, 2000}, {0, 1}}},
         {0, 1000, 1200, 2000}, {{1, 1}, {1, 1}}},
        {"the cell above is not merged", {{{0, 1000, 2000}, {0, 0}}, {{0, 1000, 2000}, {0, 1}}}, {0, 1000, 2000},
         {{1, 1}, {1, 1}}},
        // As in table-merges.doc: a cell that restarts below a cell that
        // restarts begins a range of its own.
        {"a restart below a restart", {{{0, 1000, 2000}, {3, 0}}, {{0, 1000, 2000}, {3, 0}}}, {0, 1000, 2000},
         {{1, 1}, {1, 1}}},
        {"a merge under a restart under a merge",
         {{{0, 1000}, {3}}, {{0, 1000}, {1}}, {{0, 1000}, {3}}, {{0, 1000}, {1}}, {{0, 1000}, {1}}},
         {0, 1000},
         {{2}, {0}, {3}, {0}, {0}}},
        {"rows of different cell counts", {{{0, 500, 1000, 2000}, {0, 3, 0}}, {{0, 1000, 2000}, {1, 1}}},
         {0, 500, 1000, 2000}, {{1, 1, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ozParseState ps;
        auto rows = taps(c.rows);
        ozSetTableInfo(&ps, rows);
        EXPECT_EQ(ps.cellEdges, c.edges);
        EXPECT_EQ(ps.cellEdgeCount, c.edges.size());
        EXPECT_EQ(ps.rowSpans, c.spans);
        EXPECT_EQ(ps.tableRowCount, c.rows.size());
    }
}

TEST(TableGrid, NoRowsGiveNoGrid) {
    Reports rep;
    ozParseState ps;
    auto rows = taps({{{0, 1000}, {}}});
    ozSetTableInfo(&ps, rows);
    ozSetTableInfo(&ps, {});
    EXPECT_EQ(rep.count("Broken tables, continuing and hoping for the best"), 1);
    EXPECT_EQ(ps.cellEdgeCount, 0u);
    EXPECT_TRUE(ps.cellEdges.empty());
    EXPECT_TRUE(ps.rowSpans.empty());
    EXPECT_EQ(ps.tableRowCount, 0u);
}

TEST(TableGrid, CellShadingByTableLook) {
    TLP look;
    struct Case {
        int itl, row, cell, cells;
        uint32_t rows;
        int want;
    };
    const Case cases[] = {
        // itl 24 shades the first and odd rows grey (16), the even and last
        // ones white: the row classes of a five-row table.
        {24, 0, 0, 3, 5, 16}, {24, 1, 0, 3, 5, 16}, {24, 2, 0, 3, 5, 8}, {24, 3, 0, 3, 5, 16}, {24, 4, 0, 3, 5, 8},
        // The only row of a table is its last.
        {24, 0, 0, 3, 1, 8},
        // itl 39 tells the cell classes apart: first 4, even and odd 8, last 10.
        {39, 1, 0, 5, 5, 4}, {39, 1, 1, 5, 5, 8}, {39, 1, 2, 5, 5, 8}, {39, 1, 4, 5, 5, 10}, {39, 1, 0, 1, 5, 10},
        // itl 8: a black first row, then dark blue first cells and dark green others.
        {8, 0, 0, 3, 4, 1}, {8, 0, 2, 3, 4, 1}, {8, 2, 0, 3, 4, 9}, {8, 3, 1, 3, 4, 11},
        {23, 0, 1, 6, 22, 9}, {0, 0, 0, 2, 2, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "itl " << c.itl << " row " << c.row << " cell " << c.cell);
        look.itl = static_cast<int16_t>(c.itl);
        EXPECT_EQ(ozCellBgColor(c.row, c.cell, c.cells, c.rows, &look), c.want);
    }
    for (int itl : {40, -1, 1000}) {
        Reports rep;
        look.itl = static_cast<int16_t>(itl);
        EXPECT_EQ(ozCellBgColor(0, 0, 2, 2, &look), 8);
        std::string want = "Table Look " + std::to_string(itl + 1) + " requested, but theres only 40 in the list";
        EXPECT_EQ(rep.count(want), 1) << rep.text();
    }
}

namespace {

// Paragraphs handed out from a list, as a stepper over a document would.
class ListStepper : public oz::ParagraphStepper {
public:
    struct Para {
        PAP pap;
        uint32_t cpLim;
    };
    explicit ListStepper(std::vector<Para> paras, size_t from = 0) : paras_(std::move(paras)), at_(from) {}
    bool next(PAP& pap, uint32_t& cpLim) override {
        ++steps;
        if (at_ >= paras_.size()) return false;
        pap = paras_[at_].pap;
        cpLim = paras_[at_].cpLim;
        ++at_;
        return true;
    }
    int steps = 0;

private:
    std::vector<Para> paras_;
    size_t at_;
};

PAP cellPara() {
    PAP p;
    p.fInTable = 1;
    return p;
}

PAP rowEnd(const Row& r, bool ttp = true) {
    PAP p;
    p.fInTable = 1;
    p.fTtp = ttp ? 1 : 0;
    p.ptap = tapOf(r);
    return p;
}

PAP textPara() { return PAP{}; }

}  // namespace

// A nested table's inner row ends carry a TAP without fTtp: they are
// paragraphs of their outer cell, not rows of the table.
TEST(TableLookAhead, InnerRowEndsAreNotRows) {
    const Row outer{{0, 3000, 6000}, {}};
    const Row inner{{100, 900, 1700, 2500}, {}};
    std::vector<ListStepper::Para> paras = {
        {cellPara(), 2},  {rowEnd(inner, false), 3}, {cellPara(), 5}, {rowEnd(outer), 6},
        {cellPara(), 8},  {cellPara(), 10},          {rowEnd(outer), 11}, {textPara(), 20},
    };
    ozParseState ps;
    ListStepper grid(paras);
    oz::fullTableInit(&ps, grid);
    EXPECT_EQ(ps.tableAnalysed, 1);
    EXPECT_EQ(ps.tableRowCount, 2u);
    EXPECT_EQ(ps.cellEdges, (std::vector<int16_t>{0, 3000, 6000}));
    EXPECT_EQ(ps.rowSpans, (Spans{{1, 1}, {1, 1}}));
    // The grid is built once per table.
    ListStepper again(paras);
    oz::fullTableInit(&ps, again);
    EXPECT_EQ(again.steps, 0);

    PAP pap = cellPara();
    ListStepper rowSteps(paras);
    oz::rowTap(&ps, &pap, 0, rowSteps);
    EXPECT_EQ(pap.ptap.itcMac, 2);
    EXPECT_EQ(pap.ptap.rgdxaCenter[1], 3000);
}

// The row's TAP is looked for once per row: the other paragraphs of the row
// take it without stepping; the next row looks again.
TEST(TableLookAhead, RowTapOncePerRow) {
    const Row first{{0, 1000, 2000}, {}};
    const Row second{{0, 500, 2000}, {}};
    std::vector<ListStepper::Para> paras = {
        {cellPara(), 10}, {cellPara(), 20}, {cellPara(), 30}, {rowEnd(first), 31}, {cellPara(), 40},
        {rowEnd(second), 41},
    };
    ozParseState ps;
    struct Step {
        uint32_t cp;
        size_t from;
        int steps;
        int16_t edge1;
    };
    const Step steps[] = {{0, 0, 4, 1000}, {10, 1, 0, 1000}, {20, 2, 0, 1000}, {31, 4, 2, 500}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.cp);
        ListStepper look(paras, s.from);
        PAP pap = cellPara();
        oz::rowTap(&ps, &pap, s.cp, look);
        EXPECT_EQ(look.steps, s.steps);
        EXPECT_EQ(pap.ptap.rgdxaCenter[1], s.edge1);
    }
    // A new table forgets the rows of the last one.
    ListStepper grid(paras);
    oz::fullTableInit(&ps, grid);
    ListStepper look(paras, 1);
    PAP pap = cellPara();
    oz::rowTap(&ps, &pap, 10, look);
    EXPECT_GT(look.steps, 0);
}

// A text that ends inside a table: the look-ahead stops with the rows it
// found; a row without a row end leaves the paragraph's TAP as it was.
TEST(TableLookAhead, TextEndingInsideATable) {
    Reports rep;
    const Row r{{0, 1000, 2000}, {}};
    std::vector<ListStepper::Para> paras = {{cellPara(), 2}, {rowEnd(r), 3}, {cellPara(), 5}};
    ozParseState ps;
    ListStepper grid(paras);
    oz::fullTableInit(&ps, grid);
    EXPECT_EQ(ps.tableRowCount, 1u);
    ListStepper look(paras, 2);
    PAP pap = cellPara();
    pap.ptap.itcMac = 7;
    oz::rowTap(&ps, &pap, 3, look);
    EXPECT_EQ(pap.ptap.itcMac, 7);

    ozParseState none;
    ListStepper empty({{cellPara(), 2}});
    oz::fullTableInit(&none, empty);
    EXPECT_EQ(none.tableAnalysed, 1);
    EXPECT_EQ(none.tableRowCount, 0u);
    EXPECT_EQ(rep.count("Broken tables"), 1);
}

namespace {

// A Word 97 document of one 8-bit piece at 0x200 whose paragraphs are given
// with their grpprls; one character run without properties.
struct Para {
    std::string text;
    std::vector<uint8_t> grpprl;
};

oztest::Word97Doc paragraphs(const std::vector<Para>& paras) {
    oztest::Word97Doc doc;
    std::string text;
    oztest::Word97Doc::Page page{2, {0x200}, {}};
    for (const auto& p : paras) {
        text += p.text;
        page.fcs.push_back(page.fcs.back() + static_cast<uint32_t>(p.text.size()));
        page.runs.push_back(p.grpprl);
    }
    doc.piece(static_cast<uint32_t>(text.size()), doc.text8(0x200, text));
    doc.paragraphPage(page);
    doc.characterPage({3, {0x200, page.fcs.back()}, {}});
    return doc;
}

const std::vector<uint8_t> kInTable = {0x16, 0x24, 1};
// In a table, a row end, two cells at 0, 1000, 2000.
const std::vector<uint8_t> kRowEnd = {0x16, 0x24, 1, 0x17, 0x24, 1, 0x08, 0xD6, 48, 0, 2, 0, 0, 0xE8, 0x03, 0xD0, 0x07};

// What each paragraph begin saw: in a table, row end, the row's cells, the
// table's rows; written to the string the handler data points at.
int seeParagraphs(ozParseState* ps, int tag, void* record, int) {
    if (tag != TagParaBegin) return 0;
    auto* pap = static_cast<PAP*>(record);
    *static_cast<std::string*>(ps->handlerData) += "[" + std::to_string(pap->fInTable) + std::to_string(pap->fTtp) + " cells " +
            std::to_string(pap->ptap.itcMac) + " rows " + std::to_string(ps->tableRowCount) + "]";
    return 0;
}
int noDocument(ozParseState*, int) { return 0; }

// Walks a built document (fast-saved when `complex`): what its paragraph
// begins saw.
std::string walkSeeingParagraphs(const oztest::Word97Doc& doc, bool complex) {
    oz::test::MemoryDoc d(doc);
    d.ps.fib.fComplex = complex ? 1 : 0;
    std::string seen;
    d.ps.handlerData = &seen;
    ozSetElementHandler(&d.ps, seeParagraphs);
    ozSetDocumentHandler(&d.ps, noDocument);
    EXPECT_EQ(ozHtml(&d.ps), 0);
    return seen;
}

}  // namespace

// The walk gives every cell paragraph its row's TAP and the table's grid;
// a text that ends inside a table still ends.
TEST(TableLookAhead, WalkOfABuiltDocument) {
    struct Case {
        const char* name;
        std::vector<Para> paras;
        std::string want;
    };
    // The two 20-byte cell records the definition's cb announces.
    std::vector<uint8_t> rowEnd = kRowEnd;
    rowEnd.resize(rowEnd.size() + 40, 0);
    const Case cases[] = {
        {"a row, then text",
         {{"a\a", kInTable}, {"b\a", kInTable}, {"\a", rowEnd}, {"after\r", {}}},
         "[10 cells 2 rows 1][10 cells 2 rows 1][11 cells 2 rows 1][00 cells 0 rows 1]"},
        {"text ends in the second row",
         {{"a\a", kInTable}, {"b\a", kInTable}, {"\a", rowEnd}, {"c\a", kInTable}},
         "[10 cells 2 rows 1][10 cells 2 rows 1][11 cells 2 rows 1][10 cells 0 rows 1]"},
        {"text ends in the first row", {{"x\r", {}}, {"a\a", kInTable}, {"b\a", kInTable}},
         "[00 cells 0 rows 0][10 cells 0 rows 0][10 cells 0 rows 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports rep;
        EXPECT_EQ(walkSeeingParagraphs(paragraphs(c.paras), false), c.want);
    }
}

namespace {

// A row end's sprms: in a table, a row end when `ttp`, and the row's cells
// at `edges`.
std::vector<uint8_t> rowEndSprms(const std::vector<int16_t>& edges, bool ttp = true) {
    std::vector<uint8_t> g = {0x16, 0x24, 1};
    if (ttp) g.insert(g.end(), {0x17, 0x24, 1});
    auto cells = static_cast<uint8_t>(edges.size() - 1);
    auto cb = static_cast<uint16_t>(2 + 2 * edges.size() + 20 * cells);
    g.insert(g.end(), {0x08, 0xD6, static_cast<uint8_t>(cb & 0xFF), static_cast<uint8_t>(cb >> 8), cells});
    for (int16_t e : edges) g.insert(g.end(), {static_cast<uint8_t>(e & 0xFF), static_cast<uint8_t>((e >> 8) & 0xFF)});
    g.resize(g.size() + 20u * cells, 0);
    return g;
}

// A fast-saved document built from paragraphs placed in the stream and
// pieces that take the text in another order.
struct Placed {
    uint32_t at;
    std::string text;
    std::vector<uint8_t> grpprl;
};
struct Taken {
    uint32_t at, chars;
    uint16_t prm = 0;
};

oztest::Word97Doc fastSaved(const std::vector<Placed>& paras, const std::vector<Taken>& pieces,
                            const std::vector<std::vector<uint8_t>>& grpprls) {
    oztest::Word97Doc doc;
    oztest::Word97Doc::Page page{4, {paras.front().at}, {}};
    for (const auto& p : paras) {
        doc.text8(p.at, p.text);
        if (page.fcs.back() < p.at) {  // bytes no piece takes: a paragraph of their own
            page.fcs.push_back(p.at);
            page.runs.push_back({});
        }
        page.fcs.push_back(p.at + static_cast<uint32_t>(p.text.size()));
        page.runs.push_back(p.grpprl);
    }
    for (const auto& t : pieces) doc.piece(t.chars, 0x40000000u | (t.at * 2), t.prm);
    for (const auto& g : grpprls) doc.grpprl(g);
    doc.paragraphPage(page);
    doc.characterPage({5, {paras.front().at, page.fcs.back()}, {}});
    return doc;
}

// What a paragraph's PAP says of tables: in a table, row end, its row's cells.
std::string tableFlags(const PAP& pap) {
    return std::to_string(pap.fInTable) + std::to_string(pap.fTtp) + "/" + std::to_string(pap.ptap.itcMac);
}

}  // namespace

// The look-ahead of a fast-saved document steps its paragraphs in text
// order across pieces, each PAP with its piece's modifier, as the walk sees
// them: rows are the row ends with cells, and the look-ahead stops after the
// table or at the end of the text.
TEST(TableLookAhead, FastSavedPieces) {
    const std::vector<uint8_t> inTable = kInTable;
    const auto row1000 = rowEndSprms({0, 1000, 2000});
    const auto row1500 = rowEndSprms({0, 1500, 2000});
    struct Case {
        const char* name;
        std::vector<Placed> paras;
        std::vector<Taken> pieces;
        std::vector<std::vector<uint8_t>> grpprls;
        std::string stepped;  // each paragraph: flags, then the CP after it
        std::vector<int16_t> edges;
        uint32_t rows;
        int firstRowCells;
        std::string walked;  // what the walk's paragraph begins see
    };
    const Case cases[] = {
        // The first cell's text starts in a piece that takes the start of a
        // paragraph outside the table; its mark is in the next piece.
        {"two rows in pieces out of file order",
         {{0x300, "c\ad\a\a", {}}, {0x400, "q\ab\a\a", {}}, {0x500, "x\r", {}}, {0x600, "az", {}}},
         {{0x600, 1}, {0x401, 4}, {0x300, 5}, {0x500, 2}},
         {},
         "[10/0@2][10/0@4][11/2@5][10/0@7][10/0@9][11/2@10][00/0@12]",
         {0, 1000, 1500, 2000},
         2,
         2,
         "[10 cells 2 rows 2][10 cells 2 rows 2][11 cells 2 rows 2][10 cells 2 rows 2][10 cells 2 rows 2]"
         "[11 cells 2 rows 2][00 cells 0 rows 2]"},
        {"a row end made by its piece's modifier",
         {{0x300, "a\ab\a\a", {}}, {0x400, "x\r", {}}},
         {{0x300, 4}, {0x304, 1, 1}, {0x400, 2}},
         {{0x17, 0x24, 1}},
         "[10/0@2][10/0@4][11/2@5][00/0@7]",
         {0, 1000, 2000},
         1,
         2,
         "[10 cells 2 rows 1][10 cells 2 rows 1][11 cells 2 rows 1][00 cells 0 rows 1]"},
        {"a table at the end of the text",
         {{0x300, "a\ab\a\ac\a", {}}},
         {{0x300, 7}},
         {},
         "[10/0@2][10/0@4][11/2@5][10/0@7]",
         {0, 1000, 2000},
         1,
         2,
         "[10 cells 2 rows 1][10 cells 2 rows 1][11 cells 2 rows 1][10 cells 0 rows 1]"},
        {"cells without a row end are not a row",
         {{0x300, "a\ab\a\a", {}}, {0x400, "x\r", {}}},
         {{0x300, 5}, {0x400, 2}},
         {},
         "[10/2@2][10/0@4][11/2@5][00/0@7]",
         {0, 1500, 2000},
         1,
         2,
         "[10 cells 2 rows 1][10 cells 2 rows 1][11 cells 2 rows 1][00 cells 0 rows 1]"},
    };
    // The page's exceptions, per case in the order of its paragraphs.
    const std::vector<std::vector<std::vector<uint8_t>>> exceptions = {
        {inTable, inTable, row1500, inTable, inTable, row1000, {}, {}},
        {inTable, inTable, rowEndSprms({0, 1000, 2000}, false), {}, {}},
        {inTable, inTable, row1000, inTable},
        {rowEndSprms({0, 1000, 2000}, false), inTable, row1500, {}, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Split each placed text into its paragraphs, each with its exception.
        std::vector<Placed> paras;
        size_t next = 0;
        for (const auto& p : c.paras) {
            size_t from = 0;
            for (size_t k = 0; k < p.text.size(); ++k) {
                if (p.text[k] != '\a' && p.text[k] != '\r' && k + 1 < p.text.size()) continue;
                paras.push_back({p.at + static_cast<uint32_t>(from), p.text.substr(from, k + 1 - from),
                                 exceptions[i][next++]});
                from = k + 1;
            }
        }
        auto doc = fastSaved(paras, c.pieces, c.grpprls);
        Reports rep;
        {
            oz::test::MemoryDoc d(doc);
            const FIB& f = d.ps.fib;
            ozGetCLX(7, &d.ps.clx, f.fcClx, f.lcbClx, 1, d.table);
            oz::BinTable bins;
            ozGetBTE_PLCF(bins, f.fcPlcfbtePapx, f.lcbPlcfbtePapx, d.table);
            ozStream_goto(d.main, 0x123);
            std::string stepped;
            TheTest(&d.ps, 7, 0, bins, 0, [&](const PAP& pap, uint32_t cpLim) {
                stepped += "[" + tableFlags(pap) + "@" + std::to_string(cpLim) + "]";
            });
            EXPECT_EQ(stepped, c.stepped);
            EXPECT_EQ(ozStream_tell(d.main), 0x123u);

            ozGetComplexFullTableInit(&d.ps, 7, 0, bins, 0);
            EXPECT_EQ(d.ps.tableAnalysed, 1);
            EXPECT_EQ(d.ps.tableRowCount, c.rows);
            EXPECT_EQ(d.ps.cellEdges, c.edges);
            PAP pap = cellPara();
            ozGetComplexRowTap(&d.ps, &pap, 7, 0, bins, 0);
            EXPECT_EQ(pap.ptap.itcMac, c.firstRowCells);
            EXPECT_EQ(ozStream_tell(d.main), 0x123u);
        }
        EXPECT_EQ(walkSeeingParagraphs(doc, true), c.walked);
        EXPECT_EQ(rep.count("Broken tables"), 0);
    }
}
