// Placeholders that read the record of the current event: paragraph
// alignment, lengths, borders and shading; character properties opened and
// closed across runs; revision marks, comment authors and picture sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "charset_capture.h"
#include "engine/entities.h"
#include "engine/expand.h"
#include "model/annotations.h"
#include "model/chp.h"
#include "model/fspa.h"
#include "model/pap.h"

namespace {

// Colours, borders, alignment and the paragraph containers, each slot
// holding a word that names it.
const char kConfig[] =
    "<c>"
    "<justification><left>L</left><center>C</center><right>R</right><block>B</block><asian>A</asian>"
    "</justification>"
    "<pmargin><begin>M(<mmParaBefore/>,<mmParaRight/>,<mmParaAfter/>,<mmParaLeft/>)</begin></pmargin>"
    "<pborder><begin>BORDER</begin></pborder>"
    "<border><noned>none</noned><singled>single</singled><doubled>double</doubled><defaultd>default</defaultd>"
    "</border>"
    "<black><begin>black</begin></black><blue><begin>blue</begin></blue><red><begin>red</begin></red>"
    "<white><begin>white</begin></white><ltgray><begin>ltgray</begin></ltgray>"
    "<bold><begin>[b]</begin><end>[/b]</end></bold>"
    "<italic><begin>[i]</begin><end>[/i]</end></italic>"
    "<singleu><begin>[u]</begin><end>[/u]</end></singleu>"
    "<doubleu><begin>[uu]</begin><end>[/uu]</end></doubleu>"
    "<waveu><begin>[wave]</begin><end>[/wave]</end></waveu>"
    "<super><begin>[sup]</begin><end>[/sup]</end></super>"
    "<sub><begin>[sub]</begin><end>[/sub]</end></sub>"
    "<fontstr><begin>[font:</begin><end>[/font]</end></fontstr>"
    "<color><begin>c0</begin><end>c1</end><right>c2</right><block>c3</block><asian>c4</asian>"
    "<hairlined>c5</hairlined><dotd>c6</dotd></color>"
    "<Shimmer><begin>[shimmer]</begin><end>[/shimmer]</end></Shimmer>"
    "<ANIMATION><begin>[anim]</begin><end>[/anim]</end></ANIMATION>"
    "<rmark><begin>[ins <ibstrmark/>]</begin><end>[/ins]</end></rmark>"
    "</c>";

// Each test expands slot content against one record with kConfig loaded. The open properties in
// ed.statics and the neighbour paragraphs in ed.lastPap and ed.nextPap outlive a single expand
// call, so a test can open a property in one call and close it in a later one.
class Placeholders : public ::testing::Test {
protected:
    void SetUp() override { load(kConfig); }

    // Replaces both the configuration and the expansion data, so a test that calls load again
    // starts with no open properties and no previous paragraph.
    void load(const char* xml) {
        // Resetting sd first keeps the slots of an earlier configuration out of the new one.
        sd = StateData{};
        ozInitStateData(&sd);
        // An ASSERT failure here returns only from load; the calling test goes on with a partly
        // set up fixture.
        ASSERT_EQ(oz::parseConfigText(&sd, xml, strlen(xml)), 0);
        // ed is reassigned whole, so the configuration, charset and any sink attached to ed.out
        // must be set again after it.
        ed = ExpandData{};
        ed.configuration = &sd;
        ed.charset = "UTF-8";
    }

    // The expansion of slot content `content` for the record.
    std::string expand(const std::string& content, oz::ExpandRecord record) {
        // Placeholders read their values from this record, so it is set before the expansion
        // starts.
        ed.record = record;
        // Wrapping the content in a begin element makes ozExpand read it as the begin slot of a
        // template.
        std::string text = "<begin>" + content + "</begin>";
        ozExpand(&ed, text.data(), static_cast<int>(text.size()));
        return ed.output;
    }

    StateData sd;
    ExpandData ed;
};

// ---- Paragraphs ------------------------------------------------------------

TEST_F(Placeholders, ParagraphValues) {
    struct Case {
        const char* name;
        const char* slot;
        std::function<void(PAP&)> set;
        const char* want;
    };
    // Lengths are twips over 1440 times 25.4, printed with two decimals: 240 gives 4.233 and
    // prints as 4.23mm, and 567 gives 10.001 and prints as 10.00mm. Line height prints with six
    // digits: -360 gives 6.350000mm. Padding is in points over 72: 4 gives 1.41mm and 31 gives
    // 10.94mm. jc, brcType and ico pick a child of their container by position, and a position
    // past the last child gives nothing.
    const Case cases[] = {
        {"jc 3 is the block slot", "<just/>", [](PAP& p) { p.jc = 3; }, "B"},
        {"jc 1 is the center slot", "<just/>", [](PAP& p) { p.jc = 1; }, "C"},
        {"jc beyond the slots", "<just/>", [](PAP& p) { p.jc = 5; }, ""},
        {"jc far beyond", "<just/>", [](PAP& p) { p.jc = 255; }, ""},
        {"240 twips before", "<mmParaBefore/>", [](PAP& p) { p.dyaBefore = 240; }, "4.23mm"},
        {"negative left indent", "<mmParaLeft/>", [](PAP& p) { p.dxaLeft = -720; }, "-12.70mm"},
        {"first-line indent", "<mmParaLeft1/>", [](PAP& p) { p.dxaLeft1 = 1440; }, "25.40mm"},
        {"right and after", "<mmParaRight/>|<mmParaAfter/>",
         [](PAP& p) {
             p.dxaRight = 567;
             p.dyaAfter = 120;
         },
         "10.00mm|2.12mm"},
        {"line height -360", "<mmLineHeight/>", [](PAP& p) { p.lspd.dyaLine = -360; }, "6.350000mm"},
        {"line height 0", "<mmLineHeight/>", [](PAP& p) { p.lspd.dyaLine = 0; }, "normal"},
        {"no spacing: no margin", "<paramargin/>", [](PAP&) {}, ""},
        {"first-line indent alone: no margin", "<paramargin/>", [](PAP& p) { p.dxaLeft1 = 720; }, ""},
        {"spacing after: margin", "<paramargin/>", [](PAP& p) { p.dyaAfter = 240; }, "M(0.00mm,0.00mm,4.23mm,0.00mm)"},
        {"no border", "<paraborder/>", [](PAP&) {}, ""},
        {"a between border alone", "<paraborder/>", [](PAP& p) { p.brcBetween.brcType = 1; }, "BORDER"},
        {"border kinds", "<borderleftstyle/>|<borderrightstyle/>",
         [](PAP& p) {
             p.brcLeft.brcType = 3;
             p.brcRight.brcType = 26;
         },
         "double|default"},
        {"border kind beyond the slots", "<borderleftstyle/>", [](PAP& p) { p.brcLeft.brcType = 27; }, ""},
        {"border kind 255", "<borderleftstyle/>", [](PAP& p) { p.brcLeft.brcType = 255; }, ""},
        {"border colour 0 is black", "<borderleftcolor/>", [](PAP&) {}, "black"},
        {"border colour red", "<borderrightcolor/>", [](PAP& p) { p.brcRight.ico = 6; }, "red"},
        {"border colour 17 is none", "<borderrightcolor/>", [](PAP& p) { p.brcRight.ico = 17; }, ""},
        {"border colour 255 is none", "<borderrightcolor/>", [](PAP& p) { p.brcRight.ico = 255; }, ""},
        {"padding in points", "<mmPadLeft/>|<mmPadRight/>",
         [](PAP& p) {
             p.brcLeft.dptSpace = 4;
             p.brcRight.dptSpace = 31;
         },
         "1.41mm|10.94mm"},
        {"shading 0 is white on black", "<parabgcolor/>|<parafgcolor/>", [](PAP&) {}, "white|black"},
        {"shading light grey on blue", "<parabgcolor/>|<parafgcolor/>",
         [](PAP& p) {
             p.shd.icoBack = 16;
             p.shd.icoFore = 2;
         },
         "ltgray|blue"},
        {"shading beyond the colours", "<parabgcolor/>|<parafgcolor/>",
         [](PAP& p) {
             p.shd.icoBack = 17;
             p.shd.icoFore = 31;
         },
         "|"},
    };
    // A fresh PAP for each case, so no setting leaks from one case into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAP pap;
        c.set(pap);
        EXPECT_EQ(expand(c.slot, &pap), c.want);
    }
}

// A character record, an annotation record and an empty record all lack paragraph fields, so every
// paragraph placeholder writes nothing.
TEST_F(Placeholders, ParagraphPlaceholdersNeedAParagraph) {
    CHP chp;
    ATRD atrd;
    const char* slot = "<just/><mmParaBefore/><paramargin/><parabgcolor/><bordertopcolor/>";
    EXPECT_EQ(expand(slot, &chp), "");
    EXPECT_EQ(expand(slot, &atrd), "");
    EXPECT_EQ(expand(slot, oz::ExpandRecord()), "");
}

// Inside a table cell the configuration can replace the paragraph spacing.
TEST_F(Placeholders, TableOverridesReplaceSpacingInsideACell) {
    std::string xml = kConfig;
    // xml.size() - 4 is the position of the closing "</c>", so the overrides go inside the root
    // element.
    xml.insert(xml.size() - 4,
               "<tableoverrides><ParaBefore> 0</ParaBefore><ParaRight>0</ParaRight><ParaAfter>+0</ParaAfter>"
               "<ParaLeft>0</ParaLeft></tableoverrides>");
    load(xml.c_str());
    PAP pap;
    pap.dxaLeft = 1440;
    pap.dyaBefore = 240;

    // With no cell, the record's own values apply: 240 twips before is 4.23mm and 1440 twips left
    // is 25.40mm.
    EXPECT_EQ(expand("<paramargin/>", &pap), "M(4.23mm,0.00mm,0.00mm,25.40mm)") << "outside a cell";
    // fintable is set after load because load resets ed.statics.
    ed.statics.fintable = 1;
    // " 0", "0", "+0" and "0" all read as zero, and with all four sides zero paramargin writes
    // nothing.
    EXPECT_EQ(expand("<paramargin/>", &pap), "") << "all four overrides 0";

    xml = kConfig;
    xml.insert(xml.size() - 4,
               "<tableoverrides><ParaBefore> 144x</ParaBefore><ParaRight>0</ParaRight><ParaAfter>-72</ParaAfter>"
               "<ParaLeft>junk</ParaLeft></tableoverrides>");
    load(xml.c_str());
    ed.statics.fintable = 1;
    // " 144x" reads as 144 twips, or 2.54mm, and "-72" as -1.27mm. "junk" reads as zero, so the
    // left override replaces the record's 1440 with 0.
    EXPECT_EQ(expand("<paramargin/>", &pap), "M(2.54mm,0.00mm,-1.27mm,0.00mm)");
    EXPECT_EQ(expand("<mmParaLeft1/>", &pap), "0.00mm") << "no override for the first line: the record's value";
}

// Paragraphs with the same borders form one box: the line between them is
// brcBetween, and each one's own top or bottom applies only at the box's edge.
TEST_F(Placeholders, BordersGroupConsecutiveParagraphs) {
    PAP boxed;
    for (BRC* b : {&boxed.brcTop, &boxed.brcLeft, &boxed.brcBottom, &boxed.brcRight}) b->brcType = 1;
    // The between border is double and red with 2 points of spacing, or 2/72*25.4 = 0.71mm, so it
    // can be told apart from the single black sides.
    boxed.brcBetween.brcType = 3;
    boxed.brcBetween.ico = 6;
    boxed.brcBetween.dptSpace = 2;
    const std::string slot =
        "<bordertopstyle/>/<bordertopcolor/>/<mmPadTop/>|<borderbottomstyle/>/<borderbottomcolor/>";

    PAP first = boxed, second = boxed, plain;
    // First of the box: nothing bordered before it, the second after it.
    ozCopyPAP(&ed.lastPap, &plain);
    ed.nextPap = &second;
    // The next paragraph has the same borders, so the bottom edge is the between line. The top is
    // the paragraph's own, with its spacing of 0.
    EXPECT_EQ(expand(slot, &first), "single/black/0.00mm|double/red");
    // Second: the first before it, nothing after it.
    ozCopyPAP(&ed.lastPap, &first);
    ed.nextPap = &plain;
    // The second paragraph's top is now the between line, carrying its 0.71mm padding, and its
    // bottom is its own again.
    EXPECT_EQ(expand(slot, &second), "double/red/0.71mm|single/black");

    // A paragraph that only has a top border keeps it after a paragraph
    // without borders, though their left and right sides agree.
    PAP ruled;
    ruled.brcTop.brcType = 1;
    ozCopyPAP(&ed.lastPap, &plain);
    ed.nextPap = &plain;
    // A paragraph with only a top border keeps it after an unbordered one.
    EXPECT_EQ(expand("<bordertopstyle/>", &ruled), "single");

    // Different right borders: two boxes.
    PAP other = boxed;
    other.brcRight.brcType = 3;
    ozCopyPAP(&ed.lastPap, &other);
    ed.nextPap = &other;
    // Right borders differ in both neighbours, so the first paragraph keeps its own top and
    // bottom.
    EXPECT_EQ(expand(slot, &first), "single/black/0.00mm|single/black");
}

// Writing a border colour does not change the paragraph, so whether two
// paragraphs group does not depend on which placeholders ran first.
TEST_F(Placeholders, BorderColourLeavesTheRecordAlone) {
    PAP a;
    a.brcLeft.brcType = a.brcTop.brcType = 1;
    a.brcBetween.brcType = 3;
    PAP b = a;
    EXPECT_EQ(expand("<borderleftcolor/>", &a), "black");
    // ico stays 0 after the colour is written, so the next comparison still sees the two
    // paragraphs as equal.
    EXPECT_EQ(a.brcLeft.ico, 0);
    ozCopyPAP(&ed.lastPap, &a);
    // b groups with a, so its top is a's double between line.
    EXPECT_EQ(expand("<bordertopstyle/>", &b), "double");
}

// ---- Character runs --------------------------------------------------------

constexpr const char* kRunBegin =
    "<bold.begin/><italic.begin/><singleu.begin/><doubleu.begin/><waveu.begin/>"
    "<super.begin/><sub.begin/><fontstr.begin/><black.begin/><blue.begin/>"
    "<red.begin/><ltgray.begin/>";
// The end template closes in the reverse order of kRunBegin, so nested markup closes innermost
// first.
constexpr const char* kRunEnd =
    "<ltgray.end/><red.end/><blue.end/><black.end/><fontstr.end/><sub.end/>"
    "<super.end/><waveu.end/><doubleu.end/><singleu.end/><italic.end/><bold.end/>";

// Runs as the walk raises them: each run's end can come twice (the run end,
// then the paragraph end), and properties open once and close once.
TEST_F(Placeholders, RunsOpenAndCloseTheirPropertiesOnce) {
    struct Run {
        std::function<void(CHP&)> set;
        const char* text;
    };
    // kul 3 is the double underline and kul 11 the wave underline. iss 1 is superscript and iss 2
    // subscript. ico 6 is red and ico 16 light grey, and a colour also opens fontstr.
    const Run runs[] = {
        {[](CHP& c) { c.fBold = 1; }, "a"},
        {[](CHP& c) {
             c.fBold = 1;
             c.fItalic = 1;
             c.kul = 3;
         },
         "b"},
        {[](CHP&) {}, "c"},
        {[](CHP& c) {
             c.ico = 6;
             c.iss = 1;
         },
         "d"},
        {[](CHP& c) {
             c.ico = 16;
             c.iss = 2;
             c.kul = 11;
         },
         "e"},
    };
    std::string out;
    for (const Run& r : runs) {
        CHP chp;
        r.set(chp);
        out += expand(kRunBegin, &chp);
        out += r.text;
        // Each end template is expanded twice, as a run end and then a paragraph end; the second
        // pass finds nothing open and writes nothing.
        out += expand(kRunEnd, &chp);
        out += expand(kRunEnd, &chp);
    }
    EXPECT_EQ(out,
              "[b]a[/b]"
              "[b][i][uu]b[/uu][/i][/b]"
              "c"
              "[sup][font:redd[/font][/sup]"
              "[wave][sub][font:ltgraye[/font][/sub][/wave]");
    // Every property is closed at the end, so no open count is left behind.
    EXPECT_EQ(ed.statics.bold + ed.statics.italic + ed.statics.fontstr, 0);
    EXPECT_EQ(ed.statics.kul, 0);
    EXPECT_EQ(ed.statics.color, 0);
    EXPECT_EQ(ed.statics.iss, 0);
}

TEST_F(Placeholders, OpenPropertiesAreNotOpenedAgainOrClosedByAnotherMember) {
    CHP bold;
    bold.fBold = 1;
    // A property already open is not opened a second time.
    EXPECT_EQ(expand("<bold.begin/><bold.begin/>", &bold), "[b]");
    EXPECT_EQ(expand("<bold.end/><bold.end/>", &bold), "[/b]");
    EXPECT_EQ(expand("<bold.end/>", &bold), "") << "nothing open";

    CHP dbl;
    dbl.kul = 3;
    // kul 3 belongs to doubleu only, so singleu.begin writes nothing.
    EXPECT_EQ(expand("<doubleu.begin/><singleu.begin/>", &dbl), "[uu]");
    // singleu.end does not close the double underline, though both belong to the underline group.
    EXPECT_EQ(expand("<singleu.end/>", &dbl), "") << "another member of the group";
    EXPECT_EQ(expand("<doubleu.end/>", &dbl), "[/uu]");

    // The end placeholders close what is open whatever the record is now.
    EXPECT_EQ(expand("<italic.begin/>", oz::ExpandRecord()), "");
    CHP it;
    it.fItalic = 1;
    expand("<italic.begin/>", &it);
    PAP pap;
    // The italic opened under a CHP is closed under a PAP record, because end placeholders look at
    // what is open, not at the record.
    EXPECT_EQ(expand("<italic.end/>", &pap), "[/i]");
}

// Values from document bytes that no template stands for open nothing.
TEST_F(Placeholders, ValuesOutsideTheirGroupsOpenNothing) {
    struct Case {
        const char* name;
        std::function<void(CHP&)> set;
    };
    const Case cases[] = {
        {"ico 0 (auto)", [](CHP& c) { c.ico = 0; }},
        {"kul 12", [](CHP& c) { c.kul = 12; }},
        {"kul 15", [](CHP& c) { c.kul = 15; }},
        {"iss 3", [](CHP& c) { c.iss = 3; }},
        {"iss 7", [](CHP& c) { c.iss = 7; }},
        {"sfxtText 7", [](CHP& c) { c.sfxtText = 7; }},
        {"sfxtText 255", [](CHP& c) { c.sfxtText = 255; }},
    };
    const std::string slot = std::string(kRunBegin) + "<Shimmer.begin/>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHP chp;
        c.set(chp);
        EXPECT_EQ(expand(slot, &chp), "");
        // Nothing opened means every open count in ed.statics stays zero.
        EXPECT_EQ(ed.statics.kul + ed.statics.iss + ed.statics.color + ed.statics.animation + ed.statics.fontstr, 0);
    }
    // A colour beyond the sixteen still opens fontstr (the run has a colour)
    // but no colour container.
    CHP odd;
    odd.ico = 17;
    EXPECT_EQ(expand(kRunBegin, &odd), "[font:");
    // ico 17 opens fontstr but leaves the colour count at zero, since it matches none of the
    // colour templates.
    EXPECT_EQ(ed.statics.color, 0);
}

TEST_F(Placeholders, ColourSlotAndAnimations) {
    struct Case {
        uint8_t ico;
        const char* want;
    };
    // ico picks a child of the color element by position: begin, end, right, block, asian,
    // hairlined, dotd for 0 to 6. From 7 on there is no child.
    const Case cases[] = {{0, "c0"}, {1, "c1"}, {6, "c6"}, {7, ""}, {15, ""}, {16, ""}, {31, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ico);
        CHP chp;
        chp.ico = c.ico;
        EXPECT_EQ(expand("<color.begin/>", &chp), c.want);
    }
    // Any animation opens the general template once; a member opens only its own.
    CHP shimmer;
    // sfxtText 6 opens the Shimmer template.
    shimmer.sfxtText = 6;
    EXPECT_EQ(expand("<ANIMATION.begin/><ANIMATION.begin/>", &shimmer), "[anim]");
    // Shimmer was never opened, so its end writes nothing.
    EXPECT_EQ(expand("<ANIMATION.end/><Shimmer.end/>", &shimmer), "[/anim]");
    EXPECT_EQ(expand("<Shimmer.begin/>", &shimmer), "[shimmer]");
    // With Shimmer open, ANIMATION.begin writes nothing. LasVegas has no template in kConfig and
    // also writes nothing.
    EXPECT_EQ(expand("<ANIMATION.begin/><LasVegas.end/><Shimmer.end/>", &shimmer), "[/shimmer]");
}

// ---- Revision marks and document strings -----------------------------------

class TzUtc {
public:
    // Fixes TZ to UTC for the object's lifetime, so the revision date prints the same on every
    // machine.
    TzUtc() {
        const char* old = getenv("TZ");
        had_ = old != nullptr;
        // The value is copied because setenv may invalidate the pointer getenv returned.
        if (had_) saved_ = old;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~TzUtc() {
        // Restores the earlier TZ, or removes it when none was set.
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        // tzset makes the time functions read TZ again after each change.
        tzset();
    }

private:
    bool had_ = false;
    std::string saved_;
};

TEST_F(Placeholders, RevisionAuthorsAndDates) {
    TzUtc tz;
    chartest::Capture cap;
    CHP chp;
    chp.fRMark = 1;
    chp.ibstRMark = 2;
    chp.ibstRMarkDel = -1;
    chp.ibstPropRMark = 7;
    // yr counts from 1900, so 99 is 1999; mon 9 is September and wdy 3 is Wednesday. The printed
    // form ends with a newline.
    chp.dttmRMark.yr = 99;
    chp.dttmRMark.mon = 9;
    chp.dttmRMark.dom = 29;
    chp.dttmRMark.hr = 11;
    chp.dttmRMark.mint = 32;
    chp.dttmRMark.wdy = 3;
    EXPECT_EQ(expand("<rmark.begin/>x<rmark.end/>", &chp), "[ins 2]x[/ins]");
    // -1 prints as given, and the unset ibstDispFldRMark prints as 0.
    EXPECT_EQ(expand("<ibstrmarkdel/>|<ibstPropRMark/>|<ibstDispFldRMark/>", &chp), "-1|7|0");
    EXPECT_EQ(expand("<dttmRMark/>", &chp), "Wed Sep 29 11:32:00 1999\n");
}

// Strings stored in the document reach the output through the character
// output: markup in them is written as entities, and they are cut at the
// size of their field.
TEST_F(Placeholders, DocumentStringsAreTextNotMarkup) {
    chartest::Capture cap;
    cap.attach(ed.out);
    // With this entity function, markup characters from the document are written as entities, not
    // as markup.
    ed.out.entity = ozConvertUnicodeToHtml;

    ATRD atrd;
    atrd.ibst = 3;
    // The count says 12 but only nine units follow, and the text ends after "6789".
    atrd.xstUsrInitl = {12, u'<', u'b', u'>', u'&', u'"', u'6', u'7', u'8', u'9'};
    expand("(<ibstanno/>:<xstUsrInitl/>)", &atrd);
    // The flush moves the buffered text to the capture. cap.out() builds up across flushes, which
    // is why each later check repeats the earlier text.
    oz::flushOutput(&ed);
    EXPECT_EQ(cap.out(), "(3:&lt;b&gt;&amp;&quot;6789)");

    CHP chp;
    // All 16 units are letters with no zero unit among them, and all 16 are written.
    for (int k = 0; k < 16; ++k) chp.xstDispFldRMark[k] = static_cast<uint16_t>('a' + k);
    expand("[<xstDispFldRMark/>]", &chp);
    oz::flushOutput(&ed);
    // A zero unit at index 2 cuts the string to "ab".
    chp.xstDispFldRMark[2] = 0;
    expand("[<xstDispFldRMark/>]", &chp);
    oz::flushOutput(&ed);
    EXPECT_EQ(cap.out(), "(3:&lt;b&gt;&amp;&quot;6789)[abcdefghijklmnop][ab]");

    // Initials stop at a zero unit, whatever the count says.
    ATRD shortInit;
    // The count 5 is ignored at the zero unit, so only "JM" is written.
    shortInit.xstUsrInitl = {5, u'J', u'M', 0, u'X', u'Y'};
    expand("<xstUsrInitl/>", &shortInit);
    oz::flushOutput(&ed);
    EXPECT_EQ(cap.out(), "(3:&lt;b&gt;&amp;&quot;6789)[abcdefghijklmnop][ab]JM");
}

// ---- Pictures --------------------------------------------------------------

TEST_F(Placeholders, PictureSizeAndPlacement) {
    struct Case {
        const char* name;
        int32_t xaLeft, yaTop, xaRight, yaBottom;
        unsigned wr, wrk;
        const char* want;
    };
    // 1440 twips give 75 pixels; 20 twips and 10 twips each give 1. wr 2 takes its alignment from
    // wrk, wr 0 and wr 5 align left, wr 1 breaks the line, and wr 3 gives no alignment.
    const Case cases[] = {
        {"inch square, wr 2 wrk 1", 100, 0, 1540, 1440, 2, 1, "75x75|align=\"right\"|\n"},
        {"wr 2 wrk 0", 0, 0, 20, 10, 2, 0, "1x1|align=\"left\"|\n"},
        {"wr 0", 0, 0, 0, 0, 0, 0, "0x0|align=\"left\"|\n"},
        {"wr 1 breaks the line", 0, 0, 0, 0, 1, 0, "0x0||<br>"},
        {"wr 3", 0, 0, 0, 0, 3, 1, "0x0||\n"},
        {"width wraps at 16 bits", 0, 0, 65536 + 1440, 0, 5, 0, "75x0|align=\"left\"|\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FSPA f;
        f.xaLeft = c.xaLeft;
        f.yaTop = c.yaTop;
        f.xaRight = c.xaRight;
        f.yaBottom = c.yaBottom;
        // Only the low four bits of each case value are stored.
        f.wr = c.wr & 0xF;
        f.wrk = c.wrk & 0xF;
        // 65536 + 1440 prints as 75, the width having wrapped at 16 bits before it is scaled.
        EXPECT_EQ(expand("<pixPicWidth/>x<pixPicHeight/>|<htmlAlignGuess/>|<htmlNextLineGuess/>", &f), c.want);
    }
    PAP pap;
    // Picture placeholders need a shape record; under a PAP they write nothing.
    EXPECT_EQ(expand("<pixPicWidth/><htmlAlignGuess/><htmlNextLineGuess/>", &pap), "");
}

// ---- Templates that reach themselves ---------------------------------------

TEST_F(Placeholders, SelfReferencingSlotsEndWithOneReport) {
    chartest::Capture cap;
    load(
        "<c><bold><begin>[b]<bold.begin/></begin><end>[/b]</end></bold>"
        "<pmargin><begin>m<paramargin/><paramargin/><paramargin/></begin></pmargin></c>");
    CHP chp;
    chp.fBold = 1;
    std::string out = expand("<bold.begin/>", &chp);
    // Each level of the self reference writes "[b]". The output is over 3 characters and at most
    // 99, that is at most 33 levels.
    EXPECT_GT(out.size(), 3u);
    EXPECT_LE(out.size(), 3u * 33);
    // However deep the expansion went, bold is open only once, and a single end closes it.
    EXPECT_EQ(ed.statics.bold, 1);
    EXPECT_EQ(expand("<bold.end/>", &chp), "[/b]");

    // Three self-references per slot would mean 3^32 expansions without the
    // limit cutting the whole use short.
    PAP pap;
    pap.dyaBefore = 20;
    for (int use = 0; use < 3; ++use) {
        // paramargin names itself three times, so unlimited growth would be 3^32. The limit ends
        // the whole use at no more than 33 characters.
        out = expand("<paramargin/>", &pap);
        EXPECT_GT(out.size(), 0u);
        EXPECT_LE(out.size(), 33u);
    }
    // Across three slots and three uses the loop is reported exactly once.
    EXPECT_EQ(chartest::count(cap.err(), "expand each other"), 1u) << cap.err();
}

}  // namespace
