// The document and element callbacks: which templates are printed at which
// events, and what the expansion context holds meanwhile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/callbacks.h"
#include "engine/cli.h"
#include "engine/entities.h"
#include "engine/text.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/run.h"
#include "support/callback_run.h"

namespace {

// Every template prints a marker, so the output is the sequence of
// templates printed.
const char kMarkers[] =
    "<c>"
    "<document><begin>[D</begin><end>D]</end></document>"
    "<section><begin>[S</begin><end>S]</end></section>"
    "<paragraph><begin>[P</begin><end>P]</end></paragraph>"
    "<character><begin>[C</begin><end>C]</end></character>"
    "<comment><begin>[A</begin><end>A]</end></comment>"
    "</c>";

class Callbacks : public ::testing::Test, protected oztest::CallbackRun {
protected:
    void SetUp() override {
        ps.fileName = "in.doc";
        sink = tmpfile();
        ed.out.setSink(sink);
        reports = std::make_unique<oztest::StderrCapture>();
    }
    void TearDown() override {
        fclose(sink);
        reports.reset();
    }
    std::string output() {
        ed.out.flush();
        return oztest::readBack(sink);
    }

    FILE* sink = nullptr;
    std::unique_ptr<oztest::StderrCapture> reports;
};

TEST_F(Callbacks, TemplatesFollowTheEvents) {
    load(kMarkers);
    SEP sep;
    PAP pap;
    CHP chp;
    ATRD atrd;
    EXPECT_EQ(mydochandler(&ps, TagDocBegin), 0);
    myelehandler(&ps, TagSectionBegin, &sep, 0);
    EXPECT_EQ(ed.sectionProps, &sep);
    myelehandler(&ps, TagParaBegin, &pap, 0);
    EXPECT_EQ(oz::recordAs<PAP>(&ed), &pap);
    myelehandler(&ps, TagCharPropBegin, &chp, 0);
    EXPECT_EQ(oz::recordAs<CHP>(&ed), &chp);
    EXPECT_EQ(oz::recordAs<PAP>(&ed), nullptr);
    myelehandler(&ps, TagCommentBegin, &atrd, 0);
    EXPECT_EQ(oz::recordAs<ATRD>(&ed), &atrd);
    myelehandler(&ps, TagCommentEnd, &atrd, 0);
    myelehandler(&ps, TagCharPropEnd, &chp, 0);
    myelehandler(&ps, TagCharPropBegin, &chp, 0);
    myelehandler(&ps, TagParaEnd, &pap, 0);
    myelehandler(&ps, TagSectionEnd, &sep, 0);
    EXPECT_EQ(mydochandler(&ps, TagDocEnd), 0);
    // A paragraph end closes the run template itself; the document end
    // prints the paragraph end once more.
    EXPECT_EQ(output(), "[D[S[P[C[AA]C][CC]P]S]P]D]");
    // The fresh paragraph of the document end is gone with its call.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ed.record));
    EXPECT_EQ(ed.fileName, "in.doc");
    EXPECT_EQ(ed.parseState, &ps);
    EXPECT_EQ(reports->text(), "");
}

TEST_F(Callbacks, MissingTemplatesPrintNothingButTheParagraphIsKept) {
    load("<c><document><begin>[D</begin></document><character><end>C]</end></character></c>");
    PAP pap;
    pap.dxaLeft = 720;
    mydochandler(&ps, TagDocBegin);
    myelehandler(&ps, TagParaBegin, &pap, 0);
    myelehandler(&ps, TagCharPropBegin, nullptr, 0);
    myelehandler(&ps, TagParaEnd, &pap, 0);
    EXPECT_EQ(ed.lastPap.dxaLeft, 720);
    mydochandler(&ps, TagDocEnd);
    EXPECT_EQ(output(), "[DC]");

    // Without any configuration the events print nothing at all.
    ed.configuration = nullptr;
    myelehandler(&ps, TagParaBegin, &pap, 0);
    mydochandler(&ps, TagDocEnd);
    EXPECT_EQ(output(), "[DC]");
}

TEST_F(Callbacks, TableParagraphsLeftOut) {
    std::string xml = kMarkers;
    xml.insert(xml.size() - 4, "<tableoverrides><VertMergedCells>1</VertMergedCells></tableoverrides>");
    load(xml.c_str());
    mydochandler(&ps, TagDocBegin);
    PAP rowEnd;
    rowEnd.fInTable = 1;
    rowEnd.fTtp = 1;
    CHP chp;
    // The row-end mark prints its paragraph end but no begins; a run begun
    // in it is left out whole.
    myelehandler(&ps, TagParaBegin, &rowEnd, 0);
    myelehandler(&ps, TagCharPropBegin, &chp, 0);
    myelehandler(&ps, TagParaEnd, &rowEnd, 0);
    myelehandler(&ps, TagCharPropEnd, &chp, 0);
    EXPECT_EQ(output(), "[DP]");

    // A cell covered by the cell above: its begins are left out, and only
    // the paragraph begin moves on to the next cell.
    ps.rowSpans = {{2, 0, 1}, {0, 1, 1}};
    ps.tableRowCount = 2;
    ed.rowIndex = 0;
    ed.cellIndex = 1;
    PAP cell;
    cell.fInTable = 1;
    myelehandler(&ps, TagParaBegin, &cell, 0);
    EXPECT_EQ(ed.cellIndex, 2);
    ed.cellIndex = 1;
    myelehandler(&ps, TagCharPropBegin, &chp, 0);
    EXPECT_EQ(ed.cellIndex, 1);
    EXPECT_EQ(output(), "[DP]");
    struct Case { const char* name; int row, cell; int16_t rows; bool inTable; int want; };
    const Case cases[] = {
        {"merged away", 1, 0, 2, true, 1},
        {"spanning cell", 0, 0, 2, true, 0},
        {"not in a table", 1, 0, 2, false, 0},
        {"row beyond the table's rows", 1, 0, 1, true, 0},
        {"cell beyond the row", 0, 3, 2, true, 0},
        {"row beyond the spans", 2, 0, 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed.rowIndex = c.row;
        ed.cellIndex = c.cell;
        ps.tableRowCount = static_cast<uint16_t>(c.rows);
        cell.fInTable = c.inTable ? 1 : 0;
        EXPECT_EQ(ozIsEmptyPara(&cell, &ed, 0), c.want);
        EXPECT_EQ(ed.cellIndex, c.cell);
    }
    EXPECT_EQ(ozIsEmptyPara(nullptr, &ed, 1), 0);

    // Without the "VertMergedCells" override nothing is left out for spans.
    load(kMarkers);
    ed.rowIndex = 1;
    ed.cellIndex = 0;
    ps.tableRowCount = 2;
    cell.fInTable = 1;
    EXPECT_EQ(ozIsEmptyPara(&cell, &ed, 1), 0);
}

// A row whose first cell is covered by the one above: that cell's
// paragraph is left out, and so is every run begun in it, begin and ends,
// also where the run goes on into the next cell. Runs begun in a printed
// cell still print, and a run that goes on into the row end is still closed
// there.
TEST_F(Callbacks, RunsOfACoveredCellAreLeftOut) {
    load("<c>"
         "<paragraph><begin><row.begin/><cell.begin/></begin><end><cell.end/><row.end/></end></paragraph>"
         "<row><begin>R{</begin><end>}R</end></row>"
         "<cell><begin>C{</begin><end>}C</end></cell>"
         "<character><begin>[</begin><end>]</end></character>"
         "<tableoverrides><VertMergedCells>1</VertMergedCells></tableoverrides>"
         "</c>");
    mydochandler(&ps, TagDocBegin);
    ps.rowSpans = {{2, 1, 1}, {0, 1, 1}};
    ps.tableRowCount = 2;
    ed.rowIndex = 1;
    PAP cell;
    cell.fInTable = 1;
    PAP rowEnd = cell;
    rowEnd.fTtp = 1;
    CHP chp;
    auto text = [&](const char* s) { ed.out.string(s); };
    auto cellMark = [&] { ps.cellEnded = 1; };
    auto event = [&](int tag, void* record) { myelehandler(&ps, tag, record, 0); };

    // Covered cell 0: a run that ends in it, and one that goes on into
    // cell 1 and ends there.
    event(TagParaBegin, &cell);
    event(TagCharPropBegin, &chp);
    event(TagCharPropEnd, &chp);
    event(TagCharPropBegin, &chp);
    cellMark();
    event(TagParaEnd, &cell);
    EXPECT_EQ(ed.cellIndex, 1);
    EXPECT_EQ(output(), "");
    // Cell 1: the run from cell 0 goes on and ends, then one of its own
    // begins and ends with the cell (a paragraph end prints the run end
    // itself, so it shows twice).
    event(TagParaBegin, &cell);
    text("a");
    event(TagCharPropEnd, &chp);
    event(TagCharPropBegin, &chp);
    text("b");
    cellMark();
    event(TagCharPropEnd, &chp);
    event(TagParaEnd, &cell);
    EXPECT_EQ(output(), "R{C{a[b]]}C");
    // Cell 2: its run goes on into the row end; begun in a printed cell, it
    // prints its ends there as everywhere.
    event(TagParaBegin, &cell);
    event(TagCharPropBegin, &chp);
    text("c");
    cellMark();
    event(TagParaEnd, &cell);
    event(TagParaBegin, &rowEnd);
    cellMark();
    event(TagParaEnd, &rowEnd);
    event(TagCharPropEnd, &chp);
    EXPECT_EQ(output(), "R{C{a[b]]}CC{[c]}C]}R]");
    EXPECT_EQ(reports->text(), "");
}

TEST_F(Callbacks, ParagraphAfterACellMarkIsPrintedOutsideItsList) {
    load(kMarkers);
    mydochandler(&ps, TagDocBegin);
    PAP pap;
    pap.ilfo = 3;
    ps.cellEnded = 1;
    myelehandler(&ps, TagParaBegin, &pap, 0);
    myelehandler(&ps, TagParaEnd, &pap, 0);
    EXPECT_EQ(pap.ilfo, 3);
    EXPECT_EQ(ed.lastPap.ilfo, 3);
}

TEST_F(Callbacks, CharsetIsGuessedOnceWhenNotGiven) {
    load("<c><document><begin>&lt;meta charset=\"<charset/>\"&gt;</begin></document>"
         "<charentity><begin>html</begin></charentity></c>");
    ed.charset.clear();
    ed.charsetGiven = false;
    ps.fib.lid = 0x407;  // German: all-8-bit text guesses Latin-9
    mydochandler(&ps, TagDocBegin);
    EXPECT_EQ(output(), "<meta charset=\"iso-8859-15\">");
    EXPECT_EQ(ed.charset, "iso-8859-15");
    EXPECT_EQ(ed.out.entity, &ozConvertUnicodeToHtml);
    // A given charset, even an empty one, is never replaced by a guess.
    ExpandData other;
    ps.handlerData = &other;
    other.charsetGiven = true;
    mydochandler(&ps, TagDocBegin);
    EXPECT_EQ(other.charset, "");
}

int recordChar(ozParseState* ps, uint16_t ch, uint8_t, uint16_t) {
    char c = static_cast<char>(ch);
    static_cast<ExpandData*>(ps->handlerData)->out.bytes(&c, 1);
    return 0;
}

TEST_F(Callbacks, TitleInTheDocumentTemplate) {
    load("<c><document><begin>&lt;title&gt;<title/>&lt;/title&gt;\n</begin></document></c>");
    ps.assocStrings.fExtend = 0xFFFF;
    ps.assocStrings.cData = 3;
    ps.assocStrings.strings16 = {std::nullopt, std::nullopt, u"A&B"};
    ozSetCharHandler(&ps, recordChar);
    mydochandler(&ps, TagDocBegin);
    EXPECT_EQ(output(), "<title>A&B</title>\n");
}

// The shipped configuration makes a complete HTML5 document around the
// text: charset, generator and title in the head, sections and paragraphs
// in the body.
TEST_F(Callbacks, ShippedConfigurationWritesAnHtmlDocument) {
    std::string path = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
    ozInitStateData(&sd);
    sd.configFile = ozOpenConfig(path.c_str());
    ASSERT_TRUE(sd.configFile);
    ASSERT_EQ(ozParseConfig(&sd), 0);
    EXPECT_EQ(reports->text(), "");
    ed.configuration = &sd;
    ps.assocStrings.fExtend = 0xFFFF;
    ps.assocStrings.cData = 3;
    ps.assocStrings.strings16 = {std::nullopt, std::nullopt, u"Report"};
    ozSetCharHandler(&ps, recordChar);
    SEP sep;
    PAP pap;
    CHP chp;
    mydochandler(&ps, TagDocBegin);
    myelehandler(&ps, TagSectionBegin, &sep, 0);
    myelehandler(&ps, TagParaBegin, &pap, 0);
    myelehandler(&ps, TagCharPropBegin, &chp, 0);
    ed.out.string("text");
    myelehandler(&ps, TagParaEnd, &pap, 0);
    myelehandler(&ps, TagSectionEnd, &sep, 0);
    mydochandler(&ps, TagDocEnd);
    EXPECT_EQ(output(),
              "<!DOCTYPE html>\n"
              "<html>\n"
              "<head>\n"
              "<meta charset=\"UTF-8\">\n"
              "<meta name=\"generator\" content=\"oz ver 0.6.0\">\n"
              "<title>Report</title>\n"
              "</head>\n"
              "<body>\n"
              "<div class=\"section\">\n"
              "<p style=\"text-align:left;text-indent:0.00mm;background-color:#ffffff\">text\n"
              "</div>\n"
              "\n"
              "</body>\n"
              "</html>\n");
    EXPECT_EQ(ed.out.entity, &ozConvertUnicodeToHtml);
}

}  // namespace
