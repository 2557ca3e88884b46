// Template expansion: literal text, the document-independent placeholders,
// nested slots, and the order in which the title reaches the output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>
#include <cstring>
#include <string>

#include "engine/expand.h"
#include "engine/text.h"
#include "engine/twips.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/run.h"

namespace {

// Collects the converted document (templates and characters alike).
class CaptureOutput {
public:
    explicit CaptureOutput(ExpandData& ed) : ed_(ed), f_(tmpfile()) { ed.out.setSink(f_); }
    ~CaptureOutput() {
        ed_.out.setSink(nullptr);
        fclose(f_);
    }
    std::string text() {
        ed_.out.flush();
        return slurp(f_);
    }
    static std::string slurp(FILE* f) {
        fflush(f);
        rewind(f);
        std::string s;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        return s;
    }

private:
    ExpandData& ed_;
    FILE* f_;
};

// Collects what is reported while it lives.
using CaptureReports = oztest::StderrCapture;

// A character output that shows each character and its chartype.
int recordChar(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t) {
    char buf[32];
    snprintf(buf, sizeof buf, "{%c%u}", static_cast<char>(ch), chartype);
    static_cast<ExpandData*>(ps->handlerData)->out.string(buf);
    return 0;
}

// `result` 1: the configuration holds a broken slot, which the loader
// refuses; what it loaded stays, so the expansion's own handling of a slot
// that does not parse can still be seen.
StateData loadConfig(const char* xml, int result = 0) {
    StateData sd;
    ozInitStateData(&sd);
    CaptureReports reports;
    EXPECT_EQ(oz::parseConfigText(&sd, xml, strlen(xml)), result);
    return sd;
}

STTBF titleTable(const char16_t* title) {
    STTBF t;
    t.fExtend = 0xFFFF;
    t.cData = 3;
    t.strings16 = {std::nullopt, u"subject", std::u16string(title)};
    return t;
}

int recordCharAndLid(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid) {
    char buf[48];
    snprintf(buf, sizeof buf, "{%04X/%u/%X}", ch, chartype, lid);
    static_cast<ExpandData*>(ps->handlerData)->out.string(buf);
    return 0;
}

std::string printTitle(ozParseState* ps, const STTBF* t) {
    FILE* f = tmpfile();
    ExpandData ed;
    ed.parseState = ps;
    ps->handlerData = &ed;
    ed.out.setSink(f);
    ozSetCharHandler(ps, recordCharAndLid);
    ozPrintTitle(&ed, t);
    ps->handlerData = nullptr;
    ed.out.flush();
    std::string s = oztest::readBack(f);
    fclose(f);
    return s;
}

TEST(TitleOutput, GoesThroughTheCharacterOutput) {
    ozParseState ps;
    ps.fib.lid = 0x419;
    auto wide = [](std::vector<std::optional<std::u16string>> s) {
        STTBF t;
        t.fExtend = 0xFFFF;
        t.cData = static_cast<uint16_t>(s.size());
        t.strings16 = std::move(s);
        return t;
    };
    auto narrow = [](std::vector<std::optional<std::string>> s) {
        STTBF t;
        t.fExtend = static_cast<uint16_t>(s.size());
        t.cData = t.fExtend;
        t.strings8 = std::move(s);
        return t;
    };
    struct Case { const char* name; STTBF table; const char* want; };
    const Case cases[] = {
        {"16-bit title", wide({std::nullopt, std::nullopt, u"H\u0416", std::nullopt}), "{0048/0/419}{0416/0/419}"},
        {"8-bit title", narrow({std::nullopt, std::nullopt, std::string("T\xE9")}), "{0054/1/419}{00E9/1/419}"},
        {"two strings only", wide({u"a", u"b"}), "Untitled"},
        {"empty table", STTBF{}, "Untitled"},
        {"title of length 0", wide({std::nullopt, std::nullopt, std::nullopt}), "Untitled"},
        {"title present but empty", wide({std::nullopt, std::nullopt, u""}), ""},
        {"title ends at its first zero", wide({std::nullopt, std::nullopt, std::u16string(u"A\0B", 3)}), "{0041/0/419}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printTitle(&ps, &c.table), c.want);
    }
    EXPECT_EQ(printTitle(&ps, nullptr), "Untitled");
}

TEST(Expand, SlotTextCases) {
    struct Case {
        const char* name;
        const char* slot;
        const char* want;
        int result;
        const char* report;
    };
    const Case cases[] = {
        {"empty slot", "<begin></begin>", "", 0, ""},
        {"escaped markup comes back byte for byte", "<begin>&lt;p class=&quot;a&quot;&gt;\n&amp;\r\n</begin>",
         "<p class=\"a\">\n&\n", 0, ""},
        {"the run's own values", "<begin>[<charset/>|<version/>|<filename/>]</begin>",
         "[koi8-r|oz ver 0.6.0|dir/a b.doc]", 0, ""},
        {"names that are not placeholders do nothing",
         "<begin>a<foo>b</foo><document/><right>c</right><color.end/>d</begin>", "abcd", 0, ""},
        {"record placeholders without a record", "<begin>a<bold.begin/><mmParaLeft/><xstUsrInitl/>b</begin>", "ab", 0, ""},
        {"broken text keeps what came before", "<begin>ok\n<x></begin>", "ok\n", 1, "mismatched tag at line 2\n"},
        {"two slot elements", "<begin>a</begin><begin>b</begin>", "a", 1, "junk after document element at line 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpandData ed;
        ed.charset = "koi8-r";
        ed.fileName = "dir/a b.doc";
        ed.output = "left over";
        CaptureReports reports;
        EXPECT_EQ(ozExpand(&ed, c.slot, static_cast<int>(strlen(c.slot))), c.result);
        EXPECT_EQ(ed.output, c.want);
        EXPECT_EQ(ed.outputLength, static_cast<int>(strlen(c.want)));
        std::string text = reports.text();
        if (*c.report) {
            EXPECT_NE(text.find(c.report), std::string::npos) << text;
            EXPECT_NE(text.find("(./ozConfig:"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
    }
}

TEST(Expand, ConfiguredTextSurvivesLoadingAndExpansion) {
    StateData sd = loadConfig("<c><document><begin>\"&amp;\n&lt;x y='1'&gt; <version/>\t</begin></document></c>");
    ExpandData ed;
    ed.configuration = &sd;
    ASSERT_NE(sd.slot(TT_DOCUMENT, 0), nullptr);
    EXPECT_EQ(oz::expandSlot(&ed, *sd.slot(TT_DOCUMENT, 0)), 0);
    EXPECT_EQ(ed.output, "\"&\n<x y='1'> oz ver 0.6.0\t");
}

TEST(Expand, NestedSlotsAppendInPlace) {
    StateData sd = loadConfig(
        "<c><justification><left>L</left><right>R<charset/></right><block>ok<oops>x</oops>y</block></justification></c>",
        1);
    ExpandData ed;
    ed.configuration = &sd;
    ed.charset = "UTF-8";
    struct Case { const char* name; int token; int slot; const char* want; };
    const Case cases[] = {
        {"filled slot", TT_JUSTIFICATION, 2, "before|RUTF-8"},
        {"unfilled slot", TT_JUSTIFICATION, 1, "before|"},
        {"slot beyond the template", TT_JUSTIFICATION, 5, "before|"},
        {"negative slot", TT_JUSTIFICATION, -1, "before|"},
        {"template not configured", TT_NUMBERING, 0, "before|"},
        {"broken slot appends what came before the error", TT_JUSTIFICATION, 3, "before|okx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureReports reports;
        ed.output = "before|";
        ed.outputLength = 7;
        EXPAND(&ed, c.token, c.slot);
        EXPECT_EQ(ed.output, c.want);
        EXPECT_EQ(ed.outputLength, static_cast<int>(ed.output.size()));
    }
    ed.configuration = nullptr;
    ed.output = "x";
    EXPAND(&ed, TT_JUSTIFICATION, 0);
    EXPECT_EQ(ed.output, "x");
}

TEST(Expand, SlotParsedOnceGivesTheSameResultAtEveryUse) {
    StateData sd = loadConfig("<c><paragraph><begin>p<charset/>&lt;q&gt;</begin><end>e<bad>z</bad>w</end></paragraph></c>", 1);
    ExpandData ed;
    ed.charset = "cs";
    const oz::SlotText* good = sd.slot(TT_PARAGRAPH, 0);
    const oz::SlotText* bad = sd.slot(TT_PARAGRAPH, 1);
    ASSERT_TRUE(good && bad);
    const oz::CompiledSlot* parsed = good->parsed.get();
    ASSERT_NE(parsed, nullptr);  // parsed when loading ended
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE(use);
        EXPECT_EQ(oz::expandSlot(&ed, *good), 0);
        EXPECT_EQ(ed.output, "pcs<q>");
        CaptureReports reports;
        EXPECT_EQ(oz::expandSlot(&ed, *bad), 1);
        EXPECT_EQ(ed.output, "ez");
        EXPECT_NE(reports.text().find("no element found at line 1\n"), std::string::npos) << reports.text();
    }
    EXPECT_EQ(good->parsed.get(), parsed);
}

class Title : public ::testing::Test {
protected:
    void SetUp() override {
        ozSetCharHandler(&ps, recordChar);
        ed.parseState = &ps;
        ps.handlerData = &ed;
        ed.assocStrings = &strings;
    }
    ozParseState ps;
    STTBF strings = titleTable(u"Hi");
    ExpandData ed;
};

// Text before "title" leaves before the title's characters, text after it
// after them.
TEST_F(Title, KeepsItsPlaceInTheOutput) {
    StateData sd = loadConfig("<c><document><begin>&lt;t&gt;<title/>&lt;/t&gt;</begin></document></c>");
    ed.configuration = &sd;
    CaptureOutput out(ed);
    EXPECT_EQ(oz::expandSlot(&ed, *sd.slot(TT_DOCUMENT, 0)), 0);
    oz::flushOutput(&ed);
    EXPECT_EQ(out.text(), "<t>{H0}{i0}</t>");
}

// A title inside a nested slot: what the enclosing expansion built before
// the nesting still comes first.
TEST_F(Title, InsideANestedSlotKeepsItsPlaceToo) {
    StateData sd = loadConfig("<c><section><begin>B<title/>C</begin></section></c>");
    ed.configuration = &sd;
    CaptureOutput out(ed);
    ed.output = "A";
    EXPAND(&ed, TT_SECTION, 0);
    oz::appendValue(&ed, "Z");
    oz::flushOutput(&ed);
    EXPECT_EQ(out.text(), "AB{H0}{i0}CZ");
}

// A slot read for its value is kept apart from the output in progress and
// prints nothing.
TEST_F(Title, ValueExpansionStaysApart) {
    StateData sd = loadConfig("<c><tableoverrides><ParaBefore>1<title/>2</ParaBefore></tableoverrides></c>");
    ed.configuration = &sd;
    CaptureOutput out(ed);
    ed.output = "kept";
    EXPECT_EQ(oz::expandValue(&ed, TT_TABLEOVERRIDES, 0), "12");
    EXPECT_EQ(ed.output, "kept");
    EXPECT_EQ(ed.outputLength, 4);
    EXPECT_EQ(out.text(), "");
}

TEST(Units, Conversions) {
    struct Case { const char* name; double got; double want; };
    oz::Resolution res;
    const Case cases[] = {
        {"1440 twips across", ozTwipsToHPixels(res, 1440), 75.0},
        {"-1440 twips down", ozTwipsToVPixels(res, -1440), -75.0},
        {"one twip", ozTwipsToHPixels(res, 1), 75.0 / 1440.0},
        {"an inch in mm", ozTwipsToMM(1440), 25.4},
        {"nothing", ozTwipsToMM(0), 0.0},
        {"12 points", ozPointsToMM(12), 240.0 / 1440.0 * 25.4},
        {"2000 points wrap in 16 bits", ozPointsToMM(2000), -25536.0 / 1440.0 * 25.4},
        {"largest twips", ozTwipsToHPixels(res, 32767), 75.0 * 32767 / 1440.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.got, c.want, 1e-9);
    }
    ozSetPixelsPerInch(res, 96, 120);
    EXPECT_NEAR(ozTwipsToHPixels(res, 1440), 96.0, 1e-9);
    EXPECT_NEAR(ozTwipsToVPixels(res, 720), 60.0, 1e-9);
    char buf[32];
    snprintf(buf, sizeof buf, "%.2fmm", ozTwipsToMM(240));
    EXPECT_STREQ(buf, "4.23mm");
}

}  // namespace
