// Tables through the real program: the rows, cells, spans, widths and
// colours of real documents in the shipped HTML configuration, and LaTeX
// that compiles for every corpus document with tables in both shipped LaTeX
// configurations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/probes.h"
#include "support/run.h"
#include "support/corpus.h"

namespace {

std::string convert(const std::string& fixture) {
    return oztest::convertFixture(fixture, std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml");
}

std::string attribute(const std::string& tag, const std::string& name) {
    std::smatch m;
    if (std::regex_search(tag, m, std::regex(name + "=\"([^\"]*)\""))) return m[1];
    return "";
}

// The tables of an HTML output, a line per row: each cell as [text], with
// " c<n>" or " r<n>" when it spans columns or rows, and the cell's width
// and colour when asked for.
std::vector<std::string> tables(const std::string& html, bool widths = false, bool colours = false) {
    std::vector<std::string> out;
    std::regex tag("<(/?)(table|tr|td)\\b[^>]*>");
    std::string current, cell;
    bool inCell = false;
    size_t at = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (inCell) cell += html.substr(at, m.position() - at);
        at = m.position() + m.length();
        bool end = m[1] == "/";
        std::string name = m[2];
        if (name == "table" && !end) {
            current = "";
        } else if (name == "table") {
            out.push_back(current);
        } else if (name == "tr" && !end) {
            if (!current.empty()) current += "\n";
        } else if (name == "td" && !end) {
            std::string t = m.str();
            cell = "";
            inCell = true;
            current += "[";
            std::string style = attribute(t, "style");
            if (attribute(t, "colspan") != "1") current += "c" + attribute(t, "colspan") + " ";
            if (attribute(t, "rowspan") != "1") current += "r" + attribute(t, "rowspan") + " ";
            std::smatch w;
            if (widths && std::regex_search(style, w, std::regex("width:([0-9.]+)%"))) current += w[1].str() + "% ";
            if (colours && std::regex_search(style, w, std::regex("background-color:(#[0-9a-f]+)")))
                current += w[1].str() + " ";
        } else if (name == "td") {
            inCell = false;
            // The cell's text without its markup, its white space collapsed.
            std::string text = std::regex_replace(cell, std::regex("<[^>]*>"), " ");
            text = std::regex_replace(text, std::regex("\\s+"), " ");
            text = std::regex_replace(text, std::regex("^ | $"), "");
            current += text + "]";
        }
    }
    return out;
}

}  // namespace

TEST(Tables, FeatureSample) {
    // generated/features.doc: a heading row, a sum over two columns, a name
    // over two rows.
    auto t = tables(convert("sample.doc"), true);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0],
              "[39.99% Name][23.88% Qty][36.13% Price]\n"
              "[39.99% Apples][23.88% 3][36.13% 1.20]\n"
              "[c2 63.87% Subtotal][36.13% 3.60]\n"
              "[r2 39.99% Pears][23.88% 2][36.13% 0.80]\n"
              "[23.88% 4][36.13% 1.60]");
    EXPECT_NE(convert("sample.doc").find("<table style=\"width:22.81%\">"), std::string::npos);
}

TEST(Tables, Merges) {
    // table-merges.doc: five grid columns; C and the cell under it are two
    // merges of one cell each, so the empty cell stays.
    EXPECT_EQ(tables(convert("table-merges.doc")),
              std::vector<std::string>{"[c3 A][c2 B]\n[C][D][c2 E][F]\n[][G][c2 H][I J]\n[c5 K]"});
    // 57603-seven_columns.doc: a row of seven equal cells built by inserting
    // cells and setting their widths.
    EXPECT_EQ(tables(convert("57603-seven_columns.doc")), std::vector<std::string>{"[][][][][][][]"});
    EXPECT_EQ(tables(convert("simple-table.doc")),
              std::vector<std::string>{"[Cell 1,1][Cell 1,2][Cell 1,3]\n[Cell 2,1][Cell 2,2][Cell 2,3]"});
}

TEST(Tables, NestedTablesAreParagraphsOfTheirCell) {
    // Bug51686.doc: an outer table of three rows of two cells, one of which
    // holds a table; the inner rows are not rows of the outer table.
    auto t = tables(convert("Bug51686.doc"));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(std::count(t[0].begin(), t[0].end(), '\n'), 2);
    EXPECT_EQ(std::count(t[0].begin(), t[0].end(), '['), 6);
}

TEST(Tables, TableLookShading) {
    // Bug50936_3.doc: the tables in look 23 have a dark blue first row.
    auto t = tables(convert("Bug50936_3.doc"), false, true);
    int shadedTables = 0;
    for (const auto& table : t) {
        size_t firstRowEnd = table.find('\n');
        std::string first = table.substr(0, firstRowEnd);
        std::string rest = firstRowEnd == std::string::npos ? "" : table.substr(firstRowEnd);
        if (first.find("#000080") == std::string::npos) continue;
        ++shadedTables;
        EXPECT_EQ(first.find("#ffffff"), std::string::npos) << first;
        EXPECT_EQ(rest.find("#000080"), std::string::npos) << rest;
    }
    EXPECT_EQ(shadedTables, 2);
}

TEST(Tables, Word95Rows) {
    // Bug49933.doc: Word 95 rows of up to 14 cells in the 10-byte form.
    auto t = tables(convert("Bug49933.doc"));
    ASSERT_EQ(t.size(), 4u);
    std::vector<int> rows;
    size_t widest = 0;
    for (const auto& table : t) {
        rows.push_back(static_cast<int>(std::count(table.begin(), table.end(), '\n')) + 1);
        std::stringstream in(table);
        std::string row;
        while (std::getline(in, row))
            widest = std::max<size_t>(widest, static_cast<size_t>(std::count(row.begin(), row.end(), '[')));
    }
    // As LibreOffice reads it: 48 rows in 4 tables.
    EXPECT_EQ(rows, (std::vector<int>{21, 12, 4, 11}));
    EXPECT_EQ(widest, 14u);
}

namespace {

// The rows of each table and the cells of each row, as "3x2" for three rows
// of two cells (rows of unequal counts as "2+3"), and whether any cell spans.
std::vector<std::string> shapes(const std::vector<std::string>& tables, bool* spans) {
    std::vector<std::string> out;
    for (const auto& table : tables) {
        std::stringstream in(table);
        std::string row;
        std::vector<long> cells;
        while (std::getline(in, row)) {
            cells.push_back(std::count(row.begin(), row.end(), '['));
            if (std::regex_search(row, std::regex("\\[[cr][0-9]* "))) *spans = true;
        }
        bool even = std::all_of(cells.begin(), cells.end(), [&](long n) { return n == cells.front(); });
        std::string shape;
        if (even && !cells.empty()) {
            shape = std::to_string(cells.size()) + "x" + std::to_string(cells.front());
        } else {
            for (long n : cells) shape += (shape.empty() ? "" : "+") + std::to_string(n);
        }
        out.push_back(shape);
    }
    return out;
}

}  // namespace

// Fast-saved documents: their tables as LibreOffice reads them, every cell
// one column and one row. o_kurs.doc marks its title page as in a table but
// never ends a row: without a grid the page is one cell, where LibreOffice
// shows plain paragraphs.
TEST(Tables, FastSavedDocuments) {
    struct Case {
        const char* file;
        std::vector<std::string> shapes;
        const char* firstCell;  // what the first cell begins with
    };
    const Case cases[] = {
        {"Bug60942.doc", {"11x2"}, "DATE : Date"},
        {"Bug33519.doc", {"21x5", "5x5", "3x5"}, "река"},
        {"o_kurs.doc", {"1x1"}, "МИНИСТЕРСТВО ЭКОНОМИЧЕСКОГО РАЗВИТИЯ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string html = convert(c.file);
        auto t = tables(html);
        bool spans = false;
        EXPECT_EQ(shapes(t, &spans), c.shapes);
        EXPECT_FALSE(spans);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t[0].rfind(std::string("[") + c.firstCell, 0), 0u) << t[0].substr(0, 200);
        // Every cell's width is known or taken whole.
        EXPECT_EQ(html.find("width:%"), std::string::npos);
    }
}

namespace {

using oztest::findProgram;
using oztest::testName;

std::string referenceHtml() { return std::string(OZ_CORPUS_DIR) + "/reference/html/"; }

// The corpus documents LibreOffice reads with tables (its HTML has one).
std::vector<std::string> documentsWithTables() {
    std::vector<std::string> out;
    const std::string ref = referenceHtml();
    for (const std::string& doc : oztest::corpusDocuments()) {
        std::string name = doc.substr(doc.rfind('/') + 1);  // generated/ documents too
        std::string html = oztest::readFile(ref + name.substr(0, name.size() - 4) + ".html");
        if (html.find("<table") != std::string::npos) out.push_back(doc);
    }
    return out;
}

class TablesInLaTeX : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(TablesInLaTeX, Compiles) {
    if (GetParam() == oztest::kNoDocuments) {
        std::string missing = oztest::missingCorpus();
        if (missing.empty()) missing = "no document with a table in the reference HTML at " + referenceHtml();
        GTEST_SKIP() << missing;
    }
    if (auto missing = oztest::missingPdflatex(); !missing.empty()) GTEST_SKIP() << missing;
    const std::string pdflatex = findProgram("pdflatex");
    for (const char* config : {"ozLaTeX.xml", "ozCleanLaTeX.xml"}) {
        SCOPED_TRACE(config);
        const oztest::TempDir tmp;
        const std::string& dir = tmp.path();
        auto conv = oztest::runOzrune({"--config", std::string(OZ_SOURCE_DIR) + "/config/" + config, "--dir", dir,
                                       std::string(OZ_CORPUS_DIR) + "/" + GetParam()},
                                      dir);
        // Refusals (fast-saved documents) are the corpus sweep's business.
        if (conv.status == 0) {
            {
                std::ofstream f(dir + "/doc.tex", std::ios::binary);
                f << conv.out;
            }
            EXPECT_NE(conv.out.find("\\multicolumn{"), std::string::npos);
            auto tex = oztest::run({pdflatex, "-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, dir, 300);
            std::string log = oztest::readFile(dir + "/doc.log");
            size_t bang = log.find("\n!");
            EXPECT_EQ(tex.status, 0) << (bang == std::string::npos ? log.substr(0, 2000) : log.substr(bang, 800));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, TablesInLaTeX, ::testing::ValuesIn(oztest::orNoDocuments(documentsWithTables())),
                         [](const auto& info) { return testName(info.param); });
