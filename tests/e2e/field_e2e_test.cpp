// Fields through the real command line: links, page references, contents
// entries, notes for embedded objects and dates in the HTML output.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/run.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kCorpus = OZ_CORPUS_DIR;
const std::string kHtml = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";

oztest::RunResult convert(const std::string& path) { return oztest::convertInTempDir(kHtml, path); }

// Every anchor of the output: its address and its text (line breaks removed).
std::vector<std::pair<std::string, std::string>> anchors(const std::string& html) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string open = "<a href=\"";
    for (size_t p = html.find(open); p != std::string::npos; p = html.find(open, p + 1)) {
        size_t addressEnd = html.find("\">", p + open.size());
        size_t close = html.find("</a>", p);
        if (addressEnd == std::string::npos || close == std::string::npos || close < addressEnd) break;
        std::string text = html.substr(addressEnd + 2, close - addressEnd - 2);
        for (size_t br; (br = text.find("<br>")) != std::string::npos;) text.erase(br, 4);
        out.emplace_back(html.substr(p + open.size(), addressEnd - p - open.size()), text);
    }
    return out;
}

// True when the text holds a time such as "4:11 PM" right after `after`
// and the spaces and tabs that follow it.
bool timeFollows(const std::string& text, const std::string& after) {
    size_t p = text.find(after);
    if (p == std::string::npos) return false;
    p += after.size();
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    if (!digit(p)) return false;
    if (digit(p + 1)) ++p;
    if (text.compare(p + 1, 1, ":") != 0 || !digit(p + 2) || !digit(p + 3)) return false;
    return text.compare(p + 4, 4, " AM\n") == 0 || text.compare(p + 4, 4, " PM\n") == 0;
}

// Field marks and commands never reach the output.
void expectNoFieldCode(const std::string& html) {
    EXPECT_EQ(html.find('\x13'), std::string::npos);
    EXPECT_EQ(html.find('\x14'), std::string::npos);
    EXPECT_EQ(html.find('\x15'), std::string::npos);
    for (const char* word : {"HYPERLINK", "PAGEREF", "MERGEFORMAT", "EMBED "})
        EXPECT_EQ(html.find(word), std::string::npos) << word;
}

TEST(FieldsEndToEnd, LinksPageReferencesAndResults) {
    struct Case {
        const char* fixture;
        std::vector<std::string> present;
        std::vector<std::string> absent = {};
    };
    const Case cases[] = {
        {"hyperlink.doc", {"Before text; <a href=\"http://testuri.org/\">Hyperlink text</a>; after text"}},
        // generated/features.doc of the corpus.
        {"sample.doc", {"Link: <a href=\"https://example.org/path?a=1&amp;b=2\">example.org</a>."}},
        {"pageref.doc", {"<a href=\"#userref\">1</a>"}},
        // Stored results of fields the program does not interpret, TIME
        // without a picture among them.
        {"test-fields.doc",
         {">19/11/2010 14:49:00\n", "Footnote with field: Fridrich Strba\n", ">page 1\n", ">Document1\n",
          "Field in comment: 19/11/2010\n", "File size: 0\n", "Field in text box: 2\n",
          "Textbox in header with field: 3:18 PM\n"}},
        // DATE \@ jj/MM/aa in a fast-saved Word 6 document: the stored date,
        // nothing from the picture.
        {"Bug60942.doc", {">12/12/97\n"}, {"jj/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto r = convert(kFixtures + "/" + c.fixture);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& want : c.present) EXPECT_NE(r.out.find(want), std::string::npos) << want;
        for (const auto& unwanted : c.absent) EXPECT_EQ(r.out.find(unwanted), std::string::npos) << unwanted;
        expectNoFieldCode(r.out);
    }
}

// A table of contents keeps every entry, each a link to its heading.
TEST(FieldsEndToEnd, TableOfContents) {
    auto r = convert(kFixtures + "/watermark.doc");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::pair<std::string, std::string>> want = {
        {"#__RefHeading__8_476954814", "1. TERM\t1"},
        {"#__RefHeading__10_476954814", " 1.1 Termination.  \t1"},
        {"#__RefHeading__12_476954814", " 1.2 Renewal.  \t1"},
        {"#__RefHeading__14_476954814", "2.  CRITICAL OBLIGATIONS\t1"},
        {"#__RefHeading__16_476954814", " 2.1 Appearance at site.  \t1"},
    };
    EXPECT_EQ(anchors(r.out), want);
    expectNoFieldCode(r.out);
}

TEST(FieldsEndToEnd, ManyLinks) {
    auto r = convert(kFixtures + "/Bug50936_2.doc");
    ASSERT_EQ(r.status, 0) << r.err;
    auto links = anchors(r.out);
    EXPECT_EQ(links.size(), 44u);
    for (const auto& [address, text] : links) EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
}

// Documents of the corpus too big to copy into the project; skipped
// without the corpus.
TEST(FieldsEndToEnd, CorpusDocuments) {
    struct Case {
        const char* file;
        std::vector<std::string> present;
    };
    const Case cases[] = {
        {"Bug53380_1.doc", {"<a href=\"mailto:mlimp@mhra.gsi.gov.uk\">mlimp@mhra.gsi.gov.uk</a>"}},
        {"equation.doc", {"<!--opendocument.MathDocument.1--><img"}},
        {"word_with_embeded_ooxml.doc", {"<!--Excel.Sheet.8--><img", "<!--Word.Document.12--><img"}},
        {"20-Force-on-a-current-S00.doc", {"<!--Equation--><img"}},
        // DATE with a picture keeps its stored result.
        {"parentinvguid.doc", {"10/25/2006", "<a href=\"#_Toc70481093\">INTRODUCTION</a>"}},
        // A link whose keyword follows the begin mark without a space.
        {"Bug51686.doc", {"<a href=\"http://tika.apache.org/\">"}},
        {"header_image.doc", {"<a href=\"http://interfax.ru/\">"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kCorpus + "/" + c.file;
        if (!oztest::exists(path)) GTEST_SKIP() << "corpus not found: " << path;
        auto r = convert(path);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& want : c.present) EXPECT_NE(r.out.find(want), std::string::npos) << want;
        expectNoFieldCode(r.out);
    }
}

// parentinvguid.doc: a contents field of 100 entries, each a link with a
// page reference in it, and TIME \@ "h:mm AM/PM" beside the stored date.
TEST(FieldsEndToEnd, ContentsWithPageReferencesAndTime) {
    const std::string path = kCorpus + "/parentinvguid.doc";
    if (!oztest::exists(path)) GTEST_SKIP() << "corpus not found: " << path;
    auto r = convert(path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> headings;
    for (const auto& [address, text] : anchors(r.out))
        if (address.rfind("#_Toc", 0) == 0) headings.insert(address);
    EXPECT_EQ(headings.size(), 100u);
    EXPECT_NE(headings.count("#_Toc70481093"), 0u);
    EXPECT_NE(headings.count("#_Toc70481192"), 0u);
    // Links never nest: the page numbers are inside their entry's link.
    EXPECT_EQ(r.out.find("<a href=\"#_Toc70481093\"><a"), std::string::npos);
    EXPECT_TRUE(timeFollows(r.out, "10/25/2006"));
}

}  // namespace
