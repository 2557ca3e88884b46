// Lists of real documents through the real program: in HTML, nested <ol> and
// <ul> with each entry's own number, as LibreOffice reads the same documents
// (the corpus's reference HTML); in LaTeX, nested enumerate and itemize.
#include <gtest/gtest.h>

#include <string>

#include "support/cell_lists.h"
#include "support/run.h"

namespace {

const std::string kHtml = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
const std::string kLaTeX = std::string(OZ_SOURCE_DIR) + "/config/ozLaTeX.xml";
const std::string kClean = std::string(OZ_SOURCE_DIR) + "/config/ozCleanLaTeX.xml";

// The HTML with every tag but the list tags (and, when asked, the cell tags,
// written as <td> and </td>) taken out, and no line ends.
std::string listSkeleton(const std::string& html, bool cells = false) {
    std::string out;
    for (size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '\n' || c == '\r') continue;
        if (c != '<') {
            out += c;
            continue;
        }
        size_t end = html.find('>', i);
        if (end == std::string::npos) break;
        std::string tag = html.substr(i, end - i + 1);
        std::string name = tag.substr(tag[1] == '/' ? 2 : 1, 2);
        if (name == "ol" || name == "ul" || name == "li") out += tag;
        if (cells && name == "td") out += tag[1] == '/' ? "</td>" : "<td>";
        i = end;
    }
    return out;
}

using oztest::convertFixture;

TEST(ListsInHtml, NestingAndNumbersOfRealDocuments) {
    struct Case {
        const char* fixture;
        const char* lists;  // must appear in the list skeleton as written
    };
    const Case cases[] = {
        // generated/features.doc, saved by LibreOffice from features.html.
        {"sample.doc",
         "<ol type=\"1\"><li value=\"1\">Alpha<li value=\"2\">Beta<ol type=\"1\"><li value=\"1\">Beta one"
         "<li value=\"2\">Beta two<ol type=\"1\"><li value=\"1\">Deep</ol></ol><li value=\"3\">Gamma</ol>"
         "<ol type=\"1\"><li value=\"5\">Starts at five<li value=\"6\">Six</ol>"
         "<ul><li value=\"1\">Dot<li value=\"2\">Another dot<ul><li value=\"1\">Inner</ul></ul>"},
        {"simple-list.doc",
         ".<ol type=\"1\"><li value=\"1\">First item in list<li value=\"2\">Second item in list"
         "<li value=\"3\">Third item in list</ol>This is the last paragraph."},
        {"Lists.doc",
         "testing<ul><li value=\"1\">Unordered list 1<li value=\"2\">UL 2<li value=\"3\">UL 3</ul>"
         "Next up is an ordered list:<ol type=\"1\"><li value=\"1\">Ordered list 1<li value=\"2\">OL 2"
         "<li value=\"3\">OL 3</ol>"},
        {"Lists.doc", "bullet style:<ul><li value=\"1\">Tick 1<li value=\"2\">Tick 2</ul>"},
        {"Lists.doc",
         "<ul><li value=\"1\">ML 1:1<li value=\"2\">ML 1:2<ul><li value=\"1\">ML 2:1<li value=\"2\">ML 2:2"
         "<li value=\"3\">ML 2:3<ul><li value=\"1\">ML 3:1<ul><li value=\"1\">ML 4:1<ul><li value=\"1\">ML 5:1"
         "<li value=\"2\">ML 5:2</ul></ul></ul><li value=\"4\">ML 2:4</ul><li value=\"3\">ML 1:3</ul>"},
        // Each item's text names the numbers the item should show.
        {"Lists.doc",
         "<ol type=\"1\"><li value=\"1\">OL 1<li value=\"2\">OL 2<ol type=\"1\"><li value=\"1\">OL 2.1"
         "<li value=\"2\">OL 2.2<ol type=\"1\"><li value=\"1\">OL 2.2.1<li value=\"2\">OL 2.2.2<ol type=\"1\">"
         "<li value=\"1\">OL 2.2.2.1</ol><li value=\"3\">OL 2.2.3</ol></ol><li value=\"3\">OL 3</ol>"
         "Finally"},
        // A bulleted level 0 whose first items are lettered sub-items.
        {"FloatingPictures.doc",
         "sequence<ul><ol type=\"a\"><li value=\"1\">Alpha<li value=\"2\">Bravo<li value=\"3\">Charlie</ol></ul>"
         "This is an intervening line.<ul><ol type=\"a\"><li value=\"4\">Delta<li value=\"5\">Echo"
         "<li value=\"6\">Foxtrot</ol></ul>Bulleted items<ul>"},
        // Word 6 auto-numbering: one numbering of two levels, then bullets.
        {"word6_lists.doc",
         "Numbers<ol type=\"1\"><li value=\"1\">One<ol type=\"a\"><li value=\"1\">Sub a<li value=\"2\">Sub b</ol>"
         "<li value=\"2\">Two</ol>Dots:<ul><li value=\"1\">Red<li value=\"2\">Green</ul>"},
    };
    std::string last, skeleton;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        if (last != c.fixture) {
            last = c.fixture;
            skeleton = listSkeleton(convertFixture(c.fixture, kHtml));
        }
        EXPECT_NE(skeleton.find(c.lists), std::string::npos) << skeleton.substr(0, 4000);
    }
}

// A style names an override the document does not have: the paragraph is a
// plain one, and the resolution says why.
// Lists stay inside table cells: a list item of a cell is an item of a list
// opened in that cell, and as many cells hold items as LibreOffice reads.
TEST(ListsInHtml, ListItemsInTableCells) {
    for (const auto& doc : oztest::kListsInCells) {
        SCOPED_TRACE(doc.fixture);
        const std::string html = convertFixture(doc.fixture, kHtml);
        oztest::CellLists got = oztest::listItemsInCells(html);
        EXPECT_EQ(got.cells, doc.want.cells);
        EXPECT_EQ(got.items, doc.want.items);
    }
    // A list that goes on from cell to cell: it opens again in each cell
    // and counts on.
    const std::string skeleton = listSkeleton(convertFixture("Bug50936_3.doc", kHtml), true);
    EXPECT_NE(skeleton.find("<td><ul><li value=\"13\">Word 6.0 pour Windows<li value=\"14\">Word 7.0 pour Windows "
                            "(Word 95)<li value=\"15\">Word 8.0 pour Windows (Word 97)<li value=\"16\">Word 9.0 pour "
                            "Windows (Word 2000)<li value=\"17\">Word 10.0 pour Windows (Word 2002) (XP)"
                            "<li value=\"18\">Word 7.0 pour Macintosh (compatible Windows)</ul></td><td>WordMacDocument</td>"
                            "<td><ul><li value=\"19\">Word 4.0 pour Macintosh"),
              std::string::npos)
        << skeleton.substr(0, 4000);
}

TEST(ListsInHtml, AListTheDocumentLacksLeavesAPlainParagraph) {
    std::string err;
    std::string html = convertFixture("ListEntryNoListTable.doc", kHtml, &err);
    EXPECT_EQ(listSkeleton(html).find("<li"), std::string::npos);
    EXPECT_NE(err.find("ilfo no 49, is greater than the number of existing lfo's (0)"), std::string::npos) << err;
    EXPECT_NE(err.find("aborted list entry, more work needed obviously"), std::string::npos) << err;
}

TEST(ListsInLaTeX, NestedEnvironmentsWithTheirLabels) {
    struct Case {
        const char* fixture;
        std::string config;
        const char* lists;  // must appear in the output as written
    };
    const Case cases[] = {
        {"simple-list.doc", kClean,
         "\\ozlist\\begin{enumerate}\n\\ozitem{\\ozarabic}{1}First item in list\n\n"
         "\\ozitem{\\ozarabic}{2}Second item in list\n\n\\ozitem{\\ozarabic}{3}Third item in list\n\n"
         "\\end{enumerate}\n"},
        {"word6_lists.doc", kClean,
         "\\ozlist\\begin{enumerate}\n\\ozitem{\\ozarabic}{1}One\n\n\\ozlist\\begin{enumerate}\n"
         "\\ozitem{\\ozalph}{1}Sub a\n\n\\ozitem{\\ozalph}{2}Sub b\n\n\\end{enumerate}\n"
         "\\ozitem{\\ozarabic}{2}Two\n\n\\end{enumerate}\nDots:\n\n\\ozlist\\begin{itemize}\n\\ozitem{}{1}Red\n\n"
         "\\ozitem{}{2}Green\n\n"},
        {"FloatingPictures.doc", kClean, "\\ozlist\\begin{itemize}\n\\ozlist\\begin{enumerate}\n\\ozitem{\\ozalph}{1}"},
        {"simple-list.doc", kLaTeX, "\\ozlist\\begin{enumerate}\n\\ozitem{\\ozarabic}{1}\\ozpar{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " with " + c.config);
        std::string tex = convertFixture(c.fixture, c.config);
        EXPECT_NE(tex.find(c.lists), std::string::npos) << tex.substr(tex.find("\\begin{document}"), 3000);
    }
}

}  // namespace
