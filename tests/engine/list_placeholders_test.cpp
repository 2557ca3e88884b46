// The list placeholders over sequences of paragraphs: which lists open and
// close around them, in which kind, and the number and format each entry
// shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/callbacks.h"
#include "engine/expand.h"
#include "model/lists.h"
#include "model/oz.h"
#include "model/pap.h"
#include "storage/error.h"
#include "support/callback_run.h"
#include "support/list_level.h"
#include "support/run.h"
#include "support/stderr_capture.h"

namespace {

#define LIST_TEMPLATES                                                                  \
    "<olist><begin>[ol<nfc/>]</begin><end>[/ol]</end></olist>"                          \
    "<ulist><begin>[ul]</begin><end>[/ul]</end></ulist>"                                \
    "<entry><begin>[li <start/>]</begin><end>[/li]</end></entry>"                       \
    "<numbering><arabic>1</arabic><upperroman>I</upperroman><lowerroman>i</lowerroman>" \
    "<uppercasen>A</uppercasen><lowercasen>a</lowercasen></numbering>"

const char kConfig[] = "<c>" LIST_TEMPLATES "</c>";

// The paragraph templates of the shipped configurations.
const char kBegin[] = "<olist.end/><ulist.end/><olist.begin/><ulist.begin/><entry.begin/>";
const char kEnd[] = "<entry.end/><olist.end/><ulist.end/>";

using oztest::listLevel;

LVL numbered(int32_t start, uint8_t nfc, uint16_t k) { return listLevel(start, nfc, {2, k, '.', 0}); }
LVL bullet() { return listLevel(1, 23, {1, 0xF0B7, 0}); }

LST list(int32_t lsid, std::vector<LVL> levels) {
    LST l;
    ozInitLST(&l);
    l.lstf.lsid = lsid;
    for (size_t k = 0; k < levels.size(); ++k) l.levels[k] = levels[k];
    return l;
}

// The overrides name, in order: 1 an outline (arabic, letters, roman, ...),
// 2 bullets, 3 a bulleted level 0 over a lettered level 1, 4 the outline
// again, 5 a list whose level 1 starts at 5 and level 2 at 0, 6 a numbered
// level 0 over a level 1 without number text.
void tables(ozParseState& ps) {
    ps.fib.nFib = 193;
    std::vector<LVL> outline, bullets, mixed, starts, gap;
    const uint8_t formats[] = {0, 4, 2, 0, 4, 2, 0, 4, 2};
    for (uint16_t k = 0; k < 9; ++k) {
        outline.push_back(numbered(1, formats[k], k));
        bullets.push_back(bullet());
    }
    mixed = {bullet(), numbered(1, 4, 1)};
    starts = {numbered(1, 0, 0), numbered(5, 4, 1), numbered(0, 2, 2)};
    gap = {numbered(1, 0, 0), listLevel(1, 0, {})};
    ps.lsts = {list(0x100, outline), list(0x200, bullets), list(0x300, mixed), list(0x400, starts),
               list(0x500, gap)};
    ps.lstCount = 5;
    for (int32_t lsid : {0x100, 0x200, 0x300, 0x100, 0x400, 0x500}) {
        LFO f;
        f.lsid = lsid;
        ps.lfos.push_back(f);
    }
    ps.lfoCount = 6;
    ps.listNumbers.assign(6 * 9, -1);
    ps.listNumberFormats.assign(6 * 9, 0xFF);
    ps.listLevels.assign(6 * 9, LVL{});
}

struct Para {
    int16_t ilfo;
    uint8_t ilvl;
    const char* text;
};

class ListPlaceholders : public ::testing::Test {
protected:
    void SetUp() override {
        ozInitStateData(&sd);
        ASSERT_EQ(oz::parseConfigText(&sd, kConfig, strlen(kConfig)), 0);
        ed.configuration = &sd;
        ed.charset = "UTF-8";
        ed.parseState = ps.get();
    }

    // A fresh document and list position.
    void restart() {
        ps = std::make_unique<ozParseState>();
        tables(*ps);
        ed.parseState = ps.get();
        ed.statics = oz::ExpandStatics{};
    }

    std::string expand(const char* content, oz::ExpandRecord record) {
        ed.record = record;
        std::string text = std::string("<begin>") + content + "</begin>";
        ozExpand(&ed, text.data(), static_cast<int>(text.size()));
        return ed.output;
    }

    // Each paragraph's begin template, its text, its end template; then the
    // end template once more for no paragraph, as at the document's end.
    std::string paragraphs(const std::vector<PAP>& paps, const std::vector<std::string>& texts,
                           const char* begin = kBegin, const char* end = kEnd) {
        std::string out;
        std::vector<PAP> walk = paps;
        for (size_t i = 0; i < walk.size(); ++i) {
            out += expand(begin, &walk[i]);
            out += texts[i];
            out += expand(end, &walk[i]);
        }
        PAP none;
        return out + expand(end, &none);
    }

    std::string paragraphs(const std::vector<Para>& paras, const char* begin = kBegin, const char* end = kEnd) {
        std::vector<PAP> paps;
        std::vector<std::string> texts;
        for (const Para& p : paras) {
            PAP pap;
            pap.ilfo = p.ilfo;
            pap.ilvl = p.ilvl;
            paps.push_back(pap);
            texts.push_back(p.text);
        }
        return paragraphs(paps, texts, begin, end);
    }

    StateData sd;
    ExpandData ed;
    std::unique_ptr<ozParseState> ps = std::make_unique<ozParseState>();
};

TEST_F(ListPlaceholders, ParagraphSequences) {
    struct Case {
        const char* name;
        std::vector<Para> paras;
        const char* want;
    };
    const Case cases[] = {
        {"three items", {{1, 0, "A"}, {1, 0, "B"}, {1, 0, "C"}}, "[ol1][li 1]A[/li][li 2]B[/li][li 3]C[/li][/ol]"},
        {"a first item at level 2: the levels above count one entry each",
         {{1, 2, "A"}, {1, 1, "B"}, {1, 0, "C"}},
         "[ol1][ola][oli][li 1]A[/li][/ol][li 2]B[/li][/ol][li 2]C[/li][/ol]"},
        {"levels 0, 1, 1, 0, 1: the deeper level starts again",
         {{1, 0, "A"}, {1, 1, "B"}, {1, 1, "C"}, {1, 0, "D"}, {1, 1, "E"}},
         "[ol1][li 1]A[/li][ola][li 1]B[/li][li 2]C[/li][/ol][li 2]D[/li][ola][li 1]E[/li][/ol][/ol]"},
        {"two adjacent lists", {{1, 0, "A"}, {2, 0, "B"}, {2, 0, "C"}},
         "[ol1][li 1]A[/li][/ol][ul][li 1]B[/li][li 2]C[/li][/ul]"},
        {"one list under two overrides: each has its numbers", {{1, 0, "A"}, {4, 0, "B"}, {1, 0, "C"}},
         "[ol1][li 1]A[/li][/ol][ol1][li 1]B[/li][/ol][ol1][li 2]C[/li][/ol]"},
        {"bullets over letters: each level opens and closes in its own kind",
         {{3, 1, "A"}, {3, 1, "B"}, {3, 0, "C"}},
         "[ul][ola][li 1]A[/li][li 2]B[/li][/ol][li 2]C[/li][/ul]"},
        {"a bullet list below a numbered item", {{1, 0, "A"}, {3, 0, "B"}},
         "[ol1][li 1]A[/li][/ol][ul][li 1]B[/li][/ul]"},
        {"level 9 is refused: the paragraph stays in the item above", {{1, 0, "A"}, {1, 9, "B"}, {1, 0, "C"}},
         "[ol1][li 1]A[/li]B[li 2]C[/li][/ol]"},
        {"an ilfo past the overrides", {{1, 0, "A"}, {7, 0, "B"}}, "[ol1][li 1]A[/li][/ol]B"},
        {"a level without number text opens no list", {{6, 0, "A"}, {6, 1, "B"}, {6, 0, "C"}, {6, 1, "D"}},
         "[ol1][li 1]A[/li]B[li 2]C[/li]D[/ol]"},
        {"a level without number text alone", {{6, 1, "A"}, {0, 0, "B"}}, "AB"},
        {"restarts give each level its own start", {{5, 0, "A"}, {5, 1, "B"}, {5, 2, "C"}, {5, 0, "D"}, {5, 1, "E"},
                                                    {5, 2, "F"}},
         "[ol1][li 1]A[/li][ola][li 5]B[/li][oli][li 0]C[/li][/ol][/ol][li 2]D[/li][ola][li 5]E[/li][oli][li 0]F[/li]"
         "[/ol][/ol][/ol]"},
        {"no list", {{0, 0, "A"}, {0, 0, "B"}}, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        oztest::StderrCapture quiet;  // refusals are reported
        EXPECT_EQ(paragraphs(c.paras), c.want);
    }
}

TEST_F(ListPlaceholders, NumbersGoOnWhereTheLevelDoesNotRestart) {
    tables(*ps);
    ps->lsts[0].levels[1].lvlf.fNoRestart = 1;
    EXPECT_EQ(paragraphs({{1, 0, "A"}, {1, 1, "B"}, {1, 0, "C"}, {1, 1, "D"}}),
              "[ol1][li 1]A[/li][ola][li 1]B[/li][/ol][li 2]C[/li][ola][li 2]D[/li][/ol][/ol]");
}

// Without end placeholders a list is still closed where another list, or a
// level of the other kind, takes its place.
TEST_F(ListPlaceholders, WithoutEndPlaceholdersAnotherListReplacesTheOpenOne) {
    tables(*ps);
    EXPECT_EQ(paragraphs({{1, 0, "A"}, {2, 0, "B"}, {1, 1, "C"}},
                         "<olist.begin/><ulist.begin/><entry.begin/>", "<entry.end/>"),
              "[ol1][li 1]A[/li][/ol][ul][li 1]B[/li][ola][li 1]C[/li]");
}

// "olist.begin" alone opens numbered levels only; "ulist.begin" alone opens
// every level, each in its own kind.
TEST_F(ListPlaceholders, EachBeginPlaceholderOnItsOwn) {
    tables(*ps);
    EXPECT_EQ(paragraphs({{1, 0, "A"}, {2, 0, "B"}, {1, 0, "C"}}, "<olist.end/><olist.begin/><entry.begin/>",
                         "<entry.end/><olist.end/>"),
              "[ol1][li 1]A[/li][/ol]B[ol1][li 2]C[/li][/ol]");
    restart();
    EXPECT_EQ(paragraphs({{1, 0, "A"}, {2, 0, "B"}}, "<ulist.end/><ulist.begin/><entry.begin/>",
                         "<entry.end/><ulist.end/>"),
              "[ol1][li 1]A[/li][/ol][ul][li 1]B[/li][/ul]");
}

TEST_F(ListPlaceholders, ValuesOutsideListsAndAtTheSectionEnd) {
    tables(*ps);
    PAP plain;
    EXPECT_EQ(expand("<entry.begin/><nfc/><start/><entry.end/>", &plain), "");
    PAP item;
    item.ilfo = 1;
    item.ilvl = 1;
    EXPECT_EQ(expand(kBegin, &item), "[ol1][ola][li 1]");
    EXPECT_EQ(expand("<nfc/>|<start/>", &item), "a|1");
    EXPECT_EQ(expand(kEnd, &item), "[/li]");
    EXPECT_EQ(expand("<nfc/>|<start/>", &item), "a|2");
    // The section's end closes every list, whatever the paragraphs were.
    SEP sep;
    EXPECT_EQ(expand("<olist.end/><ulist.end/>", &sep), "[/ol][/ol]");
    EXPECT_EQ(expand("<nfc/><start/>", &item), "");
}

// Word 6 numbering makes its lists while the paragraphs are placed: the
// override table and the per-override arrays grow under the open lists.
TEST_F(ListPlaceholders, Word6NumberingGrowsTheTablesUnderTheOpenLists) {
    ps->fib.nFib = 101;
    ANLD numberedAnld;
    numberedAnld.nfc = 0;
    numberedAnld.cxchTextAfter = 1;
    numberedAnld.rgxch[0] = '.';
    numberedAnld.fNumber1 = '.';
    numberedAnld.iStartAt = 1;
    ANLD bulletAnld;
    bulletAnld.nfc = 23;
    bulletAnld.cxchTextAfter = 1;
    bulletAnld.rgxch[0] = 0xB7;
    bulletAnld.iStartAt = 1;
    std::vector<PAP> paps(6);
    const std::pair<const ANLD*, uint8_t> numbering[] = {{&numberedAnld, 1}, {&numberedAnld, 2}, {&numberedAnld, 2},
                                                          {&bulletAnld, 11}, {&numberedAnld, 1}, {nullptr, 0}};
    for (size_t i = 0; i < paps.size(); ++i) {
        if (numbering[i].first) paps[i].anld = *numbering[i].first;
        paps[i].nLvlAnm = numbering[i].second;
    }
    EXPECT_EQ(paragraphs(paps, {"A", "B", "C", "D", "E", "F"}),
              "[ol1][li 1]A[/li][ola][li 1]B[/li][li 2]C[/li][/ol][/ol][ul][li 1]D[/li][/ul][ol1][li 2]E[/li][/ol]F");
    EXPECT_EQ(ps->lfoCount, 2u);
    EXPECT_EQ(ps->listNumbers.size(), 18u);
}

// List markup never spans table markup: a list opened in a cell closes
// before the cell ends, one open before a table closes before the table
// begins, and a list that goes on in the next cell, or after the table,
// opens there again with its numbers going on. The paragraphs go through the
// real callbacks, as the walk hands them over.
TEST(ListsInTableCells, ListMarkupStaysInsideItsCell) {
    enum Place { Outside, InCell, CellEnd, RowEnd };
    struct Para {
        Place place;
        int16_t ilfo;
        uint8_t ilvl;
        const char* text;
    };
    // The shipped paragraph templates, and end templates without the list
    // end placeholders or even the entry end.
    static constexpr char kShippedEnd[] = "<entry.end/><olist.end/><ulist.end/><cell.end/><row.end/><table.end/>";
    struct Case {
        const char* name;
        std::vector<Para> paras;
        const char* want;
        const char* end = kShippedEnd;
    };
    const Case cases[] = {
        {"a list in one cell closes before the cell's end",
         {{Outside, 0, 0, "x"}, {InCell, 1, 0, "A"}, {CellEnd, 1, 0, "B"}, {CellEnd, 0, 0, "c"}, {RowEnd, 0, 0, ""},
          {Outside, 0, 0, "y"}},
         "x[T][R][C][ol1][li 1]A[/li][li 2]B[/li][/ol][/C][C]c[/C][/R][/T]y"},
        {"a list going on in the next cells opens there again, its numbers going on",
         {{CellEnd, 1, 0, "A"}, {CellEnd, 1, 1, "B"}, {CellEnd, 1, 0, "C"}, {RowEnd, 0, 0, ""}},
         "[T][R][C][ol1][li 1]A[/li][/ol][/C][C][ol1][ola][li 1]B[/li][/ol][/ol][/C][C][ol1][li 2]C[/li][/ol][/C]"
         "[/R][/T]"},
        {"a list open before the table closes before it, though the table goes on with it",
         {{Outside, 1, 0, "A"}, {CellEnd, 1, 0, "B"}, {RowEnd, 0, 0, ""}, {Outside, 1, 0, "C"}},
         "[ol1][li 1]A[/li][/ol][T][R][C][ol1][li 2]B[/li][/ol][/C][/R][/T][ol1][li 3]C[/li][/ol]"},
        {"a table the text leaves without a cell mark closes its list first",
         {{InCell, 2, 0, "A"}, {Outside, 2, 0, "B"}},
         "[T][R][C][ul][li 1]A[/li][/ul][/C][/R][/T][ul][li 2]B[/li][/ul]"},
        {"without list end placeholders the cell's end closes the list",
         {{CellEnd, 1, 0, "A"}, {CellEnd, 1, 0, "B"}, {RowEnd, 0, 0, ""}},
         "[T][R][C][ol1][li 1]A[/li][/ol][/C][C][ol1][li 2]B[/li][/ol][/C][/R][/T]",
         "<entry.end/><cell.end/><row.end/><table.end/>"},
        {"without the entry end the cell's end ends the entry too",
         {{CellEnd, 1, 0, "A"}, {CellEnd, 1, 0, "B"}, {RowEnd, 0, 0, ""}},
         "[T][R][C][ol1][li 1]A[/li][/ol][/C][C][ol1][li 2]B[/li][/ol][/C][/R][/T]",
         "<cell.end/><row.end/><table.end/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oztest::CallbackRun run;
        tables(run.ps);
        std::string config = std::string("<c>" LIST_TEMPLATES) +
                             "<table><begin>[T]</begin><end>[/T]</end></table>"
                             "<row><begin>[R]</begin><end>[/R]</end></row>"
                             "<cell><begin>[C]</begin><end>[/C]</end></cell>"
                             "<paragraph><begin><olist.end/><ulist.end/><table.end/><table.begin/><row.begin/>"
                             "<cell.begin/><olist.begin/><ulist.begin/><entry.begin/></begin>"
                             "<end>" + c.end + "</end></paragraph></c>";
        run.load(config.c_str());
        FILE* sink = tmpfile();
        ASSERT_NE(sink, nullptr);
        run.ed.out.setSink(sink);
        mydochandler(&run.ps, TagDocBegin);
        for (const Para& p : c.paras) {
            PAP pap;
            pap.ilfo = p.ilfo;
            pap.ilvl = p.ilvl;
            pap.fInTable = p.place == Outside ? 0 : 1;
            pap.fTtp = p.place == RowEnd ? 1 : 0;
            myelehandler(&run.ps, TagParaBegin, &pap, 0);
            run.ed.out.string(p.text);
            // The walk raises the paragraph's end after its cell mark.
            if (p.place == CellEnd || p.place == RowEnd) run.ps.cellEnded = 1;
            myelehandler(&run.ps, TagParaEnd, &pap, 0);
            EXPECT_EQ(pap.ilfo, p.ilfo);  // the walk's PAP keeps its list
        }
        mydochandler(&run.ps, TagDocEnd);
        run.ed.out.flush();
        EXPECT_EQ(oztest::readBack(sink), c.want);
        fclose(sink);
    }
}

}  // namespace
