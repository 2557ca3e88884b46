// The configuration vocabulary, the tag lookup and the loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/ozConfig.h"
#include "model/oz.h"
#include "model/tokentree.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/count.h"

namespace {

// Collects what is reported while it lives.
using CaptureReports = oztest::StderrCapture;

using oztest::count;

std::string mixCase(const std::string& s, int phase) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        bool up = phase == 1 || (phase == 2 && i % 2 == 0);
        if (up && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
        if (!up && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
    }
    return out;
}

class Vocabulary : public ::testing::Test {};

TEST_F(Vocabulary, EveryNameInAnyCaseFindsItsRow) {
    for (int row = 1; row < kTokenCount; ++row) {
        const std::string name = s_Tokens[row].name;
        for (int phase = 0; phase < 3; ++phase) {
            std::string probe = mixCase(name, phase);
            SCOPED_TRACE(probe);
            EXPECT_EQ(s_mapNameToToken(probe.c_str()), row);
        }
    }
}

TEST_F(Vocabulary, OneCharacterMoreOrLessFindsNothing) {
    std::set<std::string> upper;
    for (int row = 1; row < kTokenCount; ++row) upper.insert(mixCase(s_Tokens[row].name, 1));
    for (int row = 1; row < kTokenCount; ++row) {
        const std::string name = s_Tokens[row].name;
        for (const std::string& probe : {name + "x", name + ".", name.substr(0, name.size() - 1)}) {
            SCOPED_TRACE(probe);
            // "ParaLeft" is "ParaLeft1" less a character, and a tag of its own.
            if (upper.count(mixCase(probe, 1))) continue;
            EXPECT_EQ(s_mapNameToToken(probe.c_str()), 0);
        }
    }
    for (const char* probe : {"*", "", "bold begin", "\xC3\xA9", "bold.begin.end", "xbold"}) {
        SCOPED_TRACE(probe);
        EXPECT_EQ(s_mapNameToToken(probe), 0);
    }
    EXPECT_EQ(s_mapNameToToken(nullptr), 0);
}

TEST_F(Vocabulary, TokenNumbersFollowTheWordValues) {
    // Colour index i, underline kind k and animation a choose their
    // containers by arithmetic; the begin and end placeholders follow.
    const char* colours[] = {"black", "blue", "cyan", "green", "magenta", "red", "yellow", "white",
                             "dkblue", "dkcyan", "dkgreen", "dkmagenta", "dkred", "dkyellow", "dkgray", "ltgray"};
    const char* underlines[] = {"singleu", "wordu", "doubleu", "dottedu", "hiddenu", "thicku",
                                "dashu", "dotu", "dotdashu", "dotdotdashu", "waveu"};
    const char* animations[] = {"LasVegas", "BackgroundBlink", "SparkleText", "MarchingAnts", "MarchingRedAnts", "Shimmer"};
    struct Group { int base; const char* const* names; int n; };
    for (const Group& g : {Group{95, colours, 16}, Group{62, underlines, 11}, Group{158, animations, 6}}) {
        for (int v = 1; v <= g.n; ++v) {
            std::string name = g.names[v - 1];
            SCOPED_TRACE(name);
            int t = g.base + 3 * v;
            EXPECT_EQ(oz::tokenOfName(name.c_str()), t);
            EXPECT_EQ(oz::tokenOfName((name + ".begin").c_str()), t + 1);
            EXPECT_EQ(oz::tokenOfName((name + ".end").c_str()), t + 2);
            EXPECT_EQ(oz::tokenInfo(t).role, oz::TokenRole::Container);
            EXPECT_EQ(oz::tokenInfo(t).count, 2);
        }
    }
}

TEST_F(Vocabulary, RolesAndSlots) {
    int containers = 0, slots = 0, placeholders = 0;
    for (int t = 1; t < kTokenCount; ++t) {
        switch (oz::tokenInfo(t).role) {
            case oz::TokenRole::Container: ++containers; break;
            case oz::TokenRole::Slot: ++slots; break;
            case oz::TokenRole::Placeholder: ++placeholders; break;
            case oz::TokenRole::None: break;
        }
    }
    EXPECT_EQ(containers, 75);
    EXPECT_EQ(slots, 45);
    EXPECT_EQ(placeholders, 175);

    struct Case { const char* name; oz::TokenRole role; int count; };
    const Case cases[] = {
        {"document", oz::TokenRole::Container, 2},     {"justification", oz::TokenRole::Container, 5},
        {"numbering", oz::TokenRole::Container, 5},    {"tableoverrides", oz::TokenRole::Container, 6},
        {"color", oz::TokenRole::Container, 16},       {"border", oz::TokenRole::Container, 27},
        {"charentity", oz::TokenRole::Container, 1},   {"picture", oz::TokenRole::Container, 1},
        {"end", oz::TokenRole::Slot, 1},               {"asian", oz::TokenRole::Slot, 4},
        {"lowercasen", oz::TokenRole::Slot, 4},        {"ParaRight", oz::TokenRole::Slot, 1},
        {"VertMergedCells", oz::TokenRole::Slot, 5},   {"hairlined", oz::TokenRole::Slot, 5},
        {"defaultd", oz::TokenRole::Slot, 26},         {"thin-thick-thinlargegapd", oz::TokenRole::Slot, 19},
        {"title", oz::TokenRole::Placeholder, 0},      {"color.begin", oz::TokenRole::Placeholder, 0},
        {"color.end", oz::TokenRole::None, 0},         {"style", oz::TokenRole::None, 0},
        {"htmlgraphic", oz::TokenRole::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const oz::TokenInfo& info = oz::tokenInfo(oz::tokenOfName(c.name));
        EXPECT_EQ(info.role, c.role);
        EXPECT_EQ(info.count, c.count);
    }
}

TEST_F(Vocabulary, FreedTreeAnswersNothingUntilBuiltAgain) {
    ozParseState ps;
    EXPECT_EQ(s_mapNameToToken("document", ps.tokenTreeLive), 0) << "before the conversion opens it";
    tokenTreeInit(&ps);
    EXPECT_EQ(s_Tokens[s_mapNameToToken("document", ps.tokenTreeLive)].token, TT_DOCUMENT);
    tokenTreeFreeAll(&ps);
    EXPECT_EQ(s_mapNameToToken("document", ps.tokenTreeLive), 0);
    EXPECT_EQ(s_mapNameToToken("bold.begin", ps.tokenTreeLive), 0);
    tokenTreeInit(&ps);
    EXPECT_EQ(s_Tokens[s_mapNameToToken("BOLD.BEGIN", ps.tokenTreeLive)].token, TT_BOLD_BEGIN);
    EXPECT_EQ(s_Tokens[s_mapNameToToken("VertMergedCells", ps.tokenTreeLive)].token, TT_VERTMERGEDCELLS);
}

// A configuration loaded for a conversion whose vocabulary span has ended
// finds no tags: every name is outside the vocabulary.
TEST_F(Vocabulary, LoaderFollowsTheConversionsSpan) {
    ozParseState ps;
    const char xml[] = "<c><document><begin>A</begin></document></c>";
    for (bool live : {true, false}) {
        SCOPED_TRACE(live);
        if (live)
            tokenTreeInit(&ps);
        else
            tokenTreeFreeAll(&ps);
        StateData sd;
        ozInitStateData(&sd);
        sd.tokenTreeLive = &ps.tokenTreeLive;
        ASSERT_EQ(oz::parseConfigText(&sd, xml, sizeof xml - 1), 0);
        EXPECT_EQ(sd.slot(TT_DOCUMENT, 0) != nullptr, live);
    }
}

// ---------------------------------------------------------------------------

struct SlotWant {
    int token;
    int slot;
    const char* text;  // nullptr: the slot stays unfilled
};

struct LoadCase {
    const char* name;
    const char* xml;
    int result;
    std::vector<SlotWant> slots;
    const char* report;  // a text the diagnostics must hold ("" none expected)
    size_t reports;      // how many times it appears
};

TEST(ConfigLoader, TableOfSmallFiles) {
    const LoadCase cases[] = {
        {"root outside the vocabulary",
         "<html><document><begin>A</begin><end>B</end></document></html>",
         0, {{TT_DOCUMENT, 0, "<begin>A</begin>"}, {TT_DOCUMENT, 1, "<begin>B</begin>"}}, "", 0},
        {"second definition wins",
         "<c><paragraph><begin>1</begin><end>1e</end></paragraph><paragraph><begin>2</begin></paragraph></c>",
         0, {{TT_PARAGRAPH, 0, "<begin>2</begin>"}, {TT_PARAGRAPH, 1, nullptr}}, "", 0},
        {"escaped markup stays escaped around a placeholder",
         "<c><document><begin>&lt;p class=\"x\"&gt;<title/> &amp; \"q\"\n</begin></document></c>",
         0, {{TT_DOCUMENT, 0, "<begin>&lt;p class=&quot;x&quot;&gt;<title/> &amp; &quot;q&quot;\n</begin>"}}, "", 0},
        {"character references",
         "<c><document><begin>&#60;&#x3e;&apos;</begin></document></c>",
         0, {{TT_DOCUMENT, 0, "<begin>&lt;&gt;'</begin>"}}, "", 0},
        {"tags in any case",
         "<C><BOLD><BEGIN>b<TITLE/></BEGIN><End>e</End></BOLD><Character><begin><LasVegas.Begin/><DTTMRMARK/>"
         "<mmParaLeft1/></begin></Character></C>",
         0,
         {{TT_BOLD, 0, "<begin>b<title/></begin>"},
          {TT_BOLD, 1, "<begin>e</begin>"},
          {TT_CHARACTER, 0, "<begin><lasvegas.begin/><dttmrmark/><mmParaLeft1/></begin>"}},
         "", 0},
        {"unknown element inside a slot closes it, and the slot is refused",
         "<c><paragraph><begin>a<foo>b</foo>c</begin><end>e</end></paragraph></c>",
         1, {{TT_PARAGRAPH, 0, "<begin>ab"}, {TT_PARAGRAPH, 1, "<begin>e</begin>"}}, "no element found at line 1\n", 1},
        {"text between slots is dropped",
         "<c><document>junk<begin>x</begin>more<end>y</end></document>tail</c>",
         0, {{TT_DOCUMENT, 0, "<begin>x</begin>"}, {TT_DOCUMENT, 1, "<begin>y</begin>"}}, "", 0},
        {"container stays open after its end tag",
         "<c><document></document><end>late</end></c>",
         0, {{TT_DOCUMENT, 0, nullptr}, {TT_DOCUMENT, 1, "<begin>late</begin>"}}, "", 0},
        {"slot tag before any container",
         "<c><begin>lost<title/></begin><document><begin>y</begin></document></c>",
         0, {{TT_DOCUMENT, 0, "<begin>y</begin>"}}, "outside any container", 1},
        {"slot beyond the container's slots is transparent",
         "<c><paragraph><begin>a<right>r</right>b</begin><right>alone</right></paragraph></c>",
         0, {{TT_PARAGRAPH, 0, "<begin>arb</begin>"}, {TT_PARAGRAPH, 1, nullptr}}, "names slot 2", 2},
        {"all 27 border slots",
         "<c><border><noned>0</noned><engrave3Dd>25</engrave3Dd><defaultd>26</defaultd></border></c>",
         0, {{TT_BORDER, 0, "<begin>0</begin>"}, {TT_BORDER, 25, "<begin>25</begin>"}, {TT_BORDER, 26, "<begin>26</begin>"}},
         "", 0},
        {"malformed XML reports its line and keeps what came before",
         "<c>\n<document><begin>x</begin>\n<end>y</document>\n</c>",
         1, {{TT_DOCUMENT, 0, "<begin>x</begin>"}}, "mismatched tag at line 3", 1},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        StateData sd;
        ozInitStateData(&sd);
        CaptureReports reports;
        EXPECT_EQ(oz::parseConfigText(&sd, c.xml, strlen(c.xml)), c.result);
        for (const SlotWant& w : c.slots) {
            SCOPED_TRACE(s_Tokens[w.token].name + std::string(" slot ") + std::to_string(w.slot));
            const ElementTemplates& t = sd.templates[w.token];
            ASSERT_LT(static_cast<size_t>(w.slot), t.slots.size());
            EXPECT_EQ(t.slots[w.slot].present, w.text != nullptr);
            if (w.text) {
                EXPECT_EQ(t.slots[w.slot].text, w.text);
            }
        }
        std::string text = reports.text();
        if (*c.report) {
            EXPECT_EQ(count(text, c.report), c.reports) << text;
        }
        else
            EXPECT_EQ(text, "");
        ozReleaseStateData(&sd);
        EXPECT_EQ(sd.templates[TT_DOCUMENT].slotCount, 0);
    }
}

TEST(ConfigLoader, ReportComesFromTheConfigurationUnit) {
    StateData sd;
    ozInitStateData(&sd);
    CaptureReports reports;
    const char xml[] = "<c><document><begin>&bogus;</begin></document></c>";
    EXPECT_EQ(oz::parseConfigText(&sd, xml, sizeof xml - 1), 1);
    std::string text = reports.text();
    EXPECT_NE(text.find("(./ozConfig:"), std::string::npos) << text;
    EXPECT_NE(text.find("undefined entity at line 1\n"), std::string::npos) << text;
}

// A slot is part of the configuration: one whose text does not parse is
// refused when the file is loaded, in one report that names the file and
// the file's line (the first such slot in the file).
TEST(ConfigLoader, BrokenSlotIsRefusedWithTheFilesLine) {
    struct Case {
        const char* name;
        const char* xml;
        const char* report;
    };
    const Case cases[] = {
        {"unknown element closes the slot early",
         "<c>\n<paragraph>\n<end>e</end>\n<begin>a\nb<foo/>c</begin></paragraph></c>",
         "my.xml: no element found at line 5\n"},
        {"a container inside a slot",
         "<c>\n<document><begin>&lt;!DOCTYPE html&gt;<bold><bold></bold></bold></begin></document></c>",
         "my.xml: no element found at line 2\n"},
        {"a slot filled twice",
         "<c><section><begin>a</begin>\n<begin>b</begin></section></c>",
         "my.xml: junk after document element at line 1\n"},
        {"the first broken slot in the file is the one named",
         "<c>\n<character><begin>x<foo/></begin></character>\n\n<document><begin><foo/></begin></document></c>",
         "my.xml: no element found at line 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateData sd;
        ozInitStateData(&sd);
        sd.fileName = "my.xml";
        CaptureReports reports;
        EXPECT_EQ(oz::parseConfigText(&sd, c.xml, strlen(c.xml)), 1);
        std::string text = reports.text();
        EXPECT_NE(text.find(c.report), std::string::npos) << text;
        EXPECT_EQ(count(text, "ozError"), 1u) << text;
    }
}

TEST(ConfigLoader, UnreadableFileIsRefusedWithItsReason) {
    StateData sd;
    ozInitStateData(&sd);
    sd.fileName = "a-directory";
    std::string dir = std::string(OZ_SOURCE_DIR) + "/config";
    sd.configFile.reset(fopen(dir.c_str(), "rb"));
    ASSERT_TRUE(sd.configFile);
    CaptureReports reports;
    EXPECT_EQ(ozParseConfig(&sd), 1);
    std::string text = reports.text();
    EXPECT_NE(text.find("cannot read the configuration a-directory: Is a directory\n"), std::string::npos) << text;
    EXPECT_EQ(count(text, "ozError"), 1u) << text;
}

// The file is read in blocks of 5120 bytes: slot text split across blocks
// arrives whole, and a file of exactly one block ends with an empty read.
TEST(ConfigLoader, FileReadInBlocks) {
    for (size_t size : {size_t{5120}, size_t{5119}, size_t{5121}, size_t{12000}}) {
        SCOPED_TRACE(size);
        std::string head = "<c><document><begin>";
        std::string tail = "</begin></document></c>";
        std::string body(size - head.size() - tail.size(), 'x');
        for (size_t i = 0; i < body.size(); i += 97) body[i] = '\n';
        std::string xml = head + body + tail;
        ASSERT_EQ(xml.size(), size);
        StateData sd;
        ozInitStateData(&sd);
        FILE* f = tmpfile();
        fwrite(xml.data(), 1, xml.size(), f);
        rewind(f);
        sd.configFile.reset(f);
        CaptureReports reports;
        EXPECT_EQ(ozParseConfig(&sd), 0);
        EXPECT_EQ(sd.templates[TT_DOCUMENT].slots[0].text, "<begin>" + body + "</begin>");
        EXPECT_EQ(reports.text(), "");
        ozReleaseStateData(&sd);
        EXPECT_FALSE(sd.configFile);
    }
}

TEST(ConfigLoader, OpenConfigFallsBackToTheInstalledFile) {
    CaptureReports reports;
    oz::FilePtr f = ozOpenConfig("/nonexistent-dir/mine.xml");
    std::string text = reports.text();
    EXPECT_NE(text.find("Attempt to open /nonexistent-dir/mine.xml failed, using /usr/local/lib/oz/ozHtml.xml\n"),
              std::string::npos)
        << text;

    std::string shipped = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
    CaptureReports quiet;
    oz::FilePtr g = ozOpenConfig(shipped.c_str());
    EXPECT_TRUE(g);
    EXPECT_EQ(quiet.text(), "");
}

}  // namespace

namespace {

// The ops of a compiled slot as one string: literal text runs merged,
// placeholders as {token}; then the error, if any, and its line.
std::string describe(const oz::CompiledSlot& cs) {
    std::string out, text;
    for (const auto& op : cs.ops) {
        if (op.token == 0) {
            text += op.text;
            continue;
        }
        out += "[" + text + "]{" + std::to_string(op.token) + "}";
        text.clear();
    }
    out += "[" + text + "]";
    if (cs.failed) out += " " + cs.error + " at " + std::to_string(cs.errorLine);
    return out;
}

}  // namespace

// The loader compiles each slot from its own parse of the file; the result
// is what a parse of the slot's text gives, odd configurations included.
TEST(ConfigLoader, SlotsCompiledWhileLoadingMatchAParseOfTheirText) {
    const char* const files[] = {
        "<c><document><begin>a<title/>b&amp;&lt;&gt;\"<charset/></begin><end>\n</end></document></c>",
        "<c><document><begin>&#13;&#10;x&#13;y&#13;<title/>&#10;z&#13;</begin></document></c>",
        "<c><document><begin>a&#13;</begin><end>&#13;\n&#13;&#13;x</end></document></c>",
        "<c><paragraph><begin>a\nb<foo>c\nd</foo>e</begin></paragraph></c>",
        "<c><paragraph><begin>a<end>b</end>c<title/></begin></paragraph></c>",
        "<c><paragraph><begin>a<begin>b</begin>c</begin>\n</paragraph></c>",
        "<c><section><begin>a</begin>\n<begin>b</begin></section></c>",
        "<c><section><begin>a</begin>&#13;\n \t<begin>b</begin></section></c>",
        "<c><section><begin>a\n</begin><begin><foo/>x</begin></section></c>",
        "<c><section><begin>a</begin><begin><title/></begin></section></c>",
        "<c><document><begin>x<bold><begin>b</begin></bold>y</begin></document></c>",
        "<c><document><begin>&lt;!DOCTYPE html&gt;<bold><bold></bold></bold></begin></document></c>",
        "<c><justification><block>ok<oops>x</oops>y</block><block>z</block></justification></c>",
    };
    for (const char* xml : files) {
        SCOPED_TRACE(xml);
        StateData sd;
        ozInitStateData(&sd);
        CaptureReports reports;
        oz::parseConfigText(&sd, xml, strlen(xml));
        int slots = 0;
        for (const auto& t : sd.templates)
            for (const oz::SlotText& s : t.slots) {
                if (!s.present) continue;
                ++slots;
                ASSERT_NE(s.parsed, nullptr);
                EXPECT_EQ(describe(*s.parsed), describe(*oz::compileSlot(s.text.data(), s.text.size()))) << s.text;
            }
        EXPECT_GT(slots, 0);
    }
}
