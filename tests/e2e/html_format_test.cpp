// The formatting of real documents in the shipped HTML configuration:
// character properties from styles and runs, paragraph alignment, borders,
// revision marks and comments, through the real program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/run.h"
#include "support/count.h"

namespace {

std::string convert(const std::string& fixture) {
    return oztest::convertFixture(fixture, std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml");
}

struct Expect {
    const char* fixture;
    const char* markup;  // must appear in the HTML as written
};

void expectAll(const Expect* begin, const Expect* end) {
    std::string last, html;
    for (const Expect* e = begin; e != end; ++e) {
        if (last != e->fixture) {
            last = e->fixture;
            html = convert(last);
        }
        EXPECT_NE(html.find(e->markup), std::string::npos) << e->fixture << ": no " << e->markup;
    }
}

// generated/features.doc, saved by LibreOffice: headings bold from their
// style; bold, italic, underline, strike, small caps and colour from runs;
// alignment from the paragraphs.
TEST(HtmlFormat, FeatureSample) {
    const Expect cases[] = {
        {"sample.doc", "><b>Feature sample</b>\n"},
        {"sample.doc", "><b>Character formatting</b>\n"},
        {"sample.doc",
         ">Normal text, <b>bold</b>, <i>italic</i>, <b><i>bold italic</i></b>, <u>underlined</u>, <s>struck</s>, "},
        {"sample.doc", "<span style=\"font-variant:small-caps\">small caps</span>"},
        {"sample.doc", "<span style=\"color:#0000ff\">blue</span>"},
        {"sample.doc",
         "<p style=\"text-align:right;text-indent:0.00mm;background-color:#ffffff;margin:0.00mm 0.00mm "
         "4.99mm 0.00mm\">Right-aligned paragraph.\n"},
        {"sample.doc", "<p style=\"text-align:justify;"},
    };
    expectAll(std::begin(cases), std::end(cases));
    std::string html = convert("sample.doc");
    EXPECT_EQ(html.find("<b>Normal text"), std::string::npos) << "body text is not bold";
}

TEST(HtmlFormat, Word95ColoursAndPosition) {
    const Expect cases[] = {
        {"Word95.doc",
         "Has some <span style=\"color:#ff0000\">RED</span> text and some "
         "<span style=\"color:#0000ff\"><b>BLUE BOLD</b></span> text in it."},
        {"Word95.doc", "Last (4<sup>th</sup>) paragraph."},
    };
    expectAll(std::begin(cases), std::end(cases));
}

TEST(HtmlFormat, BordersRevisionsAndComments) {
    // Revision dates are written in local time.
    setenv("TZ", "UTC", 1);
    const Expect cases[] = {
        {"60279.doc",
         "<p style=\"text-align:center;text-indent:0.00mm;background-color:#ffffff;"
         "border-top:double 3px #000000;border-right:double 3px #000000;border-bottom:double 3px #000000;"
         "border-left:double 3px #000000;padding:0.35mm 0.35mm 0.35mm 0.35mm\"><b>GENERAL  TYPE   "
         "STANDARD</b>\n"},
        {"60279.doc",
         "<p style=\"text-align:justify;text-indent:0.00mm;background-color:#ffffff\"><i>The Scottish Fold"},
        {"53446.doc",
         "(Revised September <del title=\"Deleted by author 1, Wed Sep 29 12:40:00 1999\n\">17</del>"
         "<ins title=\"Inserted by author 1, Wed Sep 29 12:40:00 1999\n\">28</ins>, 1999)"},
        {"footnote.doc", "<mark class=\"comment\" title=\"Comment by author 0 (Maxim Val)\"></mark>Test text"},
    };
    expectAll(std::begin(cases), std::end(cases));
}

}  // namespace

namespace {

using oztest::count;

// Each section of the document opens and closes its own container.
TEST(HtmlFormat, SectionsFollowTheirDescriptors) {
    struct Case {
        const char* fixture;
        size_t sections;
    };
    const Case cases[] = {{"Bug53453Section.doc", 2}, {"Word6_sections.doc", 3}, {"test2.doc", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string html = convert(c.fixture);
        EXPECT_EQ(count(html, "<div class=\"section\">"), c.sections);
        EXPECT_EQ(count(html, "</div>"), count(html, "<div"));
    }
}

}  // namespace
